"""The skin kit beside the program, seen from outside: written once into a
fresh directory and hidden, never touched again, and a kit that cannot be
loaded ends the program with the runtime's error box before any request."""
import os
import stat
import time
import unittest

import a11y
import harness as h

KIT = os.environ["QZ_KIT"]
KIT_NAME = "SkinH_EL.dll"
ERROR_CAPTION = "青砖夜航修改器 - 错误"
CANNOT_LOAD_KIT = "无法加载库“SkinH_EL.dll”。\n"


def title_bar_is_night_blue(window):
    x, y, width, _ = h.window_geometry(window)
    strip = h.Screenshot().region(x + 200, y + 4, width - 400, 20)
    red, green, blue = (sum(p[i] for p in strip) / len(strip) for i in range(3))
    return blue > red + 15 and max(red, green, blue) < 110


class SkinDeploymentTest(unittest.TestCase):
    def setUp(self):
        self.site = h.Site(h.UPDATE_HOST, h.default_routes()).__enter__()
        self.addCleanup(self.site.__exit__)
        self.program = h.Program(h.PROBE)
        self.addCleanup(self.program.cleanup)
        self.kit = os.path.join(self.program.dir, KIT_NAME)

    def run_until_window(self, program=None):
        program = program or self.program
        program.start()
        window = h.find_window(process=program.process)
        self.assertIsNotNone(window, program.stderr())
        return window

    def test_fresh_directory_gets_the_kit_hidden_and_the_window_its_skin(self):
        window = self.run_until_window()
        with open(self.kit, "rb") as written, open(KIT, "rb") as built:
            self.assertEqual(written.read(), built.read())
        with open(os.path.join(self.program.dir, ".hidden")) as f:
            self.assertIn(KIT_NAME, f.read().splitlines())
        self.assertTrue(os.stat(self.kit).st_mode & stat.S_IWUSR, "the kit file must stay writable")
        self.assertEqual([n for n in os.listdir(self.program.dir) if n.startswith(".") and n != ".hidden"], [],
                         "a temporary file was left behind")
        self.assertTrue(h.wait_until(lambda: title_bar_is_night_blue(window), 5), "skin 4 is not on the title bar")

    def test_second_start_leaves_the_file_alone_even_read_only(self):
        self.run_until_window()
        self.program.kill()
        os.chmod(self.kit, 0o444)
        os.utime(self.kit, (1_000_000_000, 1_000_000_000))
        before = os.stat(self.kit)
        with open(self.kit, "rb") as f:
            content = f.read()
        again = h.Program(h.PROBE, workdir=self.program.dir, home=self.program.home)
        self.addCleanup(again.cleanup)
        self.run_until_window(again)
        after = os.stat(self.kit)
        self.assertEqual((after.st_mtime, after.st_mode, after.st_ino), (before.st_mtime, before.st_mode, before.st_ino))
        with open(self.kit, "rb") as f:
            self.assertEqual(f.read(), content)

    def expect_fatal_end(self, text):
        """The runtime's error box, read from the accessibility tree, says
        `text`; Enter closes it and the program ends with status 255 without
        its exit routine and before any request."""
        self.program.start()
        tree = self.program.accessible_tree(lambda t: bool(a11y.dialogs(t)))
        self.assertTrue(tree and a11y.dialogs(tree), "no error box:\n" + self.program.stderr())
        self.assertEqual(a11y.reading(a11y.dialogs(tree)[0]),
                         {"caption": ERROR_CAPTION, "title bar": [ERROR_CAPTION], "texts": [text], "buttons": ["确定"]},
                         tree.dump())
        self.assertIsNone(h.find_window(timeout=0.1), "the main window was shown")
        h.xdotool("key", "Return")
        self.assertEqual(self.program.wait(10), 255)
        names = [name for name, _ in self.program.milestones()]
        self.assertIn("fatal", names)
        self.assertEqual(h.shutdown_marks(self.program), h.SHUTDOWN_WITHOUT_EXIT_ROUTINE)
        self.assertEqual(h.update_requests(self.site.paths()), [], "an update request was made")

    def test_an_empty_file_in_its_place_is_fatal(self):
        open(self.kit, "wb").close()
        self.expect_fatal_end(CANNOT_LOAD_KIT + f"{self.kit}: file too short")
        self.assertEqual(os.path.getsize(self.kit), 0, "the empty file was rewritten")

    def test_a_directory_in_its_place_is_fatal(self):
        os.mkdir(self.kit)
        self.expect_fatal_end(CANNOT_LOAD_KIT + f"{self.kit}: cannot read file data: Is a directory")
        self.assertTrue(os.path.isdir(self.kit))

    def test_a_read_only_install_folder_without_the_kit_is_fatal_and_leaves_nothing(self):
        self.program = h.Program(h.PROBE, read_only=True, with_kit=False)
        self.addCleanup(self.program.cleanup)
        self.expect_fatal_end(CANNOT_LOAD_KIT + f"{KIT_NAME}: cannot open shared object file: No such file or directory")
        self.assertEqual(sorted(os.listdir(self.program.dir)), [os.path.basename(self.program.path)])

    def test_a_read_only_install_folder_with_the_kit_in_place_shows_the_skinned_window(self):
        self.program = h.Program(h.PROBE, read_only=True)
        self.addCleanup(self.program.cleanup)
        before = sorted(os.listdir(self.program.dir))
        window = self.run_until_window()
        self.assertTrue(h.wait_until(lambda: title_bar_is_night_blue(window), 5), "skin 4 is not on the title bar")
        self.assertEqual(sorted(os.listdir(self.program.dir)), before, "the program wrote in its install folder")

if __name__ == "__main__":
    unittest.main()
