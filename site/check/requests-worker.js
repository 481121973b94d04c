// A worker gets no page script: it asks the player's host at the address
// its page passed on.
"use strict";
const params = new URLSearchParams(location.search);
const base = params.get("base");
const wasm = params.get("wasm");
let serial = 0;
const fresh = (name) => `${base}${name}?check=worker-${Date.now()}-${++serial}`;
const asks = {
  fetch: () => fetch(fresh("ruffle.js")).then((answer) => answer.ok, () => false),
  xhr: () => new Promise((resolve) => {
    const request = new XMLHttpRequest();
    request.onload = () => resolve(request.status === 200);
    request.onerror = () => resolve(false);
    request.open("GET", fresh("ruffle.js"));
    request.send();
  }),
  wasm: () => fetch(fresh(wasm)).then((answer) => answer.ok && answer.headers.get("Content-Type") === "application/wasm",
                                      () => false),
};
const kinds = Object.keys(asks);
Promise.all(kinds.map((kind) => asks[kind]())).then((results) => postMessage({
  asked: kinds.length,
  answered: results.filter(Boolean).length,
  failed: kinds.filter((kind, i) => !results[i]).map((kind) => `worker:${kind}`),
}));
