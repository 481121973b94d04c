#!/usr/bin/env python3
"""A bare WebKitGTK window: one web view of the program's window size, centred,
opening URL, with sound allowed from the start and the page languages the
program sets (under a "C" locale the engine's default language is not a
valid tag, and the player's script fails to start on it), and nothing else of
the program. Usage: bare_webkit_window.py URL WIDTH HEIGHT"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402


def main():
    url, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    window = Gtk.Window(title="bare WebKitGTK")
    window.set_default_size(width, height)
    window.set_position(Gtk.WindowPosition.CENTER)
    window.connect("destroy", Gtk.main_quit)
    policies = WebKit2.WebsitePolicies(autoplay=WebKit2.AutoplayPolicy.ALLOW)
    WebKit2.WebContext.get_default().set_preferred_languages(["zh-CN", "zh", "en"])
    view = WebKit2.WebView(website_policies=policies)
    window.add(view)
    view.load_uri(url)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
