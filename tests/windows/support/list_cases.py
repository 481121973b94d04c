"""Prints one line per end-to-end test case for CMake to register as a ctest
test: its ctest name, its unittest id, and the screen it needs (or "-").
Names are windows.e2e.<module>.<class>.<case>, without the test_ and Test
affixes: windows.e2e.window.layout.chinese_code_page."""
import glob
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)


def snake(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


def tests_of(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from tests_of(item)
        else:
            yield item


for path in sorted(glob.glob(os.path.join(HERE, "test_*.py"))):
    module = os.path.basename(path)[:-3]
    for test in tests_of(unittest.defaultTestLoader.loadTestsFromName(module)):
        cls, method = type(test), test._testMethodName
        name = ".".join(("windows.e2e", module.removeprefix("test_"), snake(cls.__name__.removesuffix("Test")),
                         method.removeprefix("test_")))
        screen = getattr(getattr(cls, method), "screen", "-")
        print(name, test.id(), screen)
