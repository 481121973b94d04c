// A check page's verdict, "passed ..." or "failed ...": to the check
// program through the engine's message channel, and on the window for the
// tests that replay the page elsewhere.
"use strict";
function qzVerdict(passed, detail) {
  const text = (passed ? "passed " : "failed ") + detail;
  window.__qzVerdict = text;
  if (window.chrome && window.chrome.webview) window.chrome.webview.postMessage(text);
}
