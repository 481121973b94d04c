"""The version flag's path is judged by one rule, the one the configure step
and the release scripts ask: a file's path beginning with "/", printable
ASCII without spaces, no query or fragment."""
import os
import subprocess
import unittest

RULE = os.path.join(os.path.dirname(__file__), "..", "..", "cmake", "HostSetting.cmake")

GOOD = ["/yz/0113.txt", "/yz/1.1.0.txt", "/a", "/release/2026-12/flag.txt"]
BAD = {
    "empty": "",
    "relative": "yz/0113.txt",
    "address": "http://update.example.com/yz/0113.txt",
    "space": "/yz/01 13.txt",
    "query": "/yz/0113.txt?v=2",
    "fragment": "/yz/0113.txt#v2",
    "folder": "/yz/",
    "backslash": "/yz\\0113.txt",
    "quote": '/yz/"0113".txt',
    "not ascii": "/yz/版本.txt",
    "control byte": "/yz/01\t13.txt",
}


def judge(value):
    return subprocess.run(["cmake", "-DNAME=QZ_VERSION_FLAG_PATH", "-DKIND=path", f"-DVALUE={value}", "-P", RULE],
                          capture_output=True, text=True, timeout=60)


class FlagPathRuleTest(unittest.TestCase):
    def test_good_paths_pass(self):
        for value in GOOD:
            with self.subTest(value=value):
                result = judge(value)
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_bad_paths_stop_with_the_setting_named(self):
        for why, value in BAD.items():
            with self.subTest(why=why):
                result = judge(value)
                self.assertNotEqual(result.returncode, 0, f"{value!r} was taken")
                self.assertIn("QZ_VERSION_FLAG_PATH", result.stderr)


if __name__ == "__main__":
    unittest.main()
