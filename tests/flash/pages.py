"""The game pages the Flash tests serve: one small movie, embedded the ways
old portals did, each with the movie's stage exactly the size of its box so
nothing is scaled."""
import json
import urllib.parse

import harness as h
import swf

STAGE = (400, 300)
BACKGROUND = (0x33, 0x99, 0x33)
RECTANGLE = (100, 50, 200, 150)  # left, top, width, height on the stage
FILL = (0xFF, 0x66, 0x00)
PAGE_COLOUR = (0x20, 0x30, 0x40)

MOVIE = swf.movie(STAGE, BACKGROUND, RECTANGLE, FILL)
GAME_PATH = "/flash/100897.htm"
FLASH_TYPE = "application/x-shockwave-flash"

PICTURE = b"<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'><rect width='40' height='40' fill='#808080'/></svg>"
STYLE = b"html, body { margin: 0; padding: 0; background: #203040; } iframe, embed, object { border: 0; display: block; }"

# Asks for the plug-in as old portals did, and only then writes the movie in,
# a moment after the page has loaded.
PLUGIN_CHECK = b"""
function hasFlash() {
  var plugin = navigator.plugins && navigator.plugins["Shockwave Flash"];
  var type = navigator.mimeTypes && navigator.mimeTypes["application/x-shockwave-flash"];
  return !!(plugin && /Shockwave Flash \\d+/.test(plugin.description) && type && type.enabledPlugin);
}
window.addEventListener("load", function () {
  setTimeout(function () {
    if (!hasFlash()) { document.body.appendChild(document.createTextNode("Get Flash")); return; }
    var movie = document.createElement("embed");
    movie.setAttribute("src", "/flash/movie.swf");
    movie.setAttribute("type", "application/x-shockwave-flash");
    movie.setAttribute("width", "400");
    movie.setAttribute("height", "300");
    document.getElementById("game").appendChild(movie);
  }, 300);
});
"""

# Tells the server what the page's scripts see once it has loaded.
REPORT = b"""
window.addEventListener("load", function () {
  setTimeout(function () {
    var api = window.RufflePlayer || {};
    var plugin = navigator.plugins["Shockwave Flash"];
    var seen = {plugin: plugin ? plugin.description : null, config: api.config || null,
                playerLoaded: "sources" in api, elements: document.querySelectorAll("embed, object").length};
    fetch("/report?" + encodeURIComponent(JSON.stringify(seen)));
  }, 1500);
});
"""

# A page that brings its own player settings, replacing the whole object and
# then changing one setting, in strict mode, where a refused write would throw.
PAGE_CONFIG = b"""
"use strict";
window.RufflePlayer = {config: {publicPath: "/somewhere/else/", letterbox: "on", contextMenu: "off"}};
window.RufflePlayer.config.publicPath = "/elsewhere/";
window.RufflePlayer.config.quality = "low";
"""


def html(body, head=""):
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'>"
            "<link rel='stylesheet' href='/flash/page.css'>" + head + "</head><body>" + body + "</body></html>").encode()


def embed(src="/flash/movie.swf"):
    return f"<embed src='{src}' type='{FLASH_TYPE}' width='400' height='300'>"


PAGES = {
    "embed": html(embed()),
    "object_data": html(f"<object type='{FLASH_TYPE}' data='/flash/movie.swf' width='400' height='300'>"
                        "<param name='quality' value='high'></object>"),
    "object_classid": html("<object classid='clsid:D27CDB6E-AE6D-11cf-96B8-444553540000' width='400' height='300'>"
                           "<param name='movie' value='/flash/movie.swf'><param name='quality' value='high'>"
                           "</object>"),
    "plugin_check": html("<div id='game'></div>", "<script src='/flash/check.js'></script>"),
    "iframe": html("<iframe src='/flash/frame.htm' width='400' height='300' scrolling='no'></iframe>"),
    "page_config": html(embed(), "<script src='/flash/config.js'></script><script src='/flash/report.js'></script>"),
    # Embedded objects that are not Flash must not start the player.
    "plain": html("<div>no Flash here</div><object type='image/svg+xml' data='/flash/picture.svg' width='40' height='40'>"
                  "</object><embed src='/flash/picture.svg' width='40' height='40'>",
                  "<script src='/flash/report.js'></script>"),
}

# The strictest policy an old page may send: nothing but its own origin.
STRICT_POLICY = {"Content-Security-Policy": "default-src 'self'; script-src 'self'"}


def routes(page, policy=None, movie_address=None):
    """Update answers that let the program start, and `page` as the game page."""
    page_headers = {"Content-Type": "text/html; charset=utf-8", **(policy or {})}
    body = html(embed(movie_address)) if movie_address else PAGES[page]
    table = dict(h.default_routes())
    table.update({
        GAME_PATH: h.Response(body, headers=page_headers),
        "/flash/frame.htm": h.Response(PAGES["embed"], headers=page_headers),
        "/flash/movie.swf": h.Response(MOVIE, headers={"Content-Type": FLASH_TYPE}),
        "/flash/page.css": h.Response(STYLE, headers={"Content-Type": "text/css"}),
        "/flash/picture.svg": h.Response(PICTURE, headers={"Content-Type": "image/svg+xml"}),
        "/flash/check.js": h.Response(PLUGIN_CHECK, headers={"Content-Type": "text/javascript"}),
        "/flash/report.js": h.Response(REPORT, headers={"Content-Type": "text/javascript"}),
        "/flash/config.js": h.Response(PAGE_CONFIG, headers={"Content-Type": "text/javascript"}),
        "/report": h.Response(b"", status=204),
    })
    return table


def reports(site):
    """What the page's report script sent, decoded."""
    return [json.loads(urllib.parse.unquote(path.partition("?")[2]))
            for path in site.paths() if path.startswith("/report?")]
