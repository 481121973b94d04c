"""The suite's second tries (scripts/lib/second_try.sh, sanitizers.sh): which
failed tests run again, and that a test a window test needs first is tried
again with it.

SecondTryTest runs the shell functions on a small ctest project of its own
whose tests fail on their first run only. TreeLabelTest reads a real build
tree (QZ_CHECKED_TREE): every test that needs a fixture set up by a window
test must be a window test too, or one slow start of the fixture reports its
dependents "not run" and fails the run although the fixture's second try
passed."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LIBRARY = os.path.join(ROOT, "scripts", "lib")


def window_label():
    # A record of second tries named, or the library makes one in /tmp.
    out = subprocess.run(["bash", "-c", 'source "$1/second_try.sh" && echo "$QZ_WINDOW_TEST_LABEL"', "-", LIBRARY],
                         env={**os.environ, "QZ_SECOND_TRIES": os.devnull},
                         capture_output=True, text=True, check=True).stdout.strip()
    assert out, "second_try.sh names no window test label"
    return out


# A test that fails the first time it runs and passes after: a slow start.
FAILS_ONCE = 'if [ -e "$0" ]; then exit 0; fi; : > "$0"; exit 1'


def project(tests):
    """CMakeLists.txt text for `tests`: (name, label or "", fails once, set-up
    fixture or "", required fixture or "")."""
    lines = ["cmake_minimum_required(VERSION 3.20)", "project(second_try NONE)", "enable_testing()"]
    for name, label, flaky, sets_up, requires in tests:
        script = FAILS_ONCE if flaky else "exit 0"
        lines.append(f"add_test(NAME {name} COMMAND sh -c [[echo run >> \"$0.runs\"; {script}]] "
                     f"${{CMAKE_BINARY_DIR}}/{name})")
        properties = [f"LABELS \"{label}\""] if label else []
        if sets_up:
            properties.append(f"FIXTURES_SETUP {sets_up}")
        if requires:
            properties.append(f"FIXTURES_REQUIRED {requires}")
        if properties:
            lines.append(f"set_tests_properties({name} PROPERTIES {' '.join(properties)})")
    return "\n".join(lines) + "\n"


class SecondTryTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qz-second-try-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.label = window_label()

    def build(self, tests):
        source, build = os.path.join(self.root, "source"), os.path.join(self.root, "build")
        os.makedirs(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
            f.write(project(tests))
        subprocess.run(["cmake", "-S", source, "-B", build], capture_output=True, check=True)
        return build

    def run_function(self, call, build):
        """Runs `call` (a shell line naming $BUILD) with the libraries
        sourced; its status, and the tests it tried a second time."""
        tries = os.path.join(self.root, "second-tries")
        script = ('source "$LIB/second_try.sh"; source "$LIB/sanitizers.sh"; ' + call)
        env = {**os.environ, "LIB": LIBRARY, "BUILD": build, "QZ_ROOT": ROOT, "QZ_SECOND_TRIES": tries}
        run = subprocess.run(["bash", "-c", script], env=env, capture_output=True, text=True)
        retried = []
        if os.path.exists(tries):
            with open(tries) as f:
                retried = sorted(line.split(": ", 1)[1].strip() for line in f if line.strip())
        return run.returncode, retried, run.stdout + run.stderr

    def runs(self, build, name):
        with open(os.path.join(build, f"{name}.runs")) as f:
            return len(f.read().split())

    def test_a_window_test_set_up_by_a_slow_start_runs_again_with_it(self):
        build = self.build([("ask", self.label, True, "asked", ""),
                            ("row_one", self.label, False, "", "asked"),
                            ("row_two", self.label, False, "", "asked")])
        status, retried, output = self.run_function('qz_ctest_with_second_try "$BUILD" "$QZ_WINDOW_TEST_LABEL"', build)
        self.assertEqual(status, 0, output)
        self.assertEqual(retried, ["ask", "row_one", "row_two"], output)
        self.assertEqual(self.runs(build, "row_one"), 1, "a row ran although its fixture failed")

    def test_which_failures_get_a_second_try(self):
        for runner in ('qz_ctest_with_second_try "$BUILD" "$QZ_WINDOW_TEST_LABEL"', 'qz_run_sanitized "$BUILD"'):
            for name, label in (("window", self.label), ("unit", "")):
                with self.subTest(runner=runner, test=name):
                    shutil.rmtree(self.root)
                    os.makedirs(self.root)
                    build = self.build([(name, label, True, "", "")])
                    status, retried, output = self.run_function(runner, build)
                    if label:
                        self.assertEqual((status, retried), (0, [name]), output)
                    else:
                        self.assertEqual((status, retried), (1, []), output)
                        self.assertEqual(self.runs(build, name), 1, "a unit test was run a second time")


class TreeLabelTest(unittest.TestCase):
    def test_tests_that_need_a_window_test_first_are_window_tests(self):
        tree = os.environ.get("QZ_CHECKED_TREE", "")
        if not tree:
            self.skipTest("no build tree named (QZ_CHECKED_TREE)")
        label = window_label()
        listed = subprocess.run(["ctest", "--show-only=json-v1"], cwd=tree, capture_output=True, check=True)
        tests = json.loads(listed.stdout)["tests"]

        def properties(test):
            return {p["name"]: p["value"] for p in test.get("properties", [])}
        set_up_by_window_tests = {fixture for test in tests for fixture in properties(test).get("FIXTURES_SETUP", [])
                                  if label in properties(test).get("LABELS", [])}
        self.assertTrue(tests, "the tree lists no tests")
        lacking = [test["name"] for test in tests
                   if set_up_by_window_tests & set(properties(test).get("FIXTURES_REQUIRED", []))
                   and label not in properties(test).get("LABELS", [])]
        self.assertEqual(lacking, [], f"these need a window test first but are not labelled {label}")


if __name__ == "__main__":
    unittest.main()
