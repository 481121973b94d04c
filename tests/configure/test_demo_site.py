"""The demo site on a machine without the Haxe compiler: building everything
does not build the site (the program and its package never need it), and the
site built on request has a game page that says its game was not built
instead of embedding a movie that is not there."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# Where a Debian system keeps its programs: hidden from the site's search for
# the compiler, as if it were not installed.
PROGRAM_FOLDERS = "/usr/local/bin;/usr/bin;/bin"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **kwargs)


class WithoutHaxeTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qz-site-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        with open(os.path.join(self.folder, "CMakeLists.txt"), "w") as f:
            f.write(f"cmake_minimum_required(VERSION 3.25)\nproject(site_only NONE)\n"
                    f'add_subdirectory("{ROOT}/site" site-work)\n')
        self.build = os.path.join(self.folder, "build")
        result = run(["cmake", "-S", self.folder, "-B", self.build, "-G", "Ninja",
                      f"-DCMAKE_MAKE_PROGRAM={shutil.which('ninja')}", f"-DCMAKE_IGNORE_PATH={PROGRAM_FOLDERS}"])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("haxe not found", result.stderr)

    def test_building_everything_leaves_the_site_out(self):
        result = run(["cmake", "--build", self.build])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.build, "site")), os.listdir(self.build))

    def test_the_game_page_says_its_game_was_not_built(self):
        result = run(["cmake", "--build", self.build, "--target", "qz_site"])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        flash = os.path.join(self.build, "site", "flash")
        with open(os.path.join(flash, "100897.htm"), encoding="utf-8") as f:
            page = f.read()
        self.assertNotIn("bricks.swf", page)
        self.assertIn("演示游戏没有编译", page)
        self.assertFalse(os.path.exists(os.path.join(flash, "bricks.swf")))
        # The rest of the site is there as it is in the sources.
        for served in ("yz/zxb.txt", "yz/0113.txt", "download.htm"):
            self.assertTrue(os.path.isfile(os.path.join(self.build, "site", served)), served)


if __name__ == "__main__":
    unittest.main()
