"""One full run of the real program under Valgrind's memcheck: the update
site answers flag "1", the window is shown, a button gets the focus, Esc
closes it. Nothing of ours may leak or touch memory wrongly; what the system's
libraries keep or lose on their own is suppressed (system.supp) or reported
and not counted (leak_report.py).

Runs inside tests/support/isolated. Environment: QZ_PROGRAM, QZ_UPDATE_HOST,
QZ_SOURCE_ROOT; QZ_LEAK_REPORT_DIR keeps the reports (default: a temporary
folder, removed)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness as h  # noqa: E402
import leak_report  # noqa: E402

VALGRIND = ["valgrind", "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite,indirect,possible",
            "--num-callers=40", "--keep-debuginfo=yes", "--child-silent-after-fork=yes", "--track-fds=no",
            f"--suppressions={os.path.join(HERE, 'system.supp')}", "--xml=yes"]
WINDOW_TIMEOUT = 300  # seconds; everything runs some twenty times slower under memcheck


def run(report_dir):
    xml = os.path.join(report_dir, "memcheck.xml")
    log = os.path.join(report_dir, "valgrind.log")
    with h.Site(h.UPDATE_HOST, h.default_routes(flag=b"1")):
        program = h.Program(h.PROGRAM)
        try:
            # GLib's slice allocator and WebKit's own allocator hide blocks
            # from memcheck; both are asked to use plain malloc.
            env = dict(program.env, G_SLICE="always-malloc", G_DEBUG="gc-friendly", Malloc="1")
            # The accessibility bridge's own allocations are not what this run judges.
            env.pop("AT_SPI_BUS_ADDRESS", None)
            command = VALGRIND + [f"--xml-file={xml}", f"--log-file={log}", program.path]
            started = time.monotonic()
            with open(os.path.join(report_dir, "stderr.txt"), "wb") as stderr:
                process = subprocess.Popen(command, cwd=program.root, env=env, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=stderr)
                window = h.find_window(timeout=WINDOW_TIMEOUT, process=process)
                if window is None:
                    process.kill()
                    process.wait()
                    print(f"no window within {WINDOW_TIMEOUT} s; exit {process.returncode}")
                    return 1
                print(f"window shown after {time.monotonic() - started:.0f} s")
                x, y, _, _ = h.window_geometry(window)
                time.sleep(3)  # the page and the skin settle
                h.xdotool("mousemove", x + 40, y + 690, "click", 1)  # a button takes the focus
                time.sleep(1)
                h.xdotool("key", "Escape")
                code = process.wait(WINDOW_TIMEOUT)
            print(f"program ended with {code} after {time.monotonic() - started:.0f} s")
            ours = leak_report.summarise(
                leak_report.read_reports(xml),
                leak_report.Judge([program.path, os.path.join(program.dir, "SkinH_EL.dll")],
                                  os.environ.get("QZ_SOURCE_ROOT", "")))
            return 0 if code == 0 and ours == 0 else 1
        finally:
            program.cleanup()


def main():
    keep = os.environ.get("QZ_LEAK_REPORT_DIR")
    report_dir = keep or tempfile.mkdtemp(prefix="qz-leaks-")
    os.makedirs(report_dir, exist_ok=True)
    try:
        status = run(report_dir)
    finally:
        if not keep:
            shutil.rmtree(report_dir, ignore_errors=True)
    sys.exit(status)


if __name__ == "__main__":
    main()
