"""The installer's reading of a string the system hands it (the player's
programs folder) stops at the string's end: a string that ends where
readable memory ends is read whole, and nothing after it is touched."""
import os
import unittest

import release as r

PACKAGING = os.path.join(r.HERE, "..", "..", "..", "packaging", "windows")


class ReadToItsEndTest(unittest.TestCase):
    needs = "wine"

    def test_a_string_ending_at_unreadable_memory_is_read_whole(self):
        machine = r.WinMachine()
        self.addCleanup(machine.cleanup)
        folder = os.path.join(machine.root, "probe")
        os.makedirs(folder)
        probe = os.path.join(folder, "probe.exe")
        r.make_nsis_program("wide_string_probe.nsi", probe, INCLUDE=os.path.realpath(PACKAGING))
        r.win_env.give_to_player(folder)
        machine.session.wine("wine", probe, timeout=120, check=False)
        self.assertEqual(machine.session.last_code, 0, "the probe faulted")
        self.assertEqual(r.read_bytes(os.path.join(folder, "read.txt")).decode("utf-16-le"), "青砖 ok")


if __name__ == "__main__":
    unittest.main()
