// Asks the player's host for its files by every kind of request a context
// can make, each with an address of its own so no cache answers in the
// handler's place. `files` names the player's module (wasm) and one of the
// parts it loads on demand (chunk), which only registers itself when run:
// the entry script, run in a frame, would start the player there.
// Resolves to { asked, answered, failed: [kinds] }.
"use strict";
function qzAskPlayer(base, files, kinds, origin) {
  let serial = 0;
  const fresh = (name) => `${base}${name}?check=${origin}-${Date.now()}-${++serial}`;
  const ask = {
    script: () => new Promise((resolve) => {
      const script = document.createElement("script");
      script.onload = () => resolve(true);
      script.onerror = () => resolve(false);
      script.src = fresh(files.chunk);
      document.head.appendChild(script);
    }),
    fetch: () => fetch(fresh("ruffle.js")).then((answer) => answer.ok, () => false),
    xhr: () => new Promise((resolve) => {
      const request = new XMLHttpRequest();
      request.onload = () => resolve(request.status === 200);
      request.onerror = () => resolve(false);
      request.open("GET", fresh("ruffle.js"));
      request.send();
    }),
    wasm: () => fetch(fresh(files.wasm)).then((answer) => answer.ok && answer.headers.get("Content-Type") === "application/wasm",
                                        () => false),
  };
  return Promise.all(kinds.map((kind) => ask[kind]())).then((results) => ({
    asked: kinds.length,
    answered: results.filter(Boolean).length,
    failed: kinds.filter((kind, i) => !results[i]).map((kind) => `${origin}:${kind}`),
  }));
}
