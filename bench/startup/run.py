#!/usr/bin/env python3
"""Start-up figures of the program beside a bare WebKitGTK window opening the
same page, in one run: time from exec to the window mapped, to the page's load
event, and the memory of the whole process tree once the page has loaded.
With QZ_CHROMIUM naming a Chromium executable, `chromium --app=URL` (its own
fresh profile, warmed by one start like the program's) is measured alongside.

Run inside tests/support/isolated (own loopback and display):
    tests/support/isolated python3 bench/startup/run.py BUILD_DIR [RUNS]"""
import http.server
import os
import shutil
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from process_tree import descendants, tree_memory_mib  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
HOST = "127.0.0.1"
PORT = int(os.environ.get("QZ_PORT", "8113"))
PAGE = (b"<!DOCTYPE html><html><head><title>game</title></head><body style='margin:0;background:#203040' "
        b"onload=\"new Image().src='/loaded?'+Date.now()\">game</body></html>")

loaded = []


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        if self.path.startswith("/loaded"):
            loaded.append(time.monotonic())
        body = {"/yz/0113.txt": b"1", "/yz/zxb.txt": b"http://127.0.0.1/"}.get(self.path, PAGE)
        # Head and body in one write, as a web server sends a small file:
        # written apart, the body waits for the client's delayed
        # acknowledgement (about 40 ms) on a kept-alive connection.
        head = f"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: {len(body)}\r\n\r\n".encode()
        self.wfile.write(head + body)

    def log_message(self, *args):
        pass


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def kill_tree(process):
    """Ends the measured process and every process it started (engine
    processes, zygotes), and no other process on the machine."""
    tree = descendants(process.pid)
    process.kill()
    for pid in tree:
        try:
            os.kill(pid, 9)
        except OSError:
            pass
    process.wait()
    deadline = time.monotonic() + 10
    while any(alive(pid) for pid in tree) and time.monotonic() < deadline:
        time.sleep(0.05)


def visible(title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                         capture_output=True, text=True).stdout
    return bool(out.strip())


def measure(command, title, env):
    loaded.clear()
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = None
    while time.monotonic() - start < 30:
        if mapped is None and visible(title):
            mapped = time.monotonic()
        if mapped is not None and loaded:
            break
        time.sleep(0.005)
    if mapped is None:
        raise SystemExit(f"{command[0]}: no window titled {title} within 30 s")
    time.sleep(1.0)  # let the tree settle before its memory is read
    rss, pss = tree_memory_mib(process.pid)
    kill_tree(process)
    time.sleep(0.3)
    return (mapped - start) * 1000, (loaded[0] - start) * 1000 if loaded else float("nan"), rss, pss


def main():
    server = socketserver.ThreadingTCPServer((HOST, PORT), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://{HOST}:{PORT}/flash/100897.htm"
    work = tempfile.mkdtemp(prefix="qz-bench-")
    program = os.path.join(work, "qingzhuan")
    shutil.copy2(os.path.join(BUILD, "app", "qingzhuan"), program)
    ruffle = os.path.join(BUILD, "app", "ruffle")
    if os.path.isdir(ruffle):
        shutil.copytree(ruffle, os.path.join(work, "ruffle"))
    env = dict(os.environ, HOME=work, XDG_DATA_HOME=f"{work}/data", XDG_CACHE_HOME=f"{work}/cache")
    subjects = {
        "qingzhuan": ([program], "青砖夜航修改器"),
        "bare WebKitGTK": ([os.path.join(BUILD, "bench", "startup", "bench_bare_window"), url], "bare-webkit-window"),
    }
    chromium = os.environ.get("QZ_CHROMIUM")
    if chromium:
        subjects["chromium --app"] = ([chromium, "--no-sandbox", "--disable-gpu", "--no-first-run",
                                       "--no-default-browser-check", "--disable-background-networking",
                                       "--disable-component-update", "--disable-sync", "--disable-breakpad",
                                       "--password-store=basic", "--window-size=1046,700",
                                       f"--user-data-dir={work}/chromium-profile", f"--app={url}"], "game")
    results = {name: [] for name in subjects}
    measure(*subjects["qingzhuan"], env)  # a first start writes the skin kit and warms caches
    if chromium:
        measure(*subjects["chromium --app"], env)  # a first start makes the profile
    for _ in range(RUNS):
        for name, (command, title) in subjects.items():
            results[name].append(measure(command, title, env))
    medians = {name: [statistics.median(column) for column in zip(*rows)] for name, rows in results.items()}
    print(f"runs: {RUNS} each, medians; machine: {os.cpu_count()} cores, Xvfb, loopback server")
    print(f"{'':16} {'mapped ms':>10} {'loaded ms':>10} {'RSS MiB':>9} {'PSS MiB':>9}")
    for name, values in medians.items():
        print(f"{name:16} " + " ".join(f"{v:>9.1f} " for v in values))
    ratio = [a / b for a, b in zip(medians["qingzhuan"], medians["bare WebKitGTK"])]
    print(f"{'ratio':16} " + " ".join(f"{v:>9.2f}x" for v in ratio))
    if chromium:
        ratio = [a / b for a, b in zip(medians["qingzhuan"], medians["chromium --app"])]
        print(f"{'ratio chromium':16} " + " ".join(f"{v:>9.2f}x" for v in ratio))
    server.shutdown()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
