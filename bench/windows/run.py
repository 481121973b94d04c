#!/usr/bin/env python3
"""Start-up, memory and update-check figures of the Windows program under
Wine, beside a bare Win32 window of the same size and controls and beside
the same program without its web view (its browser control a plain panel), in
one run taking turns; the program's web view runs on our stand-in engine (no
WebView2 engine runs under Wine), so what is measured is the web view's cost
on the program's side:
  - time from exec to the window mapped on the X display (MapNotify on the
    root window, see map_watch.py);
  - one second after the window is mapped, from /proc: the processor time of
    the program's process so far, its working set, peak (VmHWM) and current
    (VmRSS), as Wine's GetProcessMemoryInfo gives them, PSS and private;
  - the start-up update check's two requests, plain and with every new
    connection held back 50 ms by the server: connections and requests
    counted at the server, and the time from the first connection accepted to
    the second answer sent;
  - the sizes of the executable and of the skin kit, as built and stripped.
The starts are taken twice: each alone, as a player starts the program (Wine
brings up its desktop process for the first window and ends it after the
last), and with the desktop kept up by an idle helper, as on Windows, where a
stripped copy of the program is measured too. The prefix is made for the
run, warmed by one start of each program, and removed at the end. With
QZ_BENCH_MARKDOWN naming a file, the section of docs/benchmarks.md is written
there too; QZ_BENCH_VERBOSE=1 logs each start's figures as they come.

Run inside tests/support/isolated (own loopback and display):
    tests/support/isolated python3 bench/windows/run.py BUILD_DIR [RUNS]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from map_watch import MapWatch  # noqa: E402
from process_figures import process_figures  # noqa: E402
from section import markdown_section  # noqa: E402
from update_site import UpdateSite  # noqa: E402
from wine_session import WineSession  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-windows")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM_TITLE = "青砖夜航修改器"
BARE_TITLE = "bare-win32-window"
PROGRAM, BARE = "qingzhuan", "bare Win32 window"
PLAIN = "qingzhuan, no web view"
STRIPPED, HELD_BACK = "qingzhuan, stripped", "qingzhuan, held back"
CONNECTION_DELAY_S = 0.05
SETTLE_S = 1.0
MAP_TIMEOUT_S = 60
VERBOSE = bool(os.environ.get("QZ_BENCH_VERBOSE"))
BEGUN = time.monotonic()


def log(message):
    if VERBOSE:
        print(f"[{time.monotonic() - BEGUN:7.1f} s] {message}", file=sys.stderr)


class Bench:
    def __init__(self, work):
        self.session = WineSession(work)
        self.site = UpdateSite(*update_site_address())
        self.watch = MapWatch()
        self.desktop_kept = False

    def close(self):
        self.watch.close()
        self.site.stop()

    def start(self, program, title, connection_delay=0.0):
        """One start: the figures of `program` from exec to its window mapped
        and one second on; the program is then ended."""
        visit = self.site.new_visit(connection_delay)
        self.watch.forget_earlier_maps()
        started = time.monotonic()
        process = self.session.start(program)
        try:
            mapped = self.watch.wait_for(title, MAP_TIMEOUT_S)
            if mapped is None:
                raise SystemExit(f"{os.path.basename(program)}: no window titled {title} within {MAP_TIMEOUT_S} s")
            time.sleep(SETTLE_S)
            if process.poll() is not None:
                raise SystemExit(f"{os.path.basename(program)} ended with {process.returncode} after its window showed")
            figures = {"mapped": (mapped - started) * 1000, **process_figures(process.pid)}
        finally:
            process.kill()
            process.wait()
            if not self.desktop_kept and not self.session.wait_desktop_closed():
                print("warning: the desktop process outlived the program by 15 s", file=sys.stderr)
            time.sleep(0.3)
        figures.update(connections=visit.connections, requests=len(visit.requests),
                       two_requests=visit.two_requests_ms())
        log(f"{os.path.basename(program)}: " + ", ".join(f"{k} {v:.1f}" for k, v in figures.items() if v is not None))
        return figures


def strip_copy(path, target):
    """A stripped copy of `path` at `target`; None without the strip tool."""
    strip = shutil.which("x86_64-w64-mingw32-strip")
    if strip is None:
        return None
    subprocess.run([strip, "-o", target, path], check=True)
    return target


def sizes(files, work):
    result = {}
    for name, path in files.items():
        stripped = strip_copy(path, os.path.join(work, "stripped-" + os.path.basename(path)))
        result[name] = (os.path.getsize(path), os.path.getsize(stripped) if stripped else None)
        if stripped:
            os.remove(stripped)
    return result


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def summary(rows):
    return {key: spread([row[key] for row in rows]) for key in rows[0]}


def command_line(*argv):
    try:
        return subprocess.run(argv, capture_output=True, text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return ""


def cache_value(name, default):
    try:
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            return next((line.split("=", 1)[1].strip() for line in f if line.startswith(name + ":")), default)
    except OSError:
        return default


def build_type():
    return cache_value("CMAKE_BUILD_TYPE", "?")


def update_site_address():
    """Where the build sends the update check: it must be loopback, where the
    benchmark's site listens."""
    host, _, port = cache_value("QZ_UPDATE_SERVER_HOST", "127.0.0.1:8113").partition(":")
    if host != "127.0.0.1":
        raise SystemExit(f"{BUILD} sends its update check to {host}; configure it with the default "
                         "QZ_UPDATE_SERVER_HOST=127.0.0.1:8113 to benchmark it")
    return host, int(port or 80)


def machine(session):
    compiler = command_line("x86_64-w64-mingw32-g++-posix", "--version").splitlines()
    dirty = command_line("git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no")
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")), "?")
    return {"wine": command_line("wine", "--version"), "compiler": compiler[0] if compiler else "?",
            "build_type": build_type(), "locale": session.locale, "cores": os.cpu_count(), "cpu": cpu,
            "load": " ".join(f"{v:.1f}" for v in os.getloadavg()),
            "commit": command_line("git", "-C", ROOT, "rev-parse", "--short", "HEAD") + (" + changes" if dirty else "")}


FIGURES = ("mapped", "cpu", "peak_ws", "ws", "pss", "private")


def comparison(measured):
    """Every subject beside the bare window, the anchor."""
    anchor = measured[BARE]
    return {"subjects": measured,
            "ratios": {name: {key: s[key][0] / anchor[key][0] for key in FIGURES}
                       for name, s in measured.items() if name != BARE},
            "differences": {name: s["mapped"][0] - anchor["mapped"][0]
                            for name, s in measured.items() if name != BARE}}


def fmt(figure, digits=1, unit=""):
    if figure is None:
        return "-"
    median, low, high = figure
    return f"{median:.{digits}f}{unit} ({low:.{digits}f} .. {high:.{digits}f})"


def print_comparison(title, comparison):
    print(f"\n{title}")
    print(f"  {'':26} {'mapped ms':>28} {'CPU ms':>7} {'peak WS MiB':>12} {'WS MiB':>7} {'PSS MiB':>8} "
          f"{'private MiB':>12}")
    for name, s in comparison["subjects"].items():
        print(f"  {name:26} {fmt(s['mapped']):>28} {s['cpu'][0]:>7.0f} {s['peak_ws'][0]:>12.1f} {s['ws'][0]:>7.1f} "
              f"{s['pss'][0]:>8.1f} {s['private'][0]:>12.1f}")
    for name, r in comparison["ratios"].items():
        print(f"  {name + ' / bare':26} {r['mapped']:>27.2f}x {r['cpu']:>6.2f}x {r['peak_ws']:>11.2f}x "
              f"{r['ws']:>6.2f}x {r['pss']:>7.2f}x {r['private']:>11.2f}x")
    for name, ms in comparison["differences"].items():
        print(f"  {name} - bare window: {ms:+.1f} ms to the window")


def print_results(results):
    m = results["machine"]
    print(f"Windows program under Wine: {results['runs']} runs each, taking turns; medians (min .. max)")
    print(f"{m['wine']}, locale {m['locale']}, {m['cores']} cores, load average {m['load']} -> {m['load_after']}, Xvfb, "
          f"loopback update site; {m['build_type']} build, {m['compiler']}")
    print_comparison("each start alone (Wine brings up its desktop process for it)", results["alone"])
    print_comparison("desktop process kept up between starts", results["desktop_kept"])
    for kind in ("alone", "desktop_kept"):
        subjects = results[kind]["subjects"]
        print(f"web view's own cost ({kind.replace('_', ' ')}): "
              f"{subjects[PROGRAM]['mapped'][0] - subjects[PLAIN]['mapped'][0]:+.1f} ms to the window, "
              f"{subjects[PROGRAM]['cpu'][0] - subjects[PLAIN]['cpu'][0]:+.1f} ms CPU, "
              f"{subjects[PROGRAM]['private'][0] - subjects[PLAIN]['private'][0]:+.2f} MiB private")
    print("first starts (warming the prefix): " +
          ", ".join(f"{name} {ms:.1f} ms" for name, ms in results["first_starts"].items()))
    print("\nupdate check's two requests (server's count and clock: first connection accepted -> second answer sent)")
    for name, s in results["update"].items():
        print(f"  {name:26} connections {fmt(s['connections'], 0):>14}  requests {fmt(s['requests'], 0):>14}  "
              f"{fmt(s['two_requests'], 1, ' ms'):>26}  window mapped {fmt(s['mapped'])} ms")
    print(f"\n{'size (bytes)':26} {'as built':>12} {'stripped':>12}")
    for name, (built, stripped) in results["sizes"].items():
        print(f"{name:26} {built:>12,} {stripped if stripped is None else format(stripped, ','):>12}")


def take_turns(bench, subjects):
    rows = {name: [] for name in subjects}
    for _ in range(RUNS):
        for name, subject in subjects.items():
            rows[name].append(bench.start(*subject))
    return {name: summary(values) for name, values in rows.items()}


def measure(bench, programs):
    program = (programs["qingzhuan"], PROGRAM_TITLE)
    bare = (programs["bare"], BARE_TITLE)
    plain = (programs["plain"], PROGRAM_TITLE)
    # The first starts bring up the session's services and write the skin kit
    # beside the program; they are shown apart.
    first = {PROGRAM: bench.start(*program)["mapped"], BARE: bench.start(*bare)["mapped"],
             PLAIN: bench.start(*plain)["mapped"]}
    log("each start alone")
    alone = take_turns(bench, {PROGRAM: program, PLAIN: plain, BARE: bare})
    log("desktop kept up")
    kept_subjects = {PROGRAM: program, PLAIN: plain, BARE: bare, HELD_BACK: program + (CONNECTION_DELAY_S,)}
    if programs.get("stripped"):
        kept_subjects[STRIPPED] = (programs["stripped"], PROGRAM_TITLE)
    keeper = bench.session.start(programs["keeper"])
    bench.desktop_kept = True
    try:
        if not bench.session.wait_desktop_up():
            raise SystemExit("the desktop process did not come up for the idle helper")
        kept = take_turns(bench, kept_subjects)
    finally:
        keeper.kill()
        keeper.wait()
        bench.desktop_kept = False
    update = {"no delay": kept[PROGRAM], "50 ms per new connection": kept.pop(HELD_BACK)}
    return {"first_starts": first, "alone": comparison(alone), "desktop_kept": comparison(kept), "update": update}


def install(session, files, work):
    programs = {"qingzhuan": session.install(files["qingzhuan.exe"], "qingzhuan"),
                "bare": session.install(files["bare window .exe"], "bare"),
                "plain": session.install(files["qingzhuan.exe, no web view"], "plain"),
                "keeper": session.install(os.path.join(BUILD, "bench", "windows", "qz_bench_keep_desktop.exe"),
                                          "keeper")}
    # The engine's stand-in loader and the Flash player's folder beside the
    # program, as a release has them.
    # Stripped: its debug sections are the stand-in's cost, not the program's.
    loader = strip_copy(files["WebView2Loader.dll"], os.path.join(work, "WebView2Loader.dll"))
    session.install(loader or files["WebView2Loader.dll"], "qingzhuan")
    if loader:
        os.remove(loader)
    shutil.copytree(os.path.join(BUILD, "app", "ruffle"), os.path.join(os.path.dirname(programs["qingzhuan"]), "ruffle"))
    # Beside the program, so that it finds the skin kit its first start wrote.
    stripped = strip_copy(files["qingzhuan.exe"], os.path.join(work, "qingzhuan-stripped.exe"))
    if stripped:
        programs["stripped"] = session.install(stripped, "qingzhuan")
        os.remove(stripped)
    return programs


def main():
    work = tempfile.mkdtemp(prefix="qz-bench-wine-")
    bench = None
    try:
        files = {"qingzhuan.exe": os.path.join(BUILD, "app", "qingzhuan.exe"),
                 "SkinH_EL.dll": os.path.join(BUILD, "kit", "windows", "SkinH_EL.dll"),
                 "bare window .exe": os.path.join(BUILD, "bench", "windows", "qz_bench_bare_window.exe"),
                 "qingzhuan.exe, no web view": os.path.join(BUILD, "bench", "windows",
                                                            "qz_bench_program_without_web_view.exe"),
                 "WebView2Loader.dll": os.path.join(BUILD, "tests", "windows", "webview2_standin",
                                                    "WebView2Loader.dll")}
        bench = Bench(work)
        log("making the prefix")
        bench.session.make_prefix()
        log("prefix made")
        programs = install(bench.session, files, work)
        results = {"runs": RUNS, "machine": machine(bench.session), **measure(bench, programs),
                   "sizes": sizes(files, work)}
        results["machine"]["load_after"] = " ".join(f"{v:.1f}" for v in os.getloadavg())
        log("measured")
        print_results(results)
        target = os.environ.get("QZ_BENCH_MARKDOWN")
        if target:
            with open(target, "w") as f:
                f.write(markdown_section(results))
    finally:
        if bench is not None:
            log("stopping the prefix")
            bench.session.stop()
            bench.close()
        shutil.rmtree(work, ignore_errors=True)
        log("prefix removed")


if __name__ == "__main__":
    main()
