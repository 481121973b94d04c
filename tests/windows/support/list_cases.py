"""Prints one line per test case of the test_*.py files in the current folder,
for CMake to register each as a ctest test of its own: its ctest name, its
unittest id, and the case's tag (or "-").

    list_cases.py PREFIX ATTRIBUTE

Names are PREFIX.<module>.<class>.<case>, without the test_ and Test affixes:
windows.e2e.window.layout.chinese_code_page. The tag is the test method's
ATTRIBUTE, else its class's (what the case needs: a screen size, a fixture)."""
import glob
import os
import re
import sys
import unittest

sys.path.insert(0, os.getcwd())


def snake(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


def tests_of(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from tests_of(item)
        else:
            yield item


def main(prefix, attribute):
    for path in sorted(glob.glob("test_*.py")):
        module = os.path.basename(path)[:-3]
        for test in tests_of(unittest.defaultTestLoader.loadTestsFromName(module)):
            cls, method = type(test), test._testMethodName
            name = ".".join((prefix, module.removeprefix("test_"), snake(cls.__name__.removesuffix("Test")),
                             method.removeprefix("test_")))
            tag = getattr(getattr(cls, method), attribute, getattr(cls, attribute, "-"))
            print(name, test.id(), tag)


if __name__ == "__main__":
    main(*sys.argv[1:])
