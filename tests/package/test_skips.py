"""A test that skips itself shows in ctest as skipped, never as passed:
tests/support/run_unittest ends with status 77 when every test it found was
skipped, and every test of this build whose module can skip runs through it
with SKIP_RETURN_CODE 77."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RUNNER = os.path.join(ROOT, "tests", "support", "run_unittest")
BUILD = os.environ.get("QZ_BUILD_DIR", os.path.join(ROOT, "build"))
# A skip as a test module writes one: a call, a decorator, a raise.
SKIPS = re.compile(r"^\s*(self\.skipTest\(|@unittest\.skip|raise unittest\.SkipTest)", re.M)

PASSING = "    def test_runs(self):\n        pass\n"
SKIPPING = "    def test_skips(self):\n        self.skipTest('not here')\n"
FAILING = "    def test_fails(self):\n        self.fail('wrong')\n"


class RunnerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qz-skips-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def run_module(self, *methods):
        with open(os.path.join(self.folder, "sample.py"), "w") as f:
            f.write("import unittest\n\n\nclass Sample(unittest.TestCase):\n" + "".join(methods) + "    pass\n")
        return subprocess.run([sys.executable, RUNNER, "sample"], cwd=self.folder, capture_output=True, text=True,
                              timeout=60, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))

    def test_status_tells_skipped_from_passed(self):
        # (what, the module's tests, status)
        cases = [("all skipped", [SKIPPING], 77), ("one ran, one skipped", [PASSING, SKIPPING], 0),
                 ("all ran", [PASSING], 0), ("one failed, one skipped", [FAILING, SKIPPING], 1),
                 ("none found", [], 1)]
        for what, methods, status in cases:
            with self.subTest(what):
                result = self.run_module(*methods)
                self.assertEqual(result.returncode, status, result.stderr)

    def test_ctest_shows_status_77_as_skipped(self):
        with open(os.path.join(self.folder, "sample.py"), "w") as f:
            f.write("import unittest\n\n\nclass Sample(unittest.TestCase):\n" + SKIPPING)
        with open(os.path.join(self.folder, "CTestTestfile.cmake"), "w") as f:
            f.write(f'add_test(sample "{sys.executable}" "{RUNNER}" sample)\n'
                    f'set_tests_properties(sample PROPERTIES SKIP_RETURN_CODE 77 WORKING_DIRECTORY "{self.folder}")\n')
        result = subprocess.run(["ctest", "--test-dir", self.folder], capture_output=True, text=True, timeout=60,
                                env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("***Skipped", result.stdout)


def unittest_modules(test):
    """The files of the unittest modules a ctest test names, found in its
    working folder."""
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    folder = properties.get("WORKING_DIRECTORY", "")
    candidates = (os.path.join(folder, arg.split(".")[0] + ".py") for arg in test.get("command", []))
    return [path for path in candidates if folder and os.path.isfile(path)]


class BuildTest(unittest.TestCase):
    def test_every_test_that_can_skip_reports_its_skip(self):
        listing = subprocess.run(["ctest", "--test-dir", BUILD, "--show-only=json-v1"], capture_output=True,
                                 text=True, timeout=120)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        checked = 0
        for test in json.loads(listing.stdout)["tests"]:
            modules = unittest_modules(test)
            can_skip = False
            for module in modules:
                with open(module, encoding="utf-8") as f:
                    can_skip = can_skip or bool(SKIPS.search(f.read()))
            if not can_skip:
                continue
            checked += 1
            with self.subTest(test["name"]):
                properties = {p["name"]: p["value"] for p in test.get("properties", [])}
                self.assertEqual(properties.get("SKIP_RETURN_CODE"), 77)
                self.assertTrue(any(arg.endswith("/run_unittest") for arg in test["command"]), test["command"])
        self.assertGreater(checked, 0, "no test of this build can skip: the check checked nothing")


if __name__ == "__main__":
    unittest.main()
