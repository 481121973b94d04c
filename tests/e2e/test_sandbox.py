"""Web pages run shut away from the player's files: the page's process lives
in namespaces of its own and sees nothing of the home folder. Where
bubblewrap is missing or cannot make the sandbox, the program still runs,
unsandboxed, and says so in one line."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import a11y
import harness as h

NOTICE = "无法为网页建立沙箱"
PAGE_COLOUR = (0x20, 0x30, 0x40)


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except OSError:
                pass
    return found


def descendants(pid):
    found, todo = [], children(pid)
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children(p))
    return found


def web_processes(pid):
    """The page processes started by the program `pid`, however deep."""
    found = []
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/comm") as f:
                if f.read().strip().startswith("WebKitWebProc"):
                    found.append(p)
        except OSError:
            pass
    return found


def kill_below(pid):
    """Ends every process below `pid` (a bus and what it started), so none
    outlives the test when `pid` itself is killed."""
    for p in descendants(pid):
        try:
            os.kill(p, 9)
        except OSError:
            pass


def session_bus_in_scratch(program):
    """A session bus runner for `program` whose socket lives in the program's
    own scratch folder (the system's session setup puts it in /tmp, where a
    killed bus would leave it)."""
    config = os.path.join(program.scratch, "session-bus.conf")
    with open(config, "w") as f:
        f.write(a11y.bus_config("session", "unix:dir=" + program.scratch))
    return ["dbus-run-session", f"--config-file={config}", "--"]


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


class SandboxCase(unittest.TestCase):
    def start_program(self, root_prefix=(), prefix=()):
        """Starts the program with a file in the player's home folder; the
        site and the program are cleaned up with the test."""
        site = h.Site(h.UPDATE_HOST, h.default_routes()).__enter__()
        self.addCleanup(site.__exit__)
        self.program = h.Program(h.PROBE)
        self.addCleanup(self.program.cleanup)
        self.secret = os.path.join(self.program.home, "secret-of-the-player.txt")
        with open(self.secret, "w") as f:
            f.write("not for web pages")
        if callable(prefix):
            prefix = prefix(self.program)
        self.program.start(prefix, root_prefix)  # as the harness starts every program, as a player would
        self.addCleanup(kill_below, self.program.process.pid)
        window = h.find_window(process=self.program.process)
        self.assertIsNotNone(window, "no window:\n" + self.program.stderr())
        return window

    def assert_page_rendered(self, window):
        x, y, _, _ = h.window_geometry(window)

        def page_on_screen():
            shot = h.Screenshot()
            return any(shot.pixel(x + 500, row) == PAGE_COLOUR for row in range(y + 30, y + 300, 10))
        self.assertTrue(h.wait_until(page_on_screen, 15), "the page never showed:\n" + self.program.stderr())

    def the_web_process(self):
        found = []
        self.assertTrue(h.wait_until(lambda: found.extend(web_processes(self.program.process.pid)) or found, 10),
                        "no web process")
        return found[0]


class SandboxTest(SandboxCase):
    def test_web_process_cannot_see_the_home_folder(self):
        window = self.start_program()
        self.assert_page_rendered(window)
        web = self.the_web_process()
        program = self.program.process.pid
        self.assertNotEqual(mount_namespace(web), mount_namespace(program))
        self.assertTrue(os.path.exists(f"/proc/{program}/root{self.secret}"))
        self.assertFalse(os.path.exists(f"/proc/{web}/root{self.secret}"),
                         "the page's process sees the player's files")
        self.assertFalse(os.path.exists(f"/proc/{web}/root{self.program.dir}"),
                         "the page's process sees the program's folder")
        self.assertNotIn(NOTICE, self.program.stderr())


class LocalStorageTest(unittest.TestCase):
    """What a page keeps in local storage (a Flash game's saves) is there
    again at the next start, with the page's process sandboxed."""

    PAGE = (b"<!DOCTYPE html><body style='margin:0;background:#203040'><script>"
            b"const seen = localStorage.getItem('save');"
            b"localStorage.setItem('save', 'level-7');"
            b"new Image().src = '/report?seen=' + seen;</script></body>")

    def run_once(self, workdir=None, home=None):
        routes = h.default_routes()
        routes["/flash/100897.htm"] = h.Response(self.PAGE, headers={"Content-Type": "text/html"})
        program = h.Program(h.PROBE, workdir=workdir, home=home)
        self.addCleanup(program.cleanup)
        with h.Site(h.UPDATE_HOST, routes) as site:
            program.start()
            self.assertIsNotNone(h.find_window(process=program.process), program.stderr())
            self.assertTrue(h.wait_until(lambda: any(p.startswith("/report") for p in site.paths()), 15))
            self.assertTrue(web_processes(program.process.pid))
            self.assertNotEqual(mount_namespace(web_processes(program.process.pid)[0]),
                                mount_namespace(program.process.pid))
            time.sleep(1.0)  # local storage is written back shortly after the change
            h.xdotool("key", "alt+F4")
            self.assertEqual(program.wait(10), 0)
            return program, [p for p in site.paths() if p.startswith("/report")][0]

    def test_saved_value_comes_back_after_a_restart(self):
        first, report = self.run_once()
        self.assertEqual(report, "/report?seen=null")
        _, report = self.run_once(workdir=first.dir, home=first.home)
        self.assertEqual(report, "/report?seen=level-7")


class WithoutSandboxTest(SandboxCase):
    """bubblewrap (or its bus proxy) hidden from the program by a file bound
    over it, in a mount namespace of the test's own, in each way a machine
    can lack it."""

    REFUSING = "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n"

    def run_without_bubblewrap(self, stand_in, reason, hidden="/usr/bin/bwrap", session_bus=False):
        # With a session bus the engine also starts its filtering bus proxy
        # for the page's process: the one case where the proxy matters.
        bus = session_bus_in_scratch if session_bus else ()
        hide = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                f'mount --bind "$0" {hidden} && exec "$@"', stand_in]
        window = self.start_program(hide, bus)
        self.assert_page_rendered(window)
        self.assertIsNone(self.program.process.poll(), "the program ended")
        web = self.the_web_process()
        self.assertEqual(mount_namespace(web), mount_namespace(self.program.process.pid))
        lines = [line for line in self.program.stderr().splitlines() if NOTICE in line]
        self.assertEqual(len(lines), 1, self.program.stderr())
        self.assertIn(reason, lines[0])

    def test_bubblewrap_missing(self):
        self.run_without_bubblewrap("/dev/null", "/usr/bin/bwrap")  # a file, but no program

    def test_bus_proxy_missing_with_a_session_bus(self):
        self.run_without_bubblewrap("/dev/null", "/usr/bin/xdg-dbus-proxy", "/usr/bin/xdg-dbus-proxy", True)

    def test_bubblewrap_cannot_make_the_sandbox(self):
        folder = tempfile.mkdtemp(prefix="qz-e2e-bwrap-")
        self.addCleanup(shutil.rmtree, folder, True)
        refusing = os.path.join(folder, "bwrap")
        with open(refusing, "w") as f:
            f.write(self.REFUSING)
        os.chmod(refusing, 0o755)
        self.run_without_bubblewrap(refusing, "No permissions to create new namespace")


if __name__ == "__main__":
    unittest.main()
