"""The start-up update check seen from outside: the two requests, the notice,
the download page handed to the desktop, and the end."""
import os
import socket
import threading
import time
import unittest

import a11y
import harness as h

NOTICE_TEXT = "发现官网出新版本啦！点击确定下载最新版！"
NOTICE_TIMEOUT = 5.0
PAUSE = 0.5


class UpdateTest(unittest.TestCase):
    def setUp(self):
        self.program = h.Program(h.PROBE)
        self.addCleanup(self.program.cleanup)
        self.opened = os.path.join(self.program.scratch, "opened")
        # Records its argument exactly, and how many it got.
        self.program.stub("xdg-open", f'printf "%s" "$#" > "{self.opened}.count"\nprintf "%s" "$1" > "{self.opened}"\n')

    def notice(self):
        """The notice's window: visible, of our process, with an empty title."""
        def find():
            ids = h.xdotool("search", "--onlyvisible", "--pid", self.program.process.pid, check=False).split()
            found[:] = [w for w in ids if h.xdotool("getwindowname", w, check=False) == ""]
            return bool(found) or self.program.process.poll() is not None
        found = []
        h.wait_until(find, 20)
        return found[0] if found else None

    def assert_notice_reads_right(self):
        """The notice as a screen reader reads it: an empty caption, the
        message, and the one answer, OK (our title bar adds its close
        button)."""
        tree = self.program.accessible_tree(lambda t: bool(a11y.dialogs(t)), 5)
        self.assertIsNotNone(tree, "the program published no accessibility tree")
        dialogs = a11y.dialogs(tree)
        self.assertEqual(len(dialogs), 1, tree.dump())
        self.assertEqual(a11y.reading(dialogs[0]),
                         {"caption": "", "title bar": [""], "texts": [NOTICE_TEXT], "buttons": ["确定"]}, tree.dump())

    def opened_argument(self):
        if not os.path.exists(self.opened):
            return None
        with open(self.opened, "rb") as f:
            return f.read()

    def run_forced_update(self, routes, press_ok=False):
        with h.Site(h.UPDATE_HOST, routes) as site:
            self.program.start()
            window = self.notice()
            self.assertIsNotNone(window, "no notice appeared:\n" + self.program.stderr())
            appeared = time.monotonic()
            shot = h.Screenshot()
            x, y, width, height = h.window_geometry(window)
            dark = sum(1 for p in shot.region(x, y, width, height) if max(p) < 90)
            self.assertGreater(dark, 100, "the notice shows no text")
            self.assert_notice_reads_right()
            if press_ok:
                h.xdotool("key", "Return")
                appeared = time.monotonic()
            self.assertEqual(self.program.wait(20), 0)
            ended = time.monotonic()
            names = [name for name, _ in self.program.milestones()]
            self.assertNotIn("shown", names, "the main window was shown")
            self.assertEqual(h.shutdown_marks(self.program), h.SHUTDOWN_WITH_EXIT_ROUTINE)
            self.assertIsNone(h.find_window(timeout=0.2))
            if not press_ok:
                # The notice goes up as soon as the flag has arrived; seeing it
                # takes the test a moment more, so time from the flag's request.
                appeared = [t for path, _, t in site.requests if path == h.FLAG_PATH][0]
            return site, ended - appeared

    def test_flag_one_shows_the_window_and_no_notice(self):
        with h.Site(h.UPDATE_HOST, h.default_routes(b"1", b"")) as site:
            self.program.start()
            self.assertIsNotNone(h.find_window(process=self.program.process))
            self.assertEqual(site.paths()[:2], ["/yz/zxb.txt", h.FLAG_PATH])
            time.sleep(0.5)
            ids = h.xdotool("search", "--onlyvisible", "--pid", self.program.process.pid, check=False).split()
            self.assertEqual(len(ids), 1, "a second window (a notice?) is visible")
            self.assertIsNone(self.opened_argument())

    def test_flag_one_then_a_zero_byte_counts_as_one(self):
        with h.Site(h.UPDATE_HOST, h.default_routes(b"1\x00trailing")):
            self.program.start()
            self.assertIsNotNone(h.find_window(process=self.program.process))

    def test_other_flag_shows_the_notice_opens_the_page_and_ends_after_the_timeout(self):
        page = b"HTTP://downloads.example/qz?v=2\r\n"
        site, elapsed = self.run_forced_update(h.default_routes(b"1\r\n", page))
        self.assertEqual(site.paths()[:2], ["/yz/zxb.txt", h.FLAG_PATH])
        self.assertEqual(self.opened_argument(), page)
        with open(self.opened + ".count") as f:
            self.assertEqual(f.read(), "1")
        self.assertGreater(elapsed, NOTICE_TIMEOUT + PAUSE - 0.05)
        self.assertLess(elapsed, NOTICE_TIMEOUT + PAUSE + 3.0)

    def test_pressing_ok_at_once_ends_half_a_second_later(self):
        _, elapsed = self.run_forced_update(h.default_routes(b"0", b"http://downloads.example/"), press_ok=True)
        self.assertEqual(self.opened_argument(), b"http://downloads.example/")
        self.assertGreater(elapsed, PAUSE - 0.05)
        self.assertLess(elapsed, PAUSE + 2.0)

    def test_a_page_that_is_not_a_web_address_is_not_opened(self):
        for page in (b"file:///etc/passwd", b"/usr/bin/xterm", b"javascript:alert(1)"):
            with self.subTest(page=page):
                self.setUp()
                self.run_forced_update(h.default_routes(b"0", page), press_ok=True)
                self.assertIsNone(self.opened_argument())

    def test_no_server_both_requests_are_attempted_then_the_notice_and_the_end(self):
        # A listener that reads each request line and drops the connection
        # without an answer. The browser asks the same host for the game page,
        # so the paths tell the program's requests apart.
        host, _, port = h.UPDATE_HOST.partition(":")
        listener = socket.create_server((host, int(port or 80)))
        attempts = []

        def drop_all():
            while True:
                try:
                    connection, _ = listener.accept()
                except OSError:
                    return
                with connection:
                    connection.settimeout(5)
                    try:
                        line = connection.makefile("rb").readline().split()
                    except OSError:
                        continue
                    if len(line) > 1:
                        attempts.append(line[1].decode())

        threading.Thread(target=drop_all, daemon=True).start()
        def stop():  # shutdown wakes the accepting thread; close alone would not
            listener.shutdown(socket.SHUT_RDWR)
            listener.close()
        self.addCleanup(stop)
        self.program.start()
        window = self.notice()
        self.assertIsNotNone(window, self.program.stderr())
        h.xdotool("key", "Return")
        self.assertEqual(self.program.wait(20), 0)
        self.assertEqual(h.update_requests(attempts), ["/yz/zxb.txt", h.FLAG_PATH])
        self.assertIsNone(self.opened_argument())


class RetiringOneReleaseTest(unittest.TestCase):
    """Two releases built with flag paths of their own, on one update site:
    the maker retires the older by changing only its file."""

    NEXT_FLAG_PATH = os.environ.get("QZ_NEXT_RELEASE_FLAG_PATH", "/yz/2.0.0.txt")
    NEXT_PROBE = os.environ.get("QZ_PROBE_NEXT_RELEASE", "")

    def setUp(self):
        # The build always makes the second release: its absence is a fault.
        self.assertTrue(self.NEXT_PROBE, "no program built with another flag path (QZ_PROBE_NEXT_RELEASE)")
        self.assertNotEqual(self.NEXT_FLAG_PATH, h.FLAG_PATH)

    def site_with_older_retired(self):
        routes = h.default_routes(b"0", b"http://downloads.example/")
        routes[self.NEXT_FLAG_PATH] = h.Response(b"1")
        return h.Site(h.UPDATE_HOST, routes)

    def start(self, probe):
        program = h.Program(probe)
        self.addCleanup(program.cleanup)
        program.stub("xdg-open", "true\n")
        program.start()
        return program

    def test_the_next_release_asks_its_own_path_and_keeps_running(self):
        with self.site_with_older_retired() as site:
            program = self.start(self.NEXT_PROBE)
            self.assertIsNotNone(h.find_window(process=program.process), program.stderr())
            self.assertEqual(h.update_requests(site.paths()), ["/yz/zxb.txt", self.NEXT_FLAG_PATH])
            self.assertIsNone(program.process.poll(), "the next release ended")

    def test_the_retired_release_ends_on_the_same_site(self):
        with self.site_with_older_retired() as site:
            program = self.start(h.PROBE)
            self.assertEqual(program.wait(20), 0)
            names = [name for name, _ in program.milestones()]
            self.assertNotIn("shown", names, "the retired release showed its window")
            self.assertEqual(h.update_requests(site.paths()), ["/yz/zxb.txt", h.FLAG_PATH])


if __name__ == "__main__":
    unittest.main()
