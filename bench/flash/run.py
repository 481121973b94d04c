#!/usr/bin/env python3
"""Flash figures of the real program, with its Flash player folder and without:

- the demo game's page (the built site's): time from the page's load event to
  the game's first frame on screen (an X pixel watcher sees its score board's
  colour), and the memory of the
  whole process tree (program + engine processes) once the movie shows; with
  the user's profile (cookies, storage, caches) in place from an earlier start,
  and on a first start, when the engine creates the profile (under software
  GL that includes compiling the player's shaders, cached after);
- pages without Flash: the page's own load time (navigation start to load
  event, from the Navigation Timing entry), a small page and one with 2000
  elements and three frames.

Run inside tests/support/isolated (own loopback and display):
    tests/support/isolated python3 bench/flash/run.py BUILD_DIR [RUNS]"""
import http.server
import json
import os
import shutil
import signal
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from process_tree import descendants, tree_memory_mib  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
HOST = os.environ.get("QZ_HOST", "127.0.0.1:8113")
SCREEN = (1280, 800)
WINDOW = (1046, 700)

SITE = os.path.join(BUILD, "site")
BOARD = (0x1E, 0x3D, 0x4F)  # the game's score board, 640 x 36 pixels
BOARD_PIXELS = 640 * 36  # digits and icons cover part of it
GAME = open(os.path.join(SITE, "flash", "bricks.swf"), "rb").read()

BEACON = (b"<script>addEventListener('load', function () { setTimeout(function () {"
          b" var n = performance.getEntriesByType('navigation')[0];"
          b" new Image().src = '/loaded?' + encodeURIComponent(JSON.stringify({load: n.loadEventStart,"
          b" ready: n.domContentLoadedEventStart})); }, 0); });</script>")
HEAD = b"<!DOCTYPE html><html><head><meta charset='utf-8'>" + BEACON + b"</head>"
PAGES = {
    "flash": open(os.path.join(SITE, "flash", "100897.htm"), "rb").read().replace(b"<head>", b"<head>" + BEACON, 1),
    "plain": HEAD + b"<body style='margin:0;background:#203040'><p>game</p></body></html>",
    "plain-large": HEAD + b"<body style='margin:0;background:#203040'>"
                   + b"".join(b"<div class='row'><span>item %d</span> <a href='#%d'>link</a></div>" % (i, i)
                              for i in range(2000))
                   + b"<iframe src='/frame.htm'></iframe>" * 3 + b"</body></html>",
    "frame": b"<!DOCTYPE html><html><body><p>frame</p></body></html>",
}

beacons = []


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    page = "flash"

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/loaded":
            beacons.append((time.monotonic(), json.loads(urllib.parse.unquote(self.path.partition("?")[2]))))
        body, kind = {
            "/yz/0113.txt": (b"1", "text/plain"),
            "/yz/zxb.txt": (b"http://127.0.0.1/", "text/plain"),
            "/flash/bricks.swf": (GAME, "application/x-shockwave-flash"),
            "/frame.htm": (PAGES["frame"], "text/html"),
            "/flash/100897.htm": (PAGES[Handler.page], "text/html"),
        }.get(path, (b"", "text/plain"))
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def stop(process):
    """Ends the program and, by their ids, any engine process it left."""
    tree = descendants(process.pid)
    process.kill()
    process.wait()
    deadline = time.monotonic() + 3
    for pid in tree:
        while time.monotonic() < deadline and os.path.exists(f"/proc/{pid}"):
            time.sleep(0.02)
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


class Install:
    """The program copied to a fresh directory, with or without its player,
    and a home of its own that later starts find in place."""

    def __init__(self, with_ruffle):
        self.root = tempfile.mkdtemp(prefix="qz-flash-bench-")
        self.home = os.path.join(self.root, "home")
        self.program = os.path.join(self.root, "qingzhuan")
        shutil.copy2(os.path.join(BUILD, "app", "qingzhuan"), self.program)
        if with_ruffle:
            shutil.copytree(os.path.join(BUILD, "app", "ruffle"), os.path.join(self.root, "ruffle"))

    def start(self, env_extra=None, fresh_profile=False):
        home = tempfile.mkdtemp(prefix="home-", dir=self.root) if fresh_profile else self.home
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
                   XDG_CONFIG_HOME=f"{home}/config", **(env_extra or {}))
        return subprocess.Popen([self.program], cwd=self.root, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def wait_for_beacon(timeout=30):
    deadline = time.monotonic() + timeout
    while not beacons and time.monotonic() < deadline:
        time.sleep(0.005)
    if not beacons:
        raise SystemExit("the page never reported its load")
    return beacons[0]


def flash_run(install, env_extra=None, timeout_ms=30000, fresh_profile=False):
    """(first frame after load in ms, RSS MiB, PSS MiB); the frame is None
    when the movie never shows."""
    Handler.page = "flash"
    beacons.clear()
    left, top = (SCREEN[0] - WINDOW[0]) // 2, (SCREEN[1] - WINDOW[1]) // 2
    watcher = subprocess.Popen([os.path.join(BUILD, "bench", "flash", "bench_pixel_watch"), "%02X%02X%02X" % BOARD,
                                str(BOARD_PIXELS // 2), str(left), str(top), str(WINDOW[0]), str(WINDOW[1]),
                                str(timeout_ms)],
                               stdout=subprocess.PIPE, text=True)
    process = install.start(env_extra, fresh_profile)
    try:
        loaded, _ = wait_for_beacon()
        out, _ = watcher.communicate(timeout=35)
        frame = (float(out) - loaded) * 1000 if out.strip() else None
        time.sleep(2.0)
        rss, pss = tree_memory_mib(process.pid)
    finally:
        if watcher.poll() is None:
            watcher.kill()
            watcher.wait()
        stop(process)
    return frame, rss, pss


def plain_run(install, page):
    Handler.page = page
    beacons.clear()
    process = install.start()
    try:
        _, timing = wait_for_beacon()
    finally:
        stop(process)
    return timing["load"], timing["ready"]


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def spread(values):
    values = [v for v in values if v is not None]
    return f"{min(values):7.1f} .. {max(values):7.1f}" if values else "      -"


def main():
    host, _, port = HOST.partition(":")
    server = socketserver.ThreadingTCPServer((host, int(port or 80)), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with_player, without_player = Install(True), Install(False)
    try:
        for install in (with_player, without_player):  # writes the skin kit and the profile
            flash_run(install, timeout_ms=3000)
        print(f"Flash figures, {RUNS} runs each, medians (min .. max)\n")

        print("Game page: load event -> first frame on screen; memory of the process tree 2 s later")
        for label, install, env, timeout_ms, fresh in (
                ("with player", with_player, None, 30000, False),
                ("with player, first start (empty profile)", with_player, None, 30000, True),
                ("with player, engine's default tiering", with_player,
                 {"JSC_thresholdForOMGOptimizeAfterWarmUp": "50000"}, 30000, False),
                ("with player, engine's default interpreter", with_player, {"JSC_useWasmIPInt": "1"}, 30000, False),
                ("without player", without_player, None, 3000, False)):
            runs = [flash_run(install, env, timeout_ms, fresh) for _ in range(RUNS)]
            frames = [r[0] for r in runs]
            shown = sum(f is not None for f in frames)
            print(f"  {label:40s} first frame {median(frames):7.1f} ms ({spread(frames)}), shown {shown}/{RUNS};"
                  f" RSS {median([r[1] for r in runs]):6.1f} MiB, PSS {median([r[2] for r in runs]):6.1f} MiB")

        print("\nPages without Flash: navigation start -> load event (DOMContentLoaded)")
        for page in ("plain", "plain-large"):
            results = {"with player": [], "without player": []}
            for _ in range(RUNS):  # interleaved, so a busy moment hits both
                results["with player"].append(plain_run(with_player, page))
                results["without player"].append(plain_run(without_player, page))
            for label, runs in results.items():
                loads = [r[0] for r in runs]
                print(f"  {page:12s} {label:15s} load {median(loads):7.1f} ms ({spread(loads)}),"
                      f" DOMContentLoaded {median([r[1] for r in runs]):7.1f} ms")
            difference = median([r[0] for r in results["with player"]]) - median([r[0] for r in results["without player"]])
            print(f"  {page:12s} {'difference':15s} {difference:+7.1f} ms")
    finally:
        with_player.remove()
        without_player.remove()
        server.shutdown()


if __name__ == "__main__":
    main()
