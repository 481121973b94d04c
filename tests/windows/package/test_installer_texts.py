"""Every text of the compiled installer and the uninstaller it writes, read
out of the installer itself: what a Chinese player can meet is Chinese, has
no folder left as "%VAR%", names no inner part of the program, and the
publisher is the maker's name given at release time."""
import os
import re
import unittest

import nsis_strings
import release as r

CHINESE = re.compile(r"[\u4e00-\u9fff]")
UNEXPANDED = re.compile(r"%[A-Za-z_][A-Za-z0-9_]*%")
INNER_WORDS = ("控件", "超文本浏览框", "OLE", "COM ", "函数", "句柄", "HWND", "qingzhuan developers")
# NSIS's own Chinese texts for a damaged installer, shown in the details
# list only when it cannot go on: not ours to word.
NSIS_OWN = {"没有 OLE 用于: ", "无法找到符号: ", "安装程序损坏: 无效的操作代码 "}
# The release fixture's maker: a Chinese name with a quote in it.
PUBLISHER = os.environ.get("QZ_PUBLISHER", "")


class InstallerTextsTest(unittest.TestCase):
    needs = "releases"

    @classmethod
    def setUpClass(cls):
        with open(r.manifest()["new"]["installer"], "rb") as f:
            cls.exe = f.read()
        cls.texts = nsis_strings.texts(cls.exe)
        cls.chinese = [t for t in cls.texts if CHINESE.search(t) and t not in NSIS_OWN]

    def test_every_text_a_player_can_see_reads_right(self):
        self.assertTrue(any("卸载" in t for t in self.chinese), "the uninstaller's texts were not read")
        for text in self.chinese:
            with self.subTest(text=text):
                self.assertIsNone(UNEXPANDED.search(text))
                for word in INNER_WORDS:
                    self.assertNotIn(word, text)

    def test_the_data_folder_is_shown_expanded_and_offered(self):
        mentions = [t for t in self.chinese if "游戏数据" in t]
        self.assertTrue(mentions)
        for text in mentions:
            with self.subTest(text=text):
                self.assertRegex(text, r"\{S:\d+\}\\qingzhuan")
        self.assertTrue(any("打开这个文件夹" in t for t in mentions), mentions)

    def test_the_close_the_game_box_says_what_to_do_without_a_window(self):
        boxes = [t for t in self.chinese if "正在运行" in t and "重试" in t]
        self.assertEqual(len(boxes), 2, boxes)  # installing, uninstalling
        for text in boxes:
            self.assertIn("任务管理器", text)
            self.assertIn("qingzhuan.exe", text)

    @unittest.skipUnless(PUBLISHER, "no publisher given to the release fixture (QZ_PUBLISHER)")
    def test_the_publisher_is_the_makers_name(self):
        self.assertIn(PUBLISHER, self.texts, "not the publisher in Apps")
        # The installer's own properties: its version resource, UTF-16.
        self.assertTrue(PUBLISHER.encode("utf-16-le") in self.exe, "not the publisher in the installer's properties")
        self.assertFalse("qingzhuan developers".encode("utf-16-le") in self.exe, "the old publisher is still there")


if __name__ == "__main__":
    unittest.main()
