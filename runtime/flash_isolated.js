// Runs in a script world of its own, in every frame, and waits. A page whose
// security policy refuses the player's script in the page's world gets the
// player here instead: this world shares the page's document but not its
// policy. The player cannot load its parts through <script> elements from
// here (they would run in the page's world), so every part is fetched and
// evaluated in this world, the on-demand parts first.
//
// `settings`: base, player, chunks (the on-demand parts), defaults,
// blockedEvent — see the page-world script.
(function (settings) {
  "use strict";

  // The same policy refuses the <style> elements the player puts in its
  // shadow roots. Their rules go in as constructed style sheets instead,
  // which no policy governs, in the elements' order; the player edits one of
  // them later through its `sheet`, which then returns the constructed one.
  function adoptRefusedStyles() {
    const nativeSheet = Object.getOwnPropertyDescriptor(HTMLStyleElement.prototype, "sheet").get;
    const nativeAttachShadow = Element.prototype.attachShadow;
    const nativeAppendChild = Node.prototype.appendChild;
    const constructed = new WeakMap();

    function adoptAll(root) {
      const added = [];
      for (const style of root.querySelectorAll("style")) {
        if (constructed.has(style) || nativeSheet.call(style)) continue;
        const sheet = new CSSStyleSheet();
        sheet.replaceSync(style.textContent);
        constructed.set(style, sheet);
        added.push(sheet);
      }
      if (added.length) root.adoptedStyleSheets = [...root.adoptedStyleSheets, ...added];
    }

    Object.defineProperty(HTMLStyleElement.prototype, "sheet", {
      configurable: true,
      get() {
        const own = nativeSheet.call(this);
        if (own || !this.isConnected) return own;
        const root = this.getRootNode();
        if (root instanceof ShadowRoot) adoptAll(root);
        return constructed.get(this) || null;
      },
    });

    Element.prototype.attachShadow = function (init) {
      const root = nativeAttachShadow.call(this, init);
      root.appendChild = function (node) {
        const result = nativeAppendChild.call(this, node);
        adoptAll(this);
        return result;
      };
      return root;
    };
  }

  async function fetchText(name) {
    const response = await fetch(settings.base + name);
    if (!response.ok) throw new Error(name + ": " + response.status);
    return response.text();
  }

  async function startPlayer() {
    window.RufflePlayer = { config: Object.assign({}, settings.defaults, { publicPath: settings.base }) };
    try {
      const names = [...settings.chunks, settings.player];
      const sources = await Promise.all(names.map(fetchText));
      try {
        adoptRefusedStyles();
      } catch (error) {
        // Without them the player still plays, only its own controls look bare.
      }
      sources.forEach((source, index) => {
        (0, eval)(source + "\n//# sourceURL=" + settings.base + names[index]);
      });
    } catch (error) {
      console.warn("The Flash player could not start: " + error);
    }
  }

  document.addEventListener(settings.blockedEvent, startPlayer, { once: true });
})
