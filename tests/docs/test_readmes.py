"""The two read-mes tell the same story: every command either gives in a
shell block, the other gives too, so a Chinese reader can build, run,
publish, retire a version and release both programs as an English one can."""
import os
import re
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
READMES = ("README.md", "README.zh-CN.md")


def text(readme):
    with open(os.path.join(ROOT, readme), encoding="utf-8") as f:
        return f.read()


def commands(readme):
    """Each line of the shell blocks, comments and line continuations removed."""
    found = set()
    for block in re.findall(r"```(?:sh|powershell)\n(.*?)```", text(readme), re.S):
        for line in block.replace("\\\n", " ").splitlines():
            line = " ".join(line.split("#")[0].split())
            if line:
                found.add(line)
    return found


class ReadmesAgreeTest(unittest.TestCase):
    def test_the_same_commands_in_both(self):
        english, chinese = (commands(readme) for readme in READMES)
        self.assertEqual(english - chinese, set(), "only in README.md")
        self.assertEqual(chinese - english, set(), "only in README.zh-CN.md")

    def test_every_build_recipe_sets_the_flag_path_and_builds_without_the_test_framework(self):
        for readme in READMES:
            recipes = [c for c in commands(readme) if c.startswith("cmake -S . -B ")]
            with self.subTest(readme=readme):
                self.assertTrue(recipes)
                for recipe in recipes:
                    self.assertIn("-DQZ_VERSION_FLAG_PATH=", recipe)
                    self.assertIn("-DQZ_BUILD_TESTS=OFF", recipe)
                    # build/ is the demo's, served on loopback by scripts/run.
                    self.assertNotRegex(recipe, r"-B build(\s|$)")

    def test_the_windows_recipe_says_where_the_dotnet_sdk_comes_from(self):
        # Debian 12 has no package of it: without these, the recipe's restore
        # step cannot be done on a fresh machine.
        for readme in READMES:
            before = text(readme).split("(cd third_party/webview2 && dotnet restore", 1)[0]
            with self.subTest(readme=readme):
                self.assertTrue(re.search(r"\.NET SDK[ （(]+8", before), "no .NET SDK version before the recipe")
                for source in ("packages.microsoft.com/config/debian/12/", "dotnet-sdk-8.0", "dotnet-install.sh"):
                    self.assertTrue(source in before, f"{source} not given before the recipe")

    def test_offline_the_program_opens_nothing(self):
        self.assertIn("opens nothing", text("README.md"))
        self.assertIn("不会打开任何网页", text("README.zh-CN.md"))

    def test_the_example_download_address_is_one_the_maker_must_replace(self):
        with open(os.path.join(ROOT, "site", "yz", "zxb.txt"), encoding="utf-8") as f:
            address = f.read()
        self.assertRegex(address, r"^http://[^/]*\.example\.com/")
        for readme in READMES:
            with self.subTest(readme=readme):
                self.assertIn(address, text(readme))


if __name__ == "__main__":
    unittest.main()
