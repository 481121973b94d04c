"""scripts/package's library dependencies (scripts/lib/shlibdeps.sh): a
binary's libraries come back as a Depends list; a failure of dpkg-shlibdeps
shows its own message and stops the package, and so does a result that names
no library."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LIBRARY = os.path.join(ROOT, "scripts", "lib", "shlibdeps.sh")


def library_depends(work, *binaries):
    return subprocess.run(["bash", "-c", 'set -euo pipefail; source "$0"; qz_library_depends "$@"', LIBRARY,
                           work, *binaries], capture_output=True, text=True, timeout=60)


class LibraryDependsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="qz-shlibdeps-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.work = os.path.join(self.scratch, "work")
        self.program = os.path.join(self.scratch, "program")
        shutil.copy2("/bin/true", self.program)
        self.script = os.path.join(self.scratch, "script")
        with open(self.script, "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(self.script, 0o755)

    def test_a_binary_gives_its_libraries(self):
        result = library_depends(self.work, self.program)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout.strip(), r"^libc6 \(>= [0-9.]+\)")

    def test_what_cannot_give_a_list_stops_the_package_with_a_message(self):
        # (what, binaries, what the message must hold)
        cases = [
            ("a file that is not there", [self.program, os.path.join(self.scratch, "missing")],
             ["dpkg-shlibdeps: error: cannot read", "failed"]),
            ("no library named", [self.script], ["named no library"]),
        ]
        for what, binaries, messages in cases:
            with self.subTest(what):
                result = library_depends(self.work, *binaries)
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertEqual(result.stdout, "")
                for message in messages + ["no package written"]:
                    self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
