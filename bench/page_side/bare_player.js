// The bare pages' own player start, inlined into the game page's head by both
// side-by-side benchmarks (Chromium and WebKitGTK): the same bundled player,
// loaded from `data-base`, put where the page's <embed> was through the
// player's JavaScript API. Its <embed> polyfill stays off: in a bare WebKitGTK
// window it never takes the <embed> over, and one way of starting for both
// engines keeps the two bare pages alike. Same settings as the program's.
(function () {
  "use strict";
  const base = document.currentScript.dataset.base;
  window.RufflePlayer = {
    config: { publicPath: base, autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, polyfills: false },
  };
  const script = document.createElement("script");
  script.src = base + "ruffle.js";
  const loaded = new Promise((resolve, reject) => {
    script.onload = resolve;
    script.onerror = () => reject(new Error("the player's script did not load"));
  });
  document.head.appendChild(script);
  const parsed = new Promise((resolve) => {
    if (document.readyState !== "loading") resolve();
    else document.addEventListener("DOMContentLoaded", resolve, { once: true });
  });
  Promise.all([loaded, parsed]).then(() => {
    for (const embed of document.querySelectorAll("embed")) {
      const player = window.RufflePlayer.newest().createPlayer();
      player.style.width = `${embed.getAttribute("width") || 640}px`;
      player.style.height = `${embed.getAttribute("height") || 360}px`;
      player.style.display = "block";
      const movie = embed.src;
      embed.replaceWith(player);
      player.load({ url: movie });
    }
  }).catch((error) => console.error(String(error)));
})();
