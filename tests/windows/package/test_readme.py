"""The Windows build recipe in both read-mes, followed line by line on a
fresh clone, restores what the configure step stops without (the pinned web
view SDK and Flash player) before it configures: each restore there is the
command the configure step itself names, run from the source folder."""
import os
import re
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
# Where the configure step names the command that restores what is missing.
# what: (the file, its folder's name there, that folder from the source folder)
RESTORES = {
    "the web view SDK": ("cmake/WebView2Sdk.cmake", "${PROJECT_SOURCE_DIR}/", ""),
    "the Flash player": ("third_party/ruffle/bundle.cmake", "${QZ_RUFFLE_DIR}", "third_party/ruffle"),
}


def named_command(source, placeholder, folder):
    """The `(cd ... && ...)` line the configure step prints, its folder
    relative to the source folder."""
    with open(os.path.join(ROOT, source), encoding="utf-8") as f:
        line = re.search(r'"  (\(cd .*\))\\n"', f.read()).group(1)
    return line.replace(placeholder, folder)


def windows_recipe(readme):
    """The commands of the shell block that builds build-windows, comments
    and line continuations removed."""
    with open(os.path.join(ROOT, readme), encoding="utf-8") as f:
        blocks = re.findall(r"```sh\n(.*?)```", f.read(), re.S)
    recipe = [block for block in blocks if "build-windows" in block and "TOOLCHAIN" in block]
    if len(recipe) != 1:
        raise AssertionError(f"{readme}: {len(recipe)} Windows build recipes")
    text = recipe[0].replace("\\\n", " ")
    return [" ".join(line.split("#")[0].split()) for line in text.splitlines() if line.split("#")[0].strip()]


class RecipeTest(unittest.TestCase):
    def test_restores_what_the_configure_step_needs_before_configuring(self):
        for readme in ("README.md", "README.zh-CN.md"):
            commands = windows_recipe(readme)
            configure = next(i for i, command in enumerate(commands) if command.startswith("cmake -S . -B build-windows"))
            for what, where in RESTORES.items():
                with self.subTest(readme=readme, restore=what):
                    wanted = " ".join(named_command(*where).split())
                    self.assertIn(wanted, commands[:configure], commands)


if __name__ == "__main__":
    unittest.main()
