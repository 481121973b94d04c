"""Every text the Windows runtime ends the program with is written in
error_texts.cpp, and every one written there is in the table that reads them
as a player would (error_texts_test.cpp). Read from the sources: a text put
anywhere else would reach the player unread."""
import os
import re
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
# The Windows program's own code. The release check (runtime/windows/check) is
# the maker's tool and speaks to the maker.
SOURCE_FOLDERS = ("runtime/windows", "winapi/windows")
LEFT_OUT = ("runtime/windows/check/",)
TEXTS_FILE = "runtime/windows/error_texts.cpp"
TEXTS_HEADER = "runtime/windows/error_texts.h"
TABLE_FILE = "tests/windows/runtime/error_texts_test.cpp"

# Chinese a player may meet that is no error text: (file, literal's contents).
NOT_ERROR_TEXTS = {
    # The error box's caption.
    ("runtime/windows/error_box.cpp", "青砖夜航修改器 - 错误"),
    # The page area's name for screen readers.
    ("runtime/windows/web_area.cpp", "网页"),
    # The last line on the error stream when not even the box can be built.
    ("runtime/windows/out_of_memory.cpp", "qingzhuan: 内存不足。\\n"),
}

LITERAL = re.compile(r'(?:u8|[LuU])?"((?:\\.|[^"\\\n])*)"')
CHINESE = re.compile("[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]")
# The roads to the player's error box, and the web view's failure that the
# window shows: none may be handed a text written in place.
FATAL_ROAD = re.compile(r'(?:\b(?:FatalError|EndFatally|ShowErrorBox|AskErrorBox)\s*\(|\bfailure_\s*=)'
                        r'\s*(?:std::string\s*\(\s*)?(?:u8|[LuU])?"')
DECLARED_TEXT = re.compile(r"^std::string\s+(\w+Message)\s*\(", re.M)


def without_comments(code):
    """`code` with its comments blanked out, string and character literals
    kept, line numbers unchanged."""
    out, i, n = [], 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            end = code.find("\n", i)
            i = n if end < 0 else end
        elif code.startswith("/*", i):
            end = code.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * code.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and code[j] != c and code[j] != "\n":
                j += 2 if code[j] == "\\" else 1
            out.append(code[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def sources():
    """(path from the root, code without comments) of every C++ file of the
    Windows program's own code."""
    for folder in SOURCE_FOLDERS:
        for parent, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(parent, name), ROOT).replace(os.sep, "/")
                if path.startswith(LEFT_OUT):
                    continue
                with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                    yield path, without_comments(f.read())


def chinese_literals_outside_the_texts(files):
    found = []
    for path, code in files:
        if path == TEXTS_FILE:
            continue
        for match in LITERAL.finditer(code):
            if CHINESE.search(match.group(1)) and (path, match.group(1)) not in NOT_ERROR_TEXTS:
                found.append(f"{path}:{line_number(code, match.start())}: {match.group(0)}")
    return found


def line_number(code, at):
    return code.count("\n", 0, at) + 1


def literals_on_fatal_roads(files):
    found = []
    for path, code in files:
        # Emptied literals: a road's name inside a string is no road.
        code = LITERAL.sub('""', code)
        found += [f"{path}:{line_number(code, match.start())}: {match.group(0)}" for match in FATAL_ROAD.finditer(code)]
    return found


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def table_of(test_code):
    """The body of the table function in the text table's test."""
    start = test_code.index("std::vector<Shown> EveryErrorText()")
    return test_code[start:test_code.index("\n}\n", start)]


class TextsInOnePlaceTest(unittest.TestCase):
    def test_no_chinese_text_is_written_outside_the_texts_file(self):
        self.assertEqual(chinese_literals_outside_the_texts(sources()), [])

    def test_no_fatal_road_is_handed_a_text_written_in_place(self):
        self.assertEqual(literals_on_fatal_roads(sources()), [])

    def test_every_text_the_texts_file_offers_is_in_the_table(self):
        declared = DECLARED_TEXT.findall(read(TEXTS_HEADER))
        self.assertGreaterEqual(len(declared), 10)
        table = table_of(read(TABLE_FILE))
        self.assertEqual([name for name in declared if f"rt::{name}(" not in table], [])

    def test_the_scan_sees_the_windows_sources(self):
        paths = [path for path, _ in sources()]
        for expected in ("runtime/windows/web_view_host.cpp", "runtime/windows/win32_runtime.cpp",
                         "winapi/windows/shell.cpp"):
            self.assertIn(expected, paths)
        self.assertFalse([path for path in paths if path.startswith("runtime/windows/check/")])


class ScanFixtureTest(unittest.TestCase):
    """The checks on small made-up sources: what each must catch and let by."""

    def test_a_chinese_text_set_in_place_is_caught(self):
        files = [("runtime/windows/web_view_host.cpp", 'failure_ = "找不到文件夹。";\n'),
                 ("runtime/windows/a.cpp", 'void F() {\n  Show(L"无法继续");\n}\n')]
        self.assertEqual(chinese_literals_outside_the_texts(files),
                         ['runtime/windows/web_view_host.cpp:1: "找不到文件夹。"', 'runtime/windows/a.cpp:2: L"无法继续"'])

    def test_the_texts_file_comments_and_named_exceptions_pass(self):
        files = [(TEXTS_FILE, 'return "请重新启动电脑。";'),
                 ("runtime/windows/a.cpp", without_comments('// 中文注释\n/* 注释 "引号" */ int x = 0;')),
                 ("runtime/windows/error_box.cpp", 'constexpr const wchar_t* kCaption = L"青砖夜航修改器 - 错误";')]
        self.assertEqual(chinese_literals_outside_the_texts(files), [])

    def test_a_named_exception_is_only_one_file_and_one_text(self):
        files = [("runtime/windows/a.cpp", 'auto c = L"青砖夜航修改器 - 错误";')]
        self.assertEqual(len(chinese_literals_outside_the_texts(files)), 1)

    def test_a_text_in_any_language_handed_to_a_fatal_road_is_caught(self):
        for line in ('FatalError("cannot open the window");', 'failure_ = "no data folder";',
                     'EndFatally(std::string("x") + y);', 'AskErrorBox(u8"是否");', 'ShowErrorBox( "oops");'):
            with self.subTest(line=line):
                self.assertEqual(len(literals_on_fatal_roads([("runtime/windows/a.cpp", line + "\n")])), 1)
        for line in ("FatalError(WindowFailureMessage());", "failure_ = DataFolderMissingMessage();",
                     "failure_.clear();", 'Log("FatalError(");'):
            with self.subTest(line=line):
                self.assertEqual(literals_on_fatal_roads([("runtime/windows/a.cpp", line + "\n")]), [])

    def test_a_text_missing_from_the_table_is_caught(self):
        table = table_of('std::vector<Shown> EveryErrorText() {\n  return {{"a", rt::AMessage()}};\n}\n'
                         'TEST(X, Y) { rt::BMessage(); }\n')
        self.assertIn("rt::AMessage(", table)
        self.assertNotIn("rt::BMessage(", table)


if __name__ == "__main__":
    unittest.main()
