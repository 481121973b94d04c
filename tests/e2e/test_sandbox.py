"""Web pages run shut away from the player's files: the page's process lives
in namespaces of its own and sees nothing of the home folder. Where
bubblewrap is missing or refuses any step of the sandbox the web engine asks
for, the program still runs, unsandboxed, and says so in one line; a
bubblewrap that is only slow leaves the sandbox on. Stand-ins for bubblewrap
are bound over it in a mount namespace of the test's own."""
import os
import shutil
import tempfile
import unittest

import a11y
import harness as h

NOTICE = "无法为网页建立沙箱"
BUBBLEWRAP = "/usr/bin/bwrap"
PAGE_COLOUR = (0x20, 0x30, 0x40)


def session_bus_in_scratch(program):
    """A session bus runner for `program` whose socket lives in the program's
    own scratch folder (the system's session setup puts it in /tmp, where a
    killed bus would leave it)."""
    config = os.path.join(program.scratch, "session-bus.conf")
    with open(config, "w") as f:
        f.write(a11y.bus_config("session", "unix:dir=" + program.scratch))
    return ["dbus-run-session", f"--config-file={config}", "--"]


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
        self.assertTrue(h.wait_until(lambda: found.extend(self.program.web_processes()) or found, 10),
                        "no web process:\n" + self.program.stderr())
        return found[0]


class SandboxTest(SandboxCase):
    def test_web_process_cannot_see_the_home_folder(self):
        window = self.start_program()
        self.assert_page_rendered(window)
        web = self.the_web_process()
        program = self.program.process.pid
        self.assertNotEqual(h.mount_namespace(web), h.mount_namespace(program))
        self.assertTrue(os.path.exists(f"/proc/{program}/root{self.secret}"))
        self.assertFalse(os.path.exists(f"/proc/{web}/root{self.secret}"),
                         "the page's process sees the player's files")
        self.assertFalse(os.path.exists(f"/proc/{web}/root{self.program.dir}"),
                         "the page's process sees the program's folder")
        self.assertNotIn(NOTICE, self.program.stderr())


def stand_in_bubblewrap(folder, script):
    """A stand-in for bubblewrap in `folder`: `script` (shell), which may
    hand over to the real one, copied there as $REAL. $ASKED holds every
    argument asked for, those the engine passes in a file (--args FD)
    included."""
    os.chmod(folder, 0o755)  # the player runs what is in it
    real = os.path.join(folder, "bwrap.real")
    shutil.copy2(BUBBLEWRAP, real)
    path = os.path.join(folder, "bwrap")
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\nREAL={real}\nASKED=\" $* \"\n"
                '[ "$1" = --args ] && ASKED="$ASKED$(tr \'\\0\' \' \' < /proc/self/fd/$2) "\n' + script)
    os.chmod(path, 0o755)
    return path


def refusing(step, message):
    """A bubblewrap that makes every sandbox but one that asks for `step`."""
    return (f'case "$ASKED" in *" {step} "*) echo "bwrap: {message}" >&2; exit 1;; esac\n'
            'exec "$REAL" "$@"\n')


class StandInCase(SandboxCase):
    def start_with_bubblewrap(self, stand_in, hidden=BUBBLEWRAP, session_bus=False):
        """Starts the program with `stand_in` bound over `hidden`, in a mount
        namespace of the test's own."""
        # With a session bus the engine also starts its filtering bus proxy
        # for the page's process: the one case where the proxy matters.
        bus = session_bus_in_scratch if session_bus else ()
        hide = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                f'mount --bind "$0" {hidden} && exec "$@"', stand_in]
        return self.start_program(hide, bus)

    def stand_in(self, script):
        folder = tempfile.mkdtemp(prefix="qz-e2e-bwrap-")
        self.addCleanup(shutil.rmtree, folder, True)
        return stand_in_bubblewrap(folder, script)


class WithoutSandboxTest(StandInCase):
    """bubblewrap (or its bus proxy) hidden from the program, or refusing,
    in each way a machine can lack the sandbox: the page runs unsandboxed and
    the program says why in one line."""

    def run_without_sandbox(self, stand_in, reason, hidden=BUBBLEWRAP, session_bus=False):
        window = self.start_with_bubblewrap(stand_in, hidden, session_bus)
        self.assert_page_rendered(window)
        self.assertIsNone(self.program.process.poll(), "the program ended")
        web = self.the_web_process()
        self.assertEqual(h.mount_namespace(web), h.mount_namespace(self.program.process.pid))
        lines = [line for line in self.program.stderr().splitlines() if NOTICE in line]
        self.assertEqual(len(lines), 1, self.program.stderr())
        self.assertIn(reason, lines[0])

    def test_bubblewrap_missing(self):
        self.run_without_sandbox("/dev/null", "/usr/bin/bwrap")  # a file, but no program

    def test_bus_proxy_missing_with_a_session_bus(self):
        self.run_without_sandbox("/dev/null", "/usr/bin/xdg-dbus-proxy", "/usr/bin/xdg-dbus-proxy", True)

    def test_bubblewrap_cannot_make_the_sandbox(self):
        # (what the machine refuses, what bubblewrap says): the namespaces
        # every sandbox needs, and each step of the engine's own launch
        # beyond them.
        for step, message in [("--unshare-pid", "No permissions to create new namespace"),
                              ("--unshare-ipc", "Creating new namespace failed: Operation not permitted"),
                              ("--seccomp", "prctl(PR_SET_SECCOMP): Invalid argument")]:
            with self.subTest(step):
                try:
                    self.run_without_sandbox(self.stand_in(refusing(step, message)), message)
                finally:
                    self.doCleanups()  # the program, its site and the stand-in, before the next


class SlowBubblewrapTest(StandInCase):
    """A bubblewrap slower than the program waits for its trial is no
    bubblewrap that refuses: the page still runs sandboxed, and nothing is
    said."""

    def test_sandbox_stays_on(self):
        # Only the trial (it runs /bin/true) is slow; the engine's own launch is not.
        slow = self.stand_in('case "$ASKED" in *" /bin/true "*) sleep 5;; esac\nexec "$REAL" "$@"\n')
        window = self.start_with_bubblewrap(slow)
        self.assert_page_rendered(window)
        web = self.the_web_process()
        self.assertNotEqual(h.mount_namespace(web), h.mount_namespace(self.program.process.pid),
                            "the page's process is not sandboxed")
        self.assertNotIn(NOTICE, self.program.stderr())


if __name__ == "__main__":
    unittest.main()
