"""The read-me's recipe for a build of the maker's own, followed as written:
its shell block configures and builds in a folder of its own, and the
install command the read-me gives next lays the program out as the package
has it. Only the folder's place is changed (into a scratch folder, so the
sources stay as they are) and the install goes under DESTDIR rather than
into /usr. The Flash player's `npm ci` line is left out: the suite has
restored the player already, and running it would rewrite the sources'
node_modules under the other tests."""
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
README = os.path.join(ROOT, "README.md")
FOLDER = "build-release"
# What the package puts in place; a recipe that builds only the program
# leaves the install step without the icons and the copyright file.
INSTALLED = ("usr/lib/qingzhuan/qingzhuan", "usr/lib/qingzhuan/SkinH_EL.dll", "usr/lib/qingzhuan/ruffle/ruffle.js",
             "usr/share/applications/qingzhuan.desktop", "usr/share/icons/hicolor/48x48/apps/qingzhuan.png",
             "usr/share/doc/qingzhuan/copyright", "usr/share/man/man6/qingzhuan.6")


def readme_text():
    with open(README, encoding="utf-8") as f:
        return f.read()


def recipe_lines(text):
    """The shell block that configures FOLDER, as lines a shell runs."""
    for block in re.findall(r"```sh\n(.*?)```", text, re.S):
        if f"-B {FOLDER} " in block:
            joined = block.replace("\\\n", " ")
            return [line.split("#")[0].strip() for line in joined.splitlines() if line.split("#")[0].strip()]
    raise AssertionError(f"no shell block configures {FOLDER}")


def install_command(text):
    found = re.search(rf"`(cmake --install {FOLDER}[^`]*)`", text)
    if not found:
        raise AssertionError(f"the read-me gives no install command for {FOLDER}")
    return found.group(1)


class BuildRecipeTest(unittest.TestCase):
    def test_the_recipe_builds_and_its_install_lays_out_the_package(self):
        text = readme_text()
        scratch = tempfile.mkdtemp(prefix="qz-recipe-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        folder = os.path.join(scratch, FOLDER)
        steps = [line for line in recipe_lines(text) if "npm ci" not in line]
        steps.append(install_command(text))
        env = dict(os.environ, DESTDIR=os.path.join(scratch, "root"))
        for step in steps:
            words = [folder if word == FOLDER else word for word in shlex.split(step)]
            with self.subTest(step=step):
                done = subprocess.run(words, cwd=ROOT, env=env, capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, (done.stdout + done.stderr)[-3000:])
        for path in INSTALLED:
            with self.subTest(installed=path):
                self.assertTrue(os.path.isfile(os.path.join(scratch, "root", path)))


if __name__ == "__main__":
    unittest.main()
