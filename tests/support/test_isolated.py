"""tests/support/isolated leaves no display behind in /tmp: no lock file and
no socket, whether the command ends or the test's runner kills the whole
namespace at a time-out (the display server then gets no chance to clean up).
A lock file left behind would hold a process id of the dead namespace, which
later display servers cannot tell stale."""
import os
import signal
import subprocess
import tempfile
import time
import unittest

ISOLATED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "isolated")


def leftovers(display):
    number = display.lstrip(":").split(".")[0]
    paths = (f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}")
    return [path for path in paths if os.path.lexists(path)]


def display_server_runs(display):
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    argv = f.read().split(b"\0")
            except OSError:
                continue
            if argv and os.path.basename(argv[0]) == b"Xvfb" and display.encode() in argv:
                return True
    return False


def wait_until(condition, timeout):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


class DisplayLeftoverTest(unittest.TestCase):
    def test_no_lock_or_socket_is_left(self):
        for ending in ("the command ends", "the namespace is killed"):
            with self.subTest(ending=ending), tempfile.TemporaryDirectory(prefix="qz-isolated-") as scratch:
                noted = os.path.join(scratch, "display")
                # The display's number noted, and its files seen from inside.
                command = (f'echo "$DISPLAY" > {noted}.new; mv {noted}.new {noted}; '
                           f'n=${{DISPLAY#:}}; [ -S /tmp/.X11-unix/X$n ] || exit 3; '
                           + ("sleep 120" if "killed" in ending else "exit 0"))
                runner = subprocess.Popen([ISOLATED, "sh", "-c", command], stdout=subprocess.DEVNULL,
                                          stderr=subprocess.PIPE)
                try:
                    self.assertTrue(wait_until(lambda: os.path.exists(noted) or runner.poll() is not None, 60),
                                    "the command never ran")
                    if "killed" in ending:
                        # As ctest ends a test at its time-out.
                        runner.send_signal(signal.SIGKILL)
                    code = runner.wait(60)
                finally:
                    if runner.poll() is None:
                        runner.kill()
                        runner.wait()
                    stderr = runner.stderr.read().decode(errors="replace")
                    runner.stderr.close()
                self.assertTrue(os.path.exists(noted), f"the command never ran: {stderr}")
                if "killed" not in ending:
                    self.assertEqual(code, 0, stderr)
                with open(noted) as f:
                    display = f.read().strip()
                self.assertTrue(wait_until(lambda: not display_server_runs(display), 20),
                                "the display server outlived its namespace")
                self.assertEqual(leftovers(display), [])


if __name__ == "__main__":
    unittest.main()
