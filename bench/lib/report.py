#!/usr/bin/env python3
"""Writes docs/benchmarks.md from one run of bench/run_all: the machine, the
start-up and memory figures beside their anchors, the fetch figures beside
curl, and the Flash figures when they were taken; the benchmarks' own output
follows in full.

Usage: report.py RESULTS_DIR RUNS > docs/benchmarks.md
RESULTS_DIR holds startup.txt, fetch/ (hyperfine's JSON and rss), fetch.txt,
update.txt, and flash.txt or flash.skipped."""
import datetime
import json
import os
import pathlib
import platform
import statistics
import subprocess
import sys

RESULTS = pathlib.Path(sys.argv[1])
RUNS = sys.argv[2] if len(sys.argv) > 2 else "?"
ROOT = pathlib.Path(__file__).resolve().parents[2]


def command_output(*command):
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return ""


def first_line(text):
    return text.splitlines()[0] if text else "not found"


def machine():
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
               platform.processor() or "unknown")
    memory_kib = next(int(line.split()[1]) for line in open("/proc/meminfo") if line.startswith("MemTotal"))
    system = next((line.split("=", 1)[1].strip().strip('"') for line in open("/etc/os-release")
                   if line.startswith("PRETTY_NAME=")), platform.system())
    return [
        ("Processors (nproc)", str(os.cpu_count())),
        ("CPU", cpu),
        ("Memory", f"{memory_kib / 1024 / 1024:.1f} GiB"),
        ("Operating system", f"{system}, Linux {platform.release()}"),
        ("WebKitGTK", command_output("pkg-config", "--modversion", "webkit2gtk-4.1") or "unknown"),
        ("Chromium", first_line(command_output("chromium", "--version"))),
        ("curl", " ".join(first_line(command_output("curl", "--version")).split()[:2])),
        ("hyperfine", first_line(command_output("hyperfine", "--version"))),
        ("Display", "Xvfb, 1280x800x24, in a private network namespace (tests/support/isolated)"),
    ]


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "|".join(" --- " for _ in header) + "|"]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return "\n".join(lines)


def startup_rows(text):
    """{name: [mapped ms, loaded ms, RSS MiB, PSS MiB]} from run.py's table."""
    rows = {}
    for line in text.splitlines():
        name, values = line[:16].strip(), line[16:].split()
        if len(values) == 4 and name and not name.startswith("runs"):
            try:
                rows[name] = [float(v.rstrip("x")) for v in values]
            except ValueError:
                pass
    return rows


def startup_section():
    path = RESULTS / "startup.txt"
    if not path.exists():
        return "Not run.\n"
    rows = startup_rows(path.read_text())
    subjects = [name for name in ("qingzhuan", "bare WebKitGTK", "chromium --app") if name in rows]
    out = [table(["", "window mapped (ms)", "page loaded (ms)", "RSS of the process tree (MiB)",
                  "PSS of the process tree (MiB)"],
                 [[name] + [f"{v:.1f}" for v in rows[name]] for name in subjects])]
    ratios = []
    for anchor in subjects[1:]:
        ratios.append([f"qingzhuan / {anchor}"] +
                      [f"{a / b:.2f}x" for a, b in zip(rows["qingzhuan"], rows[anchor])])
    if ratios:
        out.append("\nRatios (below 1 means the program needs less):\n")
        out.append(table(["", "mapped", "loaded", "RSS", "PSS"], ratios))
    return "\n".join(out) + "\n"


def fetch_section():
    folder = RESULTS / "fetch"
    if not (folder / "rss").exists():
        return "Not run.\n"
    rss = {int(line.split()[0]): (int(line.split()[1]), int(line.split()[2]))
           for line in (folder / "rss").read_text().splitlines() if line.strip()}
    rows = []
    for megabytes in sorted(rss):
        results = {r["command"]: r for r in json.loads((folder / f"{megabytes}.json").read_text())["results"]}
        median = {name: statistics.median(r["times"]) * 1000 for name, r in results.items()}
        fetch_kib, curl_kib = rss[megabytes]
        rows.append([f"{megabytes} MB", f"{median['fetch']:.1f}", f"{median['layer']:.1f}", f"{median['curl']:.1f}",
                     f"{median['fetch'] / median['curl']:.2f}x", f"{median['layer'] / median['curl']:.2f}x",
                     f"{fetch_kib / 1024:.1f}", f"{curl_kib / 1024:.1f}", f"{fetch_kib / curl_kib:.2f}x"])
    return table(["body", "FetchWebText (ms)", "Internet layer only (ms)", "curl (ms)", "FetchWebText / curl",
                  "layer / curl", "FetchWebText peak RSS (MiB)", "curl peak RSS (MiB)", "RSS ratio"], rows) + "\n"


def update_section():
    path = RESULTS / "fetch" / "update.json"
    if not path.exists():
        return "Not run.\n"
    results = {r["command"]: r for r in json.loads(path.read_text())["results"]}
    process = {name: statistics.median(r["times"]) * 1000 for name, r in results.items()}
    inside = {"pool": [], "no pool": []}
    for line in (RESULTS / "fetch" / "update_inside").read_text().splitlines():
        name, ms = line.rsplit(" ", 1)
        inside[name.replace("_", " ")].append(float(ms))
    requests = {name: statistics.median(times) for name, times in inside.items() if times}
    rows = [[name, f"{requests[name]:.1f}", f"{process[name]:.1f}"]
            for name in ("pool", "no pool") if name in process and name in requests]
    out = table(["", "the two requests (ms)", "the whole process (ms)"], rows)
    if len(requests) == 2:
        out += f"\n\nThe pool saves {requests['no pool'] - requests['pool']:.1f} ms of the two requests.\n"
    return out + "\n"


def flash_section():
    if (RESULTS / "flash.txt").exists():
        return "```\n" + (RESULTS / "flash.txt").read_text().rstrip() + "\n```\n"
    if (RESULTS / "flash.skipped").exists():
        return "Not run: " + (RESULTS / "flash.skipped").read_text().strip() + "\n"
    return "Not run: no Flash benchmark in this tree.\n"


def raw(name):
    path = RESULTS / name
    return "```\n" + path.read_text().rstrip() + "\n```\n" if path.exists() else "(none)\n"


def main():
    commit = command_output("git", "-C", str(ROOT), "rev-parse", "--short", "HEAD") or "unknown"
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    print(f"""# Benchmarks

Last written by `bench/run_all` (commit {commit}, {now}). Each section says
when and at which commit it was taken. In a section of `bench/run_all`, every
figure is a median of the run's runs ({RUNS} in the last), all taken in that
one run on one machine; in the start-up runs the program and its anchors take
turns. To take them again: `bench/run_all [build-dir] [runs]`; sections taken
apart say how.

## Machine

{table(["", ""], machine())}

## Start-up and memory

From starting the executable to its window being mapped, and to the game
page's load event; then the memory of the whole process tree (the program and
its web engine processes). Anchors: a bare WebKitGTK window of the same size
opening the same page (`bench/startup/bare_window.cpp`), and
`chromium --app=URL` with a profile of its own, fresh for the run and made by
one start before the measured ones, as the program's is (`--no-sandbox
--disable-gpu --no-first-run --disable-background-networking
--disable-component-update --disable-sync`). The page comes from a loopback
server. Tool: `bench/startup/run.py`.

{startup_section()}
## Fetching a web resource

`FetchWebText` (512-byte reads, the body kept in memory; its bounds of 64 KiB
and 72 s raised past these bodies), the same transfer
through the Internet layer with the bytes dropped, and `curl -s -o /dev/null`,
on bodies of 1, 10 and 100 MB from a loopback server. Wall time per fetch
(hyperfine, median) and peak resident memory (`/usr/bin/time -v`). Tool:
`bench/fetch/run.sh`.

{fetch_section()}
## The update check's two requests

The two requests of the start-up update check, one after the other, against a
loopback server that holds back every new connection by 50 ms (the cost of
setting up a connection to a distant server). "pool": the connection of the
first request is kept alive and reused by the second; "no pool": the pool is
closed between the two, so the second pays for a connection of its own. The
two requests as the driver times them, and the whole driver process
(hyperfine); medians. Tool: `bench/fetch/update_check.sh`.

{update_section()}
## Flash

{flash_section()}
## The benchmarks' own output

Start-up:

{raw("startup.txt")}
Fetch (hyperfine means):

{raw("fetch.txt")}
Update check:

{raw("update.txt")}""")


if __name__ == "__main__":
    main()
