// Runs in the page's own world, in every frame, before any script of the
// page. Old game pages ask for the Flash plug-in before they write their
// <embed>, and today's engine plays no Flash: this script answers as an
// installed plug-in would, and loads the bundled player once the page really
// shows Flash content, so a page without Flash costs next to nothing.
//
// `settings`: base (URL of the bundle, ending in "/"), player (entry script),
// defaults (player configuration a page may override), seenAnimation (the
// animation the user style sheet starts on embedded objects), blockedEvent
// (raised on the document when the page's security policy refuses the player).
(function (settings) {
  "use strict";

  const FLASH_TYPE = /^\s*application\/(x-shockwave-flash|x-shockwave-flash2-preview|futuresplash|vnd\.adobe\.flash[.-]movie)\s*(;|$)/i;
  const FLASH_CLASS_ID = /^\s*clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\s*$/i;
  const SWF_ADDRESS = /\.(swf|spl)\s*([?#]|$)/i;
  const MOVIE_PARAMS = ["movie", "src", "data", "url", "filename"];

  const createElement = Document.prototype.createElement;
  const defineProperty = Object.defineProperty;

  // --- configuration: the page's settings are kept, the bundle's address wins

  function withEssentials(config) {
    const merged = Object.assign({}, settings.defaults, config && typeof config === "object" ? config : {});
    // A setter that ignores writes keeps the address without breaking a
    // strict-mode page that assigns its own.
    defineProperty(merged, "publicPath", { enumerable: true, get: () => settings.base, set: () => {} });
    return merged;
  }

  function guardConfig(api) {
    if (!api || (typeof api !== "object" && typeof api !== "function")) return api;
    let config = withEssentials(api.config);
    defineProperty(api, "config", {
      configurable: true,
      enumerable: true,
      get: () => config,
      set: (value) => { config = withEssentials(value); },
    });
    return api;
  }

  let playerApi = guardConfig({});
  defineProperty(window, "RufflePlayer", {
    configurable: true,
    get: () => playerApi,
    set: (value) => { playerApi = guardConfig(value); },
  });

  // --- the plug-in, as navigator.plugins and navigator.mimeTypes show it

  function namedList(items, key, tag, extra) {
    const list = {};
    items.forEach((item, index) => {
      list[index] = item;
      if (item[key] && !(item[key] in list)) defineProperty(list, item[key], { value: item, configurable: true });
    });
    defineProperty(list, "length", { value: items.length });
    defineProperty(list, "item", { value: (index) => items[index >>> 0] ?? null });
    defineProperty(list, "namedItem", { value: (name) => items.find((item) => item[key] === name) ?? null });
    defineProperty(list, Symbol.iterator, { value: () => items[Symbol.iterator]() });
    defineProperty(list, Symbol.toStringTag, { value: tag });
    for (const name in extra) defineProperty(list, name, { value: extra[name] });
    return list;
  }

  function installFlashPlugin() {
    if (navigator.plugins.namedItem("Shockwave Flash")) return;
    const types = [
      ["application/futuresplash", "spl"],
      ["application/x-shockwave-flash", "swf"],
      ["application/x-shockwave-flash2-preview", "swf"],
      ["application/vnd.adobe.flash.movie", "swf"],
    ].map(([type, suffixes]) => ({ type, suffixes, description: "Shockwave Flash" }));
    const plugin = namedList(types, "type", "Plugin",
      { name: "Shockwave Flash", description: "Shockwave Flash 32.0 r0", filename: "ruffle.js" });
    for (const type of types) type.enabledPlugin = plugin;

    const plugins = namedList([...Array.from(navigator.plugins), plugin], "name", "PluginArray", { refresh: () => {} });
    const mimeTypes = namedList([...Array.from(navigator.mimeTypes), ...types], "type", "MimeTypeArray");
    defineProperty(navigator, "plugins", { value: plugins, configurable: true });
    defineProperty(navigator, "mimeTypes", { value: mimeTypes, configurable: true });
  }

  // --- finding Flash content, also when a script adds it later
  //
  // A user style sheet starts a short, invisible animation on every <embed>
  // and <object> the page shows; its start event names the element. Elements
  // the parser or a script adds cost nothing more than that, unlike watching
  // every change of the document. Content still hidden when the document is
  // ready is found by one look at it then.

  function isSwfAddress(value) {
    return typeof value === "string" && SWF_ADDRESS.test(value);
  }

  function isFlashElement(element) {
    const type = element.getAttribute("type");
    if (type && FLASH_TYPE.test(type)) return true;
    if (element.localName === "embed") return !type && isSwfAddress(element.getAttribute("src"));
    if (FLASH_CLASS_ID.test(element.getAttribute("classid") || "")) return true;
    if (isSwfAddress(element.getAttribute("data"))) return true;
    for (const param of element.getElementsByTagName("param")) {
      const name = (param.getAttribute("name") || "").toLowerCase();
      if (MOVIE_PARAMS.includes(name) && isSwfAddress(param.getAttribute("value"))) return true;
    }
    return false;
  }

  function onAnimationStart(event) {
    const element = event.target;
    if (event.animationName === settings.seenAnimation && element instanceof Element && isFlashElement(element)) {
      startPlayer();
    }
  }

  function onDocumentReady() {
    for (const element of document.querySelectorAll("embed, object")) {
      if (isFlashElement(element)) {
        startPlayer();
        return;
      }
    }
  }

  let started = false;

  function startPlayer() {
    if (started) return;
    started = true;
    document.removeEventListener("animationstart", onAnimationStart, true);
    document.removeEventListener("DOMContentLoaded", onDocumentReady);
    const script = createElement.call(document, "script");
    script.src = settings.base + settings.player;
    script.addEventListener("load", () => script.remove(), { once: true });
    script.addEventListener("error", () => {
      script.remove();
      document.dispatchEvent(new Event(settings.blockedEvent));
    }, { once: true });
    (document.head || document.documentElement).appendChild(script);
  }

  try {
    installFlashPlugin();
  } catch (error) {
    // A page that cannot be told about the plug-in may still embed Flash.
  }
  document.addEventListener("animationstart", onAnimationStart, true);
  document.addEventListener("DOMContentLoaded", onDocumentReady);
})
