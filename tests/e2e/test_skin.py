"""The skin kit beside the program, seen from outside: written once into a
fresh directory and hidden, never touched again, and a kit that cannot be
loaded ends the program with the runtime's error box before any request."""
import os
import stat
import subprocess
import time
import unittest

import harness as h

KIT = os.environ["QZ_KIT"]
KIT_NAME = "SkinH_EL.dll"


def start(program, prefix=()):
    """Starts `program`, optionally behind a command prefix that ends by
    exec-ing it (so the process id stays the program's)."""
    program.started = time.monotonic()
    program._stderr = open(program.stderr_path, "wb")
    program.process = subprocess.Popen([*prefix, program.path], cwd=program.root, env=program.env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=program._stderr)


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

    def expect_fatal_end(self, prefix=()):
        start(self.program, prefix)
        box = []

        def error_box():
            box[:] = h.xdotool("search", "--onlyvisible", "--pid", self.program.process.pid, check=False).split()
            return bool(box) or self.program.process.poll() is not None
        self.assertTrue(h.wait_until(error_box, 20) and box, "no error box:\n" + self.program.stderr())
        self.assertIsNone(h.find_window(timeout=0.1), "the main window was shown")
        time.sleep(0.3)
        h.xdotool("key", "Return")
        self.assertEqual(self.program.wait(10), 255)
        names = [name for name, _ in self.program.milestones()]
        self.assertIn("fatal", names)
        self.assertNotIn("exit-routine", names)
        self.assertEqual([p for p in self.site.paths() if p.startswith("/yz/")], [], "an update request was made")

    def test_an_empty_file_in_its_place_is_fatal(self):
        open(self.kit, "wb").close()
        self.expect_fatal_end()
        self.assertEqual(os.path.getsize(self.kit), 0, "the empty file was rewritten")

    def test_a_directory_in_its_place_is_fatal(self):
        os.mkdir(self.kit)
        self.expect_fatal_end()
        self.assertTrue(os.path.isdir(self.kit))

    def test_a_read_only_directory_is_fatal_and_leaves_nothing(self):
        # Root writes through permission bits; a read-only bind mount, in a
        # mount namespace of the program's own, holds even for root.
        d = self.program.dir
        self.expect_fatal_end(["unshare", "--mount", "sh", "-c",
                               f'mount --bind "{d}" "{d}" && mount -o remount,bind,ro "{d}" && exec "$0"'])
        self.assertEqual(sorted(os.listdir(d)), [os.path.basename(self.program.path)])


if __name__ == "__main__":
    unittest.main()
