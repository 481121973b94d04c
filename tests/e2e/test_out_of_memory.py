"""Memory that runs out ends the program the runtime's way: its error box,
then status 255, and the exit routine never runs. The probe build makes the
allocation at a chosen milestone fail."""
import time
import unittest

import harness as h

ERROR_BOX = "青砖夜航修改器 - 错误"


class OutOfMemoryTest(unittest.TestCase):
    def run_failing_after(self, milestone):
        with h.Site(h.UPDATE_HOST, h.default_routes()):
            program = h.Program(h.PROBE, env={"QZ_PROBE_FAIL_ALLOCATION": milestone})
            self.addCleanup(program.cleanup)
            program.start()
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

if __name__ == "__main__":
    unittest.main()
