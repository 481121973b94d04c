"""The main window seen from outside: when it appears, where, what it shows,
how its controls behave, and every road by which it closes."""
import os
import time
import unittest

import harness as h


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.site = h.Site(h.UPDATE_HOST, h.default_routes()).__enter__()
        self.program = h.Program(h.PROBE)
        self.addCleanup(self.program.cleanup)
        self.addCleanup(self.site.__exit__)

    def start(self):
        self.program.start()
        window = h.find_window(process=self.program.process)
        self.assertIsNotNone(window, "the main window never appeared:\n" + self.program.stderr())
        return window

    def client_origin(self, window):
        """The client area's top-left corner on screen: the window's left
        frame edge plus one, and just under the title bar, found as the first
        row under it where the page's colour begins."""
        x, y, _, _ = h.window_geometry(window)
        found = []

        def page_row():
            shot = h.Screenshot()
            found[:] = [row for row in range(y + 10, y + 80) if shot.pixel(x + 500, row) == (0x20, 0x30, 0x40)][:1]
            return bool(found)

        self.assertTrue(h.wait_until(page_row, 15), "the page never showed in the client area")
        return x + 1, found[0]

    def test_shown_after_the_creation_handler_returned(self):
        window = self.start()
        seen = time.monotonic()
        marks = dict(self.program.milestones())
        self.assertLess(marks["created"], marks["handler-returned"])
        self.assertLess(marks["handler-returned"], marks["shown"])
        self.assertLess(marks["handler-returned"], seen)
        self.assertIsNotNone(window)

    def test_outer_geometry_and_centred_position(self):
        window = self.start()
        width, height = (int(v) for v in os.environ.get("QZ_SCREEN", "1280x800x24").split("x")[:2])
        expected = (int((width - 1046) / 2), int((height - 700) / 2), 1046, 700)
        self.assertTrue(h.wait_until(lambda: h.window_geometry(window) == expected, 5),
                        f"{h.window_geometry(window)} != {expected}")

    def test_label_text_is_red_on_the_bottom_row(self):
        window = self.start()
        left, top = self.client_origin(window)
        shot = h.Screenshot()
        label = shot.region(left + 736, top + 640, 264, 24)
        elsewhere = shot.region(left + 8, top + 600, 500, 24)
        self.assertGreater(sum(map(h.is_red, label)), 60)
        self.assertEqual(sum(map(h.is_red, elsewhere)), 0)

    def test_check_box_toggles_and_button_does_nothing(self):
        window = self.start()
        left, top = self.client_origin(window)
        check_box, button = (left + 250, top + 652), (left + 30, top + 652)

        def click(point):
            h.xdotool("mousemove", *point, "click", 1)
            time.sleep(0.2)

        def box():
            # Seen with the focus on the button and the pointer away, so only
            # the mark can differ between two looks.
            click(button)
            h.xdotool("mousemove", 5, 5)
            time.sleep(0.3)
            return h.Screenshot().region(left + 240, top + 644, 18, 16)

        unchecked = box()
        click(check_box)
        checked = box()
        self.assertNotEqual(checked, unchecked, "the check box did not toggle")
        self.assertEqual(box(), checked, "pressing a button changed the check box")
        self.assertIsNone(self.program.process.poll())
        click(check_box)
        self.assertEqual(box(), unchecked, "a second click did not clear the mark")

    def test_current_directory_is_the_executables(self):
        self.start()
        cwd = os.readlink(f"/proc/{self.program.process.pid}/cwd")
        self.assertEqual(cwd, self.program.dir)
        self.assertNotEqual(cwd, self.program.root)


class CloseTest(unittest.TestCase):
    """Every road to the end leads to exit code 0 with the exit routine run once."""

    def close_with(self, action):
        with h.Site(h.UPDATE_HOST, h.default_routes()):
            program = h.Program(h.PROBE)
            self.addCleanup(program.cleanup)
            program.start()
            window = h.find_window(process=program.process)
            self.assertIsNotNone(window, program.stderr())
            x, y, width, _ = h.window_geometry(window)
            time.sleep(0.3)
            action(x, y, width)
            code = program.wait(10)
            names = [name for name, _ in program.milestones()]
            self.assertEqual(code, 0)
            self.assertEqual(names.count("exit-routine"), 1)
            self.assertLess(names.index("exit-routine"), names.index("libraries-unloaded"))

    def test_escape_with_a_button_focused(self):
        def action(x, y, width):
            h.xdotool("mousemove", x + 40, y + 690, "click", 1)  # focus a button
            time.sleep(0.2)
            h.xdotool("key", "Escape")
        self.close_with(action)

    def test_alt_f4(self):
        self.close_with(lambda x, y, width: h.xdotool("key", "alt+F4"))

    def test_close_button(self):
        self.close_with(lambda x, y, width: h.xdotool("mousemove", x + width - 16, y + 15, "click", 1))

    def test_window_menu_close(self):
        def action(x, y, width):
            h.xdotool("mousemove", x + 14, y + 15, "click", 1)
            time.sleep(0.5)
            h.xdotool("key", "c")
        self.close_with(action)


class CookieTest(unittest.TestCase):
    def test_cookie_set_by_the_game_page_comes_back_after_a_restart(self):
        routes = h.default_routes()
        routes["/flash/100897.htm"] = h.Response(h.GAME_PAGE, headers={
            "Content-Type": "text/html", "Set-Cookie": "player=42; Max-Age=86400; Path=/"})
        first = h.Program(h.PROBE)
        self.addCleanup(first.cleanup)
        with h.Site(h.UPDATE_HOST, routes) as site:
            first.start()
            self.assertIsNotNone(h.find_window(process=first.process))
            self.assertTrue(h.wait_until(lambda: "/flash/100897.htm" in site.paths(), 10))
            time.sleep(1.0)
            h.xdotool("key", "alt+F4")
            self.assertEqual(first.wait(10), 0)
        second = h.Program(h.PROBE, workdir=first.dir, home=first.home)
        with h.Site(h.UPDATE_HOST, h.default_routes()) as site:
            second.start()
            self.assertIsNotNone(h.find_window(process=second.process))
            self.assertTrue(h.wait_until(lambda: "/flash/100897.htm" in site.paths(), 10))
            request = [headers for path, headers, _ in site.requests if path == "/flash/100897.htm"][0]
            self.assertIn("player=42", request.get("Cookie", ""))
            second.kill()


if __name__ == "__main__":
    unittest.main()
