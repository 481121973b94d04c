"""Memory that runs out ends the program the runtime's way: its error box,
then status 255, and the exit routine never runs; on the way to the window,
and inside a handler the toolkit calls while it dispatches a click. The probe
build makes the allocation at a chosen milestone fail."""
import time
import unittest

import harness as h

ERROR_BOX = "青砖夜航修改器 - 错误"


class OutOfMemoryTest(unittest.TestCase):
    def run_failing_after(self, milestone, action=None):
        """Runs the probe failing at `milestone`; `action(window)` is done to
        the main window first, when given."""
        with h.Site(h.UPDATE_HOST, h.default_routes()):
            program = h.Program(h.PROBE, env={"QZ_PROBE_FAIL_ALLOCATION": milestone})
            self.addCleanup(program.cleanup)
            program.start()
            if action is not None:
                window = h.find_window(process=program.process)
                self.assertIsNotNone(window, program.stderr())
                time.sleep(0.3)
                action(window)
            box = h.find_window(name=ERROR_BOX, process=program.process)
            self.assertIsNotNone(box, "no error box:\n" + program.stderr())
            time.sleep(0.3)
            h.xdotool("windowfocus", "--sync", box)  # the main window may hold the focus
            h.xdotool("key", "Return")
            self.assertEqual(program.wait(10), 255, program.stderr())
            names = [name for name, _ in program.milestones()]
            self.assertIn("fatal", names)
            self.assertNotIn("exit-routine", names)
            self.assertIn("内存不足", program.stderr())
            return names

    def test_on_the_way_to_the_window(self):
        # (milestone, the milestone it must never reach): while the web view
        # is built, and as the creation event is raised.
        for milestone, never in [("sandbox-answered", "created"), ("created", "handler-returned")]:
            with self.subTest(milestone):
                names = self.run_failing_after(milestone)
                self.assertNotIn(never, names)
                self.assertIsNone(h.find_window(timeout=0.1), "the main window was shown")

    def test_inside_the_click_handler_of_the_close_button(self):
        def click_close(window):
            x, y, width, _ = h.window_geometry(window)
            h.xdotool("mousemove", x + width - 16, y + 15, "click", 1)
        names = self.run_failing_after("close-clicked", click_close)
        self.assertIn("close-clicked", names)
        self.assertLess(names.index("close-clicked"), names.index("fatal"))


if __name__ == "__main__":
    unittest.main()
