#!/usr/bin/env python3
"""The demo game's first frame on Linux, side by side in one run: the program
(its web view with the player served by its scheme handler) against a bare
WebKitGTK window of the same size whose page loads the same player directly
from the loopback server (answered by the program's own code, the
qz_player_answer helper). From the page's load event to the game's score board
on screen, as bench/flash/run.py measures it; the two take turns.

Run inside tests/support/isolated:
    python3 bench/page_side/linux_first_frame.py BUILD_DIR [RUNS]"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "flash"))
import run as flash  # noqa: E402

PLAYER = os.path.join(flash.BUILD, "app", "ruffle")
ANSWER = os.path.join(flash.BUILD, "tools", "qz_player_answer")
BARE_WINDOW = os.path.join(flash.BUILD, "bench", "startup", "bench_bare_window")
PLAYER_SETTINGS = (b"<script>window.RufflePlayer = { config: { publicPath: '/ruffle/', autoplay: 'on',"
                   b" unmuteOverlay: 'hidden', splashScreen: false } };</script><script src='/ruffle/ruffle.js'></script>")
flash.PAGES["bare"] = flash.PAGES["flash"].replace(b"<head>", b"<head>" + PLAYER_SETTINGS, 1)


class Handler(flash.Handler):
    def do_GET(self):
        path = self.path.split("?")[0]
        if not path.startswith("/ruffle/"):
            return super().do_GET()
        out = subprocess.run([ANSWER, PLAYER, path.removeprefix("/ruffle")], capture_output=True, check=True).stdout
        head, _, body = out.partition(b"\n")
        answer = flash.json.loads(head)
        self.send_response(answer["status"])
        for name, value in answer["headers"].items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class BareWindow:
    """A bare WebKitGTK window on the bare page, with a home of its own."""

    def __init__(self):
        self.root = flash.tempfile.mkdtemp(prefix="qz-bare-bench-")

    def start(self, env_extra=None, fresh_profile=False):
        flash.Handler.page = "bare"
        env = dict(os.environ, HOME=self.root, XDG_DATA_HOME=f"{self.root}/data", XDG_CACHE_HOME=f"{self.root}/cache",
                   XDG_CONFIG_HOME=f"{self.root}/config")
        return subprocess.Popen([BARE_WINDOW, f"http://{flash.HOST}/flash/100897.htm"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def remove(self):
        flash.shutil.rmtree(self.root, ignore_errors=True)


def first_frame(install, region):
    """Load event -> first frame in ms, or None; `region` is where the window is."""
    flash.beacons.clear()
    watcher = subprocess.Popen([os.path.join(flash.BUILD, "bench", "flash", "bench_pixel_watch"),
                                "%02X%02X%02X" % flash.BOARD, str(flash.BOARD_PIXELS // 2), *map(str, region), "30000"],
                               stdout=subprocess.PIPE, text=True)
    process = install.start()
    try:
        loaded, _ = flash.wait_for_beacon()
        out, _ = watcher.communicate(timeout=35)
        return (float(out) - loaded) * 1000 if out.strip() else None
    finally:
        if watcher.poll() is None:
            watcher.kill()
            watcher.wait()
        flash.stop(process)
        flash.Handler.page = "flash"


def main():
    host, _, port = flash.HOST.partition(":")
    server = flash.socketserver.ThreadingTCPServer((host, int(port or 80)), Handler)
    server.daemon_threads = True
    flash.threading.Thread(target=server.serve_forever, daemon=True).start()
    program, bare = flash.Install(True), BareWindow()
    centred = ((flash.SCREEN[0] - flash.WINDOW[0]) // 2, (flash.SCREEN[1] - flash.WINDOW[1]) // 2, *flash.WINDOW)
    corner = (0, 0, *flash.WINDOW)  # no window manager: the bare window stays where it is made
    try:
        first_frame(program, centred)  # profiles, caches and the skin kit written once
        first_frame(bare, corner)
        times = {"program": [], "bare": []}
        for _ in range(flash.RUNS):
            times["program"].append(first_frame(program, centred))
            times["bare"].append(first_frame(bare, corner))
        print(f"Linux, load event -> first frame of the demo game (ms, median of {flash.RUNS}; min .. max)")
        print(f"  qingzhuan                     {flash.median(times['program']):7.1f}  ({flash.spread(times['program'])})")
        print(f"  bare WebKitGTK window, player {flash.median(times['bare']):7.1f}  ({flash.spread(times['bare'])})")
        print(f"  ratio                         {flash.median(times['program']) / flash.median(times['bare']):.2f}x")
    finally:
        program.remove()
        bare.remove()
        server.shutdown()


if __name__ == "__main__":
    main()
