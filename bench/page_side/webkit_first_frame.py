#!/usr/bin/env python3
"""The demo game's first frame side by side in one run: the Linux program
against a bare WebKitGTK window (bare_webkit_window.py) opening the same game
page, which starts the same bundled player itself (bare_player.js) from the
same loopback server. The two take turns, each with a profile of its own kept
between its starts (one start before the measured ones). The frame is seen by
the Flash benchmark's X pixel watcher; times from the start of navigation and
from the page's load event (Navigation Timing, reported by a beacon). A third
contender is the bare window again with the JavaScript engine settings the
program sets for the player (read from its source), which shows how much of
the difference those settings make.

Run inside tests/support/isolated (own loopback and display), see run.sh:
    webkit_first_frame.py BUILD_DIR RUNS"""
import mimetypes
import os
import re
import shutil
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "flash"))
import run as flash  # noqa: E402  (the Flash benchmark: its server, beacon, watcher and program runs)

PLAYER = os.path.join(flash.BUILD, "app", "ruffle")
PLAYER_TYPES = {".js": "text/javascript", ".wasm": "application/wasm"}
BARE_PAGE = flash.PAGES["flash"].replace(
    b"<head>", b"<head><script data-base='/player/'>"
    + open(os.path.join(HERE, "bare_player.js"), "rb").read() + b"</script>", 1)
ENGINE_SETTINGS = dict(re.findall(r'g_setenv\("(JSC_\w+)", "([^"]*)"', open(
    os.path.join(HERE, "..", "..", "runtime", "linux", "flash_support.cpp"), encoding="utf-8").read()))


class Handler(flash.Handler):
    """The Flash benchmark's server, plus the bare page and the player's files."""

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/flash/bare.htm":
            self.answer(BARE_PAGE, "text/html")
        elif path.startswith("/player/") and "/" not in path[len("/player/"):]:
            name = os.path.join(PLAYER, path[len("/player/"):])
            if os.path.isfile(name):
                kind = PLAYER_TYPES.get(os.path.splitext(name)[1]) or mimetypes.guess_type(name)[0] or "text/plain"
                self.answer(open(name, "rb").read(), kind)
            else:
                self.send_error(404)
        else:
            super().do_GET()

    def answer(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class BareWindow:
    """A bare WebKitGTK window on the bare page, with a home of its own that
    later starts find in place (as flash.Install keeps the program's)."""

    def __init__(self, engine_settings=None):
        self.engine_settings = engine_settings or {}
        self.root = tempfile.mkdtemp(prefix="qz-bare-webkit-bench-")
        self.home = os.path.join(self.root, "home")

    def start(self, env_extra=None, fresh_profile=False):
        home = self.home
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
                   XDG_CONFIG_HOME=f"{home}/config", **self.engine_settings, **(env_extra or {}))
        return subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "bare_webkit_window.py"),
                                 f"http://{flash.HOST}/flash/bare.htm", str(flash.WINDOW[0]), str(flash.WINDOW[1])],
                                cwd=self.root, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def first_frame(window):
    """(navigation start -> first frame, load event -> first frame), in ms."""
    after_load, _, _ = flash.flash_run(window)
    if after_load is None:
        return None, None
    _, timing = flash.beacons[0]
    return timing["load"] + after_load, after_load


def figures(values):
    shown = [v for v in values if v is not None]
    if not shown:
        return float("nan"), "never shown"
    return statistics.median(shown), f"{min(shown):7.1f} .. {max(shown):7.1f}, shown {len(shown)}/{len(values)}"


def main():
    host, _, port = flash.HOST.partition(":")
    server = socketserver.ThreadingTCPServer((host, int(port or 80)), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    if not ENGINE_SETTINGS:
        raise SystemExit("the program's engine settings for the player were not found in its source")
    windows = {"qingzhuan": flash.Install(True), "bare WebKitGTK": BareWindow(),
               "bare, engine set": BareWindow(ENGINE_SETTINGS)}
    try:
        for window in windows.values():  # writes the skin kit and the profiles
            first_frame(window)
        times = {label: [] for label in windows}
        for _ in range(flash.RUNS):
            for label, window in windows.items():
                times[label].append(first_frame(window))
        print(f"WebKitGTK, first frame of the demo game (ms, median of {flash.RUNS}; min .. max)")
        medians = {}
        for index, moment in enumerate(("from navigation start", "from the load event")):
            print(f"  {moment}")
            for label in windows:
                medians[label, index], spread = figures([t[index] for t in times[label]])
                print(f"    {label:26s} {medians[label, index]:7.1f}  ({spread})")
            for bare in ("bare WebKitGTK", "bare, engine set"):
                print(f"    {'ratio to ' + bare:26s} {medians['qingzhuan', index] / medians[bare, index]:.2f}x")
        print(f"  (engine set: {' '.join(f'{k}={v}' for k, v in ENGINE_SETTINGS.items())}, as the program sets it)")
    finally:
        for window in windows.values():
            window.remove()
        server.shutdown()


if __name__ == "__main__":
    main()
