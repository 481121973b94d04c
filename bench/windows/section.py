"""The "Windows program under Wine" section of docs/benchmarks.md, from the
results of bench/windows/run.py."""
import textwrap


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "|".join(" --- " for _ in header) + "|"]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return "\n".join(lines)


def median(figure, digits=1):
    return "-" if figure is None else f"{figure[0]:.{digits}f}"


def with_range(figure, digits=1):
    return "-" if figure is None else f"{figure[0]:.{digits}f} ({figure[1]:.{digits}f} .. {figure[2]:.{digits}f})"


def count(figure):
    if figure is None:
        return "-"
    return f"{figure[0]:.0f}" if figure[1] == figure[2] else f"{figure[0]:.0f} ({figure[1]:.0f} .. {figure[2]:.0f})"


def size(value):
    return "-" if value is None else f"{value:,}"


FIGURES = ("mapped", "cpu", "peak_ws", "ws", "pss", "private")


def comparison_table(comparison):
    rows = [[name, with_range(s["mapped"]), median(s["cpu"], 0), median(s["peak_ws"]), median(s["ws"]),
             median(s["pss"]), median(s["private"])] for name, s in comparison["subjects"].items()]
    rows += [[f"{name} / bare window"] + [f"{ratio[key]:.2f}x" for key in FIGURES]
             for name, ratio in comparison["ratios"].items()]
    return table(["", "window mapped (ms)", "CPU time (ms)", "peak working set (MiB)", "working set (MiB)",
                  "PSS (MiB)", "private (MiB)"], rows)


def differences(comparison):
    return "; ".join(f"{name} {ms:+.1f} ms" for name, ms in comparison["differences"].items())


def markdown_section(results):
    m = results["machine"]
    alone, kept = results["alone"], results["desktop_kept"]
    program, bare = alone["subjects"]["qingzhuan"], alone["subjects"]["bare Win32 window"]
    out = [
        "## Windows program under Wine", "",
        "The Windows program (mingw-w64 cross build, as built) beside a bare Win32 window "
        "(`bench/windows/bare_window.cpp`: the same outer size and frame, the same nine "
        "controls at the same places, the default GUI font, an empty panel where the web view "
        "goes, shown at once; no skin, no update check). Both run under Wine in one fresh "
        "prefix made for the run (Wine draws the frames, the Chinese font linked), whose "
        "server and services keep running between starts; each program starts once to warm "
        "it before the measured starts, which take turns. A loopback update site answers the "
        "program's two start-up requests at once. Window mapped: from exec to the MapNotify of "
        "the window with the program's title on the X display (read through libX11 by the "
        "benchmark itself). Then, 1 s after the window is mapped, from /proc, for the "
        "program's own process: its processor time so far (user and system, all threads; "
        "less disturbed by the other work of a shared machine than the wall-clock time), peak "
        "working set (VmHWM), working set (VmRSS), PSS and private memory (the two working "
        "sets are what Wine's GetProcessMemoryInfo reports); the Wine server, the session's "
        "services and the desktop process are not counted. "
        f"Medians of {results['runs']} runs (min .. max). Tool: `bench/windows/run.sh`.", "",
        "Each start alone, as a player starts the program: Wine brings up its desktop process "
        "(explorer.exe /desktop) for the first window and ends it a moment after the last one "
        "closes, so every start waits for it.", "",
        comparison_table(alone), "",
        "With the desktop process kept up between starts (an idle helper with a message-only "
        "window, `bench/windows/keep_desktop.cpp`), as on Windows, where the desktop is always "
        "there: the start of the program itself. \"qingzhuan, stripped\" is the same executable "
        "after `x86_64-w64-mingw32-strip`, beside it in the same folder.", "",
        comparison_table(kept), "",
        f"Window mapped, program minus bare window: alone {differences(alone)}; desktop kept up "
        f"{differences(kept)}. Working set: {program['ws'][0] - bare['ws'][0]:+.1f} MiB. The first "
        "start of each in the fresh prefix (bringing up the session's services; the program also "
        "writes its skin kit): "
        + ", ".join(f"{name} {ms:.1f} ms" for name, ms in results["first_starts"].items()) + ".", "",
        "### The update check's two requests", "",
        "Counted and timed at the server during the starts with the desktop kept up: connections "
        "accepted, requests answered, and the time from the first connection accepted to the "
        "second answer sent. With every new connection held back 50 ms after it is accepted, one "
        "connection for both requests shows as a little over 50 ms, a second connection as over "
        "100 ms.", "",
        table(["server", "connections", "requests", "first accepted -> second answered (ms)",
               "window mapped (ms)"],
              [[name, count(s["connections"]), count(s["requests"]), with_range(s["two_requests"]),
                with_range(s["mapped"])] for name, s in results["update"].items()]),
        "",
        "### Sizes", "",
        "In bytes; stripped with `x86_64-w64-mingw32-strip` (the program carries the skin kit "
        "and the skins inside it).", "",
        table(["file", "as built", "stripped"],
              [[name, size(built), size(stripped)] for name, (built, stripped) in results["sizes"].items()]),
        "",
        "### Machine", "",
        table(["", ""], [["Wine", m["wine"]], ["Compiler", m["compiler"]], ["Build type", m["build_type"]],
                         ["Commit", m["commit"]], ["Locale", m["locale"]], ["CPU", m["cpu"]],
                         ["Processors (nproc)", m["cores"]],
                         ["Load average (1, 5, 15 min)", f"{m['load']} at the start, {m['load_after']} at the end"],
                         ["Display", "Xvfb, 1280x800x24, no window manager, in a private network namespace "
                                     "(tests/support/isolated)"]]),
        "",
        "To take them again: `bench/windows/run.sh [build-windows] [runs]` (builds the programs "
        "first; `QZ_BENCH_VERBOSE=1` shows each start's figures as they come), or the whole set "
        "with `bench/run_all`.", "",
    ]
    # Prose wrapped as the rest of the file is; tables and headings as they are.
    return "\n".join(line if line.startswith(("|", "#")) else textwrap.fill(line, 88) for line in out)
