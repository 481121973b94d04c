"""The skin kit beside the Windows program, seen from outside under Wine:
written into a fresh folder byte for byte and hidden, a file already there
left as it is and used, and a kit that cannot be loaded ending the program
with the runtime's error box and status 255 before any request."""
import os
import unittest

import win_harness as h

KIT_WITHOUT_ATTACH = os.environ.get("QZ_WIN_KIT_WITHOUT_ATTACH", os.path.join(
    h.BUILD, "tests", "windows", "e2e", "qz_win_kit_without_attach.dll"))
HIDDEN = b"0x2"  # how Wine keeps FILE_ATTRIBUTE_HIDDEN on a Unix file system


def built_kit():
    with open(h.KIT, "rb") as f:
        return f.read()


def dos_attributes(path):
    """The DOS attributes Wine keeps for a file, or None when it keeps none."""
    try:
        return os.getxattr(path, "user.DOSATTRIB").rstrip(b"\0")
    except OSError:
        return None


@h.cases([
    ("fresh_folder", {"folder": "bin"}),
    # Wine passes the path in the locale's character set: a Chinese folder
    # with spaces reaches the program whole under UTF-8.
    ("chinese_folder_with_spaces", {"folder": "安装 目录/青砖 夜航 1"}),
])
class WrittenTest(h.WineTest):
    def check(self, case):
        site = self.site(h.update_routes())
        program = self.program(folder=case["folder"])
        self.start_until_window(program)
        with open(program.kit, "rb") as f:
            self.assertEqual(f.read(), built_kit(), "the kit was not written whole")
        self.assertEqual(dos_attributes(program.kit), HIDDEN)
        self.assertEqual(sorted(os.listdir(program.dir)), sorted([h.EXE_NAME, h.LOADER_NAME, h.KIT_NAME]),
                         "a stray file was left")
        self.assertEqual(site.paths()[:2], ["/yz/zxb.txt", "/yz/0113.txt"])


class KeptTest(h.WineTest):
    def test_a_kit_already_there_is_left_as_it_is_and_used(self):
        # Another build's kit: the built one with bytes after its end, which
        # still loads. Old, and not hidden.
        kit = built_kit() + b"\0another build\0" * 64
        self.site(h.update_routes())
        program = self.program(kit=kit)
        os.utime(program.kit, (1_000_000_000, 1_000_000_000))
        before = os.stat(program.kit)
        self.start_until_window(program)
        after = os.stat(program.kit)
        self.assertEqual((after.st_mtime, after.st_ino, after.st_size), (before.st_mtime, before.st_ino, before.st_size))
        with open(program.kit, "rb") as f:
            self.assertEqual(f.read(), kit)
        self.assertIsNone(dos_attributes(program.kit), "attributes were set on a kit already there")


def file_case(content):
    return {"kit": content}


def with_kit_without_attach():
    with open(KIT_WITHOUT_ATTACH, "rb") as f:
        return f.read()


@h.cases([
    ("not_a_library", file_case(b"MZ but not a library at all\r\n")),
    ("empty_file", file_case(b"")),
    ("corrupt_kit", file_case(lambda: built_kit()[:len(built_kit()) // 2])),
    ("library_without_the_kit_function", file_case(with_kit_without_attach)),
    ("folder_in_its_place", {"kit": "folder"}),
    ("folder_the_player_cannot_write", {"read_only": True}),
])
class FatalTest(h.WineTest):
    """The runtime's error box, read from outside; its button ends the
    program with status 255 (-1), before any request and without the main
    window. What was in the kit's place is still there, untouched."""

    def check(self, case):
        kit = case.get("kit")
        kit = kit() if callable(kit) else kit
        site = self.site(h.update_routes())
        program = self.program(kit=kit, read_only=case.get("read_only", False))
        watch = h.VisibleWatch()
        program.start()
        box = program.dialog()
        self.assertIsNotNone(box, "no error box\n" + program.describe())
        self.assertEqual(box["dialog"]["caption"], h.ERROR_CAPTION)
        self.assertEqual(box["dialog"]["buttons"], [h.OK_BUTTON[program.locale]])
        texts = box["dialog"]["texts"]
        self.assertTrue(any(h.KIT_NAME in text for text in texts), f"the error box does not name the kit: {texts}")
        self.assertFalse(any("%1" in text for text in texts), f"a system message's insert was left unfilled: {texts}")
        button = next(c for c in box["children"] if c["kind"].endswith("push button") and c["visible"])
        h.click(*h.screen_point(box, button))
        self.assertEqual(program.wait(15), h.EXIT_FATAL)
        self.assertFalse(watch.stop(), "the main window was shown")
        self.assertEqual([p for p in site.paths() if p.startswith("/yz/")], [], "an update request was made")
        self.assert_left_as_it_was(program, kit, case)

    def assert_left_as_it_was(self, program, kit, case):
        if case.get("read_only"):
            self.assertEqual(sorted(os.listdir(program.dir)), sorted([h.EXE_NAME, h.LOADER_NAME]))
        elif kit == "folder":
            self.assertTrue(os.path.isdir(program.kit))
        else:
            with open(program.kit, "rb") as f:
                self.assertEqual(f.read(), kit)
            self.assertIsNone(dos_attributes(program.kit))


if __name__ == "__main__":
    unittest.main()
