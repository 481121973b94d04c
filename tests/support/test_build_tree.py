"""build_tree.build_would_remake on a small ninja tree laid out as CMake lays
out ours: a manifest that is made again from a CMakeLists.txt and from a
glob check that is always out of date, and a program made from one source."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from build_tree import build_would_remake

MANIFEST = """rule copy
  command = cp $in $out
rule verify_globs
  command = true
  restat = 1
rule rerun_cmake
  command = touch build.ninja
  generator = 1
build globs_force: phony
build globs_checked: verify_globs | globs_force
build build.ninja: rerun_cmake globs_checked | ../source/CMakeLists.txt
build app/program: copy ../source/main.c
"""


class BuildWouldRemakeTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qz-build-tree-")
        self.addCleanup(shutil.rmtree, self.root, True)
        source, self.tree = os.path.join(self.root, "source"), os.path.join(self.root, "build")
        os.makedirs(source)
        os.makedirs(os.path.join(self.tree, "app"))
        for name in ("CMakeLists.txt", "main.c", "FORMAT.md"):
            with open(os.path.join(source, name), "w") as f:
                f.write(name + "\n")
        with open(os.path.join(self.tree, "build.ninja"), "w") as f:
            f.write(MANIFEST)
        subprocess.run(["ninja", "-C", self.tree, "app/program"], capture_output=True, check=True)
        self.program = os.path.join(self.tree, "app", "program")

    def later(self, *path):
        """Makes the file newer than anything built."""
        moment = time.time() + 60
        os.utime(os.path.join(self.root, *path), (moment, moment))

    def test_what_makes_the_program_stale(self):
        # (what changed, whether the build would make the program again)
        table = [
            ("nothing", None, False),
            ("a note no rule reads", ("source", "FORMAT.md"), False),
            ("a CMakeLists.txt", ("source", "CMakeLists.txt"), False),
            ("the program's source", ("source", "main.c"), True),
        ]
        for what, path, stale in table:
            with self.subTest(changed=what):
                if path:
                    self.later(*path)
                reason = build_would_remake(self.program)
                if stale:
                    self.assertIn("would make it again", reason)
                else:
                    self.assertEqual(reason, "")

    def test_a_program_outside_any_tree_is_named(self):
        outside = os.path.join(self.root, "source", "main.c")
        self.assertIn("no ninja tree holds", build_would_remake(outside))


if __name__ == "__main__":
    unittest.main()
