"""scripts/package-windows refuses what cannot be right before it builds or
installs anything: the same host rule as the build and scripts/package."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import win_env  # noqa: E402

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "package-windows")

BAD_HOSTS = win_env.linux.BAD_HOSTS
BAD_FLAG_PATHS = win_env.linux.BAD_FLAG_PATHS


def run(args, scratch, **settings):
    env = dict(os.environ, QZ_PACKAGE_BUILD_DIR=os.path.join(scratch, "build"),
               QZ_DIST_DIR=os.path.join(scratch, "dist"), **settings)
    return subprocess.run([SCRIPT, *args], env=env, capture_output=True, text=True, timeout=60)


class RefusalTest(unittest.TestCase):
    def test_bad_host_is_refused_in_one_line_and_nothing_is_written(self):
        for what, host in BAD_HOSTS.items():
            for position, setting in enumerate(("UPDATE_HOST", "GAME_PORTAL_HOST")):
                hosts = ["update.example.com", "games.example.com"]
                hosts[position] = host
                with self.subTest(what=what, setting=setting), tempfile.TemporaryDirectory() as scratch:
                    result = run(hosts, scratch)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertEqual(result.stdout, "")
                    lines = result.stderr.splitlines()
                    self.assertEqual(len(lines), 1, result.stderr)
                    self.assertTrue(lines[0].startswith(f"scripts/package-windows: {setting} "), lines[0])
                    self.assertIn(f"'{host}'", lines[0])
                    self.assertIn("nothing written", lines[0])
                    self.assertEqual(os.listdir(scratch), [])

    def test_bad_flag_path_is_refused_in_one_line_and_nothing_is_written(self):
        for what, path in BAD_FLAG_PATHS.items():
            with self.subTest(what=what), tempfile.TemporaryDirectory() as scratch:
                result = run(["update.example.com", "games.example.com"], scratch, QZ_VERSION_FLAG_PATH=path)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("scripts/package-windows: QZ_VERSION_FLAG_PATH "), lines[0])
                self.assertIn(f"'{path}'", lines[0])
                self.assertIn("nothing written", lines[0])
                self.assertEqual(os.listdir(scratch), [])

    def test_wrong_number_of_hosts_shows_the_usage(self):
        for args in ([], ["update.example.com"], ["a.example.com", "b.example.com", "c.example.com"]):
            with self.subTest(args=args), tempfile.TemporaryDirectory() as scratch:
                result = run(args, scratch)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith("usage: scripts/package-windows UPDATE_HOST GAME_PORTAL_HOST"),
                                result.stderr)
                self.assertEqual(os.listdir(scratch), [])


if __name__ == "__main__":
    unittest.main()
