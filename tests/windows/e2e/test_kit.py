"""The skin kit beside the Windows program, seen from outside under Wine:
written into a fresh folder byte for byte and hidden, a file already there
left as it is and used, and a kit that cannot be loaded ending the program
with the runtime's error box and status 255 before any request. Then the
kit's look as a player sees and uses it: its frame and title bar, its
controls, its message box, and the whole window beside the Linux program's
with the same skin."""
import collections
import os
import tempfile
import threading
import time
import unittest

import frame_look as look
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


# A Chinese folder with spaces. Wine passes the path in the locale's
# character set (UTF-8 here, whole); the program must read it whole under any
# Windows code page, not only under GBK (936): also under 1252, and under
# 932, a double-byte one that is not GBK.
CHINESE_FOLDER = "安装 目录/青砖 夜航 1"
CODE_PAGES = (("chinese", "zh_CN.UTF-8"), ("western", "en_US.UTF-8"), ("japanese", "ja_JP.UTF-8"))


def folder_of_length(length):
    """A program folder whose Windows path is `length` characters long."""
    root = h.windows_path(os.path.join(tempfile.gettempdir(), "qz-win-e2e-" + "x" * 8))  # mkdtemp's form
    left = length - len(root) - 1
    parts = []
    while left > 0:
        part = min(left, 100)
        if left - part == 1:  # no part of one character after its separator
            part -= 2
        parts.append("d" * part)
        left -= part + 1
    return "/".join(parts)


# A crash between the write and the rename leaves a temporary file beside the
# kit, named after the dead writer's process.
STRAY_TEMPORARY = "." + h.KIT_NAME + ".4000000000-81234-0.tmp"


@h.cases([("fresh_folder", {"folder": "bin"})] + [
    (f"chinese_folder_with_spaces_{name}_code_page", {"folder": CHINESE_FOLDER, "locale": locale})
    for name, locale in CODE_PAGES] + [
    # The kit's path within the classic limit, its temporary name past it.
    ("deep_folder_224", {"length": 224}),
    ("deep_folder_235", {"length": 235}),
    ("stray_temporary_removed", {"folder": "bin", "stray": STRAY_TEMPORARY}),
])
class WrittenTest(h.WineTest):
    def check(self, case):
        site = self.site(h.update_routes())
        if "length" in case:
            program = self.program(folder=folder_of_length(case["length"]))
            self.assertEqual(len(h.windows_path(program.dir)), case["length"])
        else:
            program = self.program(folder=case["folder"], locale=case.get("locale", "zh_CN.UTF-8"))
        if "stray" in case:
            with open(os.path.join(program.dir, case["stray"]), "wb") as f:
                f.write(b"half a kit")
        self.start_until_window(program)
        with open(program.kit, "rb") as f:
            self.assertEqual(f.read(), built_kit(), "the kit was not written whole")
        self.assertEqual(dos_attributes(program.kit), HIDDEN)
        self.assertEqual(sorted(os.listdir(program.dir)), sorted([h.EXE_NAME, h.LOADER_NAME, h.KIT_NAME]),
                         "a stray file was left")
        self.assertEqual(site.paths(), [h.PAGE_PATH, h.FLAG_PATH])


class KeptTest(h.WineTest):
    def test_a_kit_already_there_is_left_as_it_is_and_used(self):
        # Another build's kit: the built one with bytes after its end, which
        # still loads. Old, and not hidden. In a Chinese folder under a
        # western code page.
        kit = built_kit() + b"\0another build\0" * 64
        self.site(h.update_routes())
        program = self.program(kit=kit, folder=CHINESE_FOLDER, locale="en_US.UTF-8")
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
    ("not_a_library_in_a_chinese_folder_western_code_page",
     dict(file_case(b"MZ but not a library at all\r\n"), folder=CHINESE_FOLDER, locale="en_US.UTF-8")),
])
class FatalTest(h.WineTest):
    """The runtime's error box, read from outside; its button ends the
    program with status 255 (-1), before any request and without the main
    window. What was in the kit's place is still there, untouched."""

    def check(self, case):
        kit = case.get("kit")
        kit = kit() if callable(kit) else kit
        site = self.site(h.update_routes())
        program = self.program(kit=kit, read_only=case.get("read_only", False), folder=case.get("folder", "bin"),
                               locale=case.get("locale", "zh_CN.UTF-8"))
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
        self.assertEqual(h.update_requests(site.paths()), [], "an update request was made")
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


# Skin 4's colours the frame is read by.
FRAME_BORDER = (0x0b, 0x14, 0x27)
CLOSE_HOVER = (0xe0, 0x46, 0x4e)
CLOSE_PRESSED = (0xb3, 0x32, 0x3a)
FOCUS = (0x2f, 0x86, 0xc4)


def near(colour, wanted, tolerance=6):
    return look.colour_distance(colour, wanted) <= tolerance


def settled_picture(rect, wait=1.0):
    """The window's picture once painting has settled: two pictures alike."""
    previous = look.window_picture(rect)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        time.sleep(wait)
        current = look.window_picture(rect)
        if current.pixels == previous.pixels:
            return current
        previous = current
    return previous


def on_screen(window, region):
    """The centre of a region given in window pixels, on the screen."""
    x, y = window["rect"][:2]
    left, top, width, height = region
    return x + left + width // 2, y + top + height // 2


class SkinnedWindowTest(h.WineTest):
    def start(self):
        self.site(h.update_routes())
        self.program_ = self.program()
        window = self.start_until_window(self.program_)
        settled_picture(window["rect"], 0.5)
        return window

    def close_face(self, window):
        """The close button's colour left of its cross, on the screen."""
        x, y, width, height = look.close_button()
        return look.window_picture(window["rect"]).pixel(x + 4, y + height // 2)

    def test_close_button_lights_up_when_pointed_at_and_pressed_and_closes(self):
        window = self.start()
        self.assertFalse(near(self.close_face(window), CLOSE_HOVER), "lit before the pointer came")
        h.xdotool("mousemove", *on_screen(window, look.close_button()))
        self.assertTrue(h.wait_until(lambda: near(self.close_face(window), CLOSE_HOVER), 5, 0.2),
                        f"not lit under the pointer: {self.close_face(window)}")
        h.xdotool("mousedown", 1)
        self.assertTrue(h.wait_until(lambda: near(self.close_face(window), CLOSE_PRESSED), 5, 0.2),
                        f"not pressed: {self.close_face(window)}")
        h.xdotool("mouseup", 1)
        self.assertEqual(self.program_.wait(15), 0)

    def test_a_press_dragged_off_the_close_button_closes_nothing(self):
        window = self.start()
        h.xdotool("mousemove", *on_screen(window, look.close_button()))
        h.xdotool("mousedown", 1)
        self.assertTrue(h.wait_until(lambda: near(self.close_face(window), CLOSE_PRESSED), 5, 0.2),
                        f"the press never registered: {self.close_face(window)}")
        h.xdotool("mousemove", window["rect"][0] + 500, window["rect"][1] + 300)
        h.xdotool("mouseup", 1)
        time.sleep(1)
        self.assertTrue(self.program_.running(), "the program ended")
        self.assertFalse(near(self.close_face(window), CLOSE_PRESSED))

    def test_dragging_the_title_bar_moves_the_window(self):
        window = self.start()
        x, y = window["rect"][:2]
        h.xdotool("mousemove", x + 300, y + 15)
        h.xdotool("mousedown", 1)
        for step in range(1, 5):
            h.xdotool("mousemove", x + 300 + 20 * step, y + 15 + 10 * step)
            time.sleep(0.1)
        h.xdotool("mouseup", 1)
        moved = lambda: self.program_.main_window(timeout=5)["rect"][:2]
        self.assertTrue(h.wait_until(lambda: moved() == [x + 80, y + 40], 5, h.READER_POLL),
                        f"the window is at {moved()}, not at {[x + 80, y + 40]}")
        self.assertEqual(self.program_.main_window(timeout=5)["rect"][2:], [1046, 700])

    def test_the_window_menu_opens_on_alt_space_and_on_its_button(self):
        window = self.start()
        for opening in (lambda: h.xdotool("key", "alt+space"),
                        lambda: h.click(*on_screen(window, look.icon_button()))):
            opening()
            menu = self.program_.find("--class", "#32768", timeout=10)
            self.assertIsNotNone(menu, "the window menu did not open")
            left, top = menu["rect"][:2]
            self.assertLess(abs(left - window["rect"][0]), 40, "the menu is not under the window-menu button")
            self.assertGreaterEqual(top, window["rect"][1] + look.TITLE_HEIGHT[4] - 6)
            h.xdotool("key", "Escape")
            self.assertTrue(h.wait_until(lambda: not self.program_.read("--class", "#32768"), 10, h.READER_POLL))
        self.assertTrue(self.program_.running())

    def test_a_check_box_toggles_on_a_click_in_its_picture_and_its_state(self):
        window = self.start()
        box = next(c for c in window["children"] if c["text"] == "修改装备")
        cx, cy = look.client_origin()
        left, top, width, height = box["rect"]
        # Inside the mark (13 pixels, centred in the height): clear of its
        # edge and of the focus outline round the whole control.
        region = (cx + left + 2, cy + top + (height - 13) // 2 + 2, 9, 9)
        before = look.window_picture(window["rect"]).region(*region)
        h.click(*h.screen_point(window, box))
        checked = lambda: next(c for c in self.program_.main_window(timeout=5)["children"] if c["hwnd"] == box["hwnd"])["checked"]
        self.assertTrue(h.wait_until(lambda: checked() == 1, 5, h.READER_POLL), "the check box did not check itself")
        h.xdotool("mousemove", window["rect"][0] + 500, window["rect"][1] + 300)  # no longer pointed at
        # The mark repaints as the pointer leaves (Wine notices that on a
        # timer of its own): the checked mark, once it holds still.
        seen = []

        def checked_mark_settled():
            seen.append(look.window_picture(window["rect"]).region(*region))
            return len(seen) >= 2 and seen[-1] == seen[-2] and look.mean_distance(before, seen[-1]) > 5
        self.assertTrue(h.wait_until(checked_mark_settled, 10, 0.2),
                        f"the mark looks the same checked: {look.mean_distance(before, seen[-1]) if seen else None}")

    def test_tab_moves_the_focus_and_the_focused_control_shows_it(self):
        window = self.start()
        first = next(c for c in window["children"] if c["text"] == "刷新网页")
        h.click(*h.screen_point(window, first))
        focus = lambda: self.program_.main_window(timeout=5)["focus"]
        self.assertTrue(h.wait_until(lambda: focus() == first["hwnd"], 5, h.READER_POLL))
        # Round the tab stops (the web area among them) to the next button or check box.
        controls = {c["hwnd"]: c for c in window["children"] if c["kind"].endswith(("push button", "check box"))}
        control = None
        for _ in range(len(window["children"]) + 1):
            before = focus()
            h.xdotool("key", "Tab")
            self.assertTrue(h.wait_until(lambda: focus() != before, 5, h.READER_POLL), "Tab left the focus where it was")
            if focus() in controls and focus() != first["hwnd"]:
                control = controls[focus()]
                break
        self.assertIsNotNone(control, "Tab never came to another button or check box")
        cx, cy = look.client_origin()
        left, top, width, height = control["rect"]
        shown = lambda: sum(near(p, FOCUS, 30) for p in look.window_picture(window["rect"]).region(
            cx + left, cy + top, width, height))
        self.assertTrue(h.wait_until(lambda: shown() > 10, 5, 0.2), f"no focus outline on {control['text']}")


class NoticeTest(h.WineTest):
    def test_the_new_version_notice_wears_the_skins_frame(self):
        # The notice lives 5 s, and on a busy machine the reader may report it
        # late: the screen is also recorded from the flag's request on.
        recorder = ScreenRecorder()
        self.addCleanup(recorder.stop)

        def flag(handler):
            recorder.start()
            return h.Response(b"0")
        self.site({h.PAGE_PATH: h.Response(b"http://127.0.0.1/download.htm"), h.FLAG_PATH: flag})
        program = self.program()
        program.start()
        box = program.dialog()
        self.assertIsNotNone(box, "no notice\n" + program.describe())
        rect = box["rect"]
        client_top = box["client"][1] - rect[1]
        seen = {}

        def framed(screen):
            picture = screen.cut(*rect)
            seen.update(corner=picture.pixel(0, 0),
                        title=look.mean_colour(picture.region(40, 2, rect[2] - 80, client_top - 4)))
            title = seen["title"]
            return near(seen["corner"], FRAME_BORDER) and title[2] > title[0] + 10 and max(title) < 110
        now = h.wait_until(lambda: framed(look.Picture()), 2, 0.2)
        self.assertTrue(now or any(framed(screen) for screen in recorder.stop()),
                        f"not the skin's frame: corner {seen['corner']}, title bar {seen['title']} (want night blue)")


class ScreenRecorder:
    """The screen twice a second from `start` to `stop`: its last pictures."""

    def __init__(self, keep=16):
        self.pictures = collections.deque(maxlen=keep)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._record, daemon=True)

    def start(self):
        if not self._thread.is_alive() and not self._stop.is_set():
            self._thread.start()

    def _record(self):
        while not self._stop.is_set():
            self.pictures.append(look.Picture())
            self._stop.wait(0.5)

    def stop(self):
        self._stop.set()
        if self._thread.is_alive():
            self._thread.join()
        return list(self.pictures)


@h.cases([("english", {"locale": "en_US.UTF-8"}), ("chinese", {"locale": "zh_CN.UTF-8"})])
class LikeLinuxTest(h.WineTest):
    """The Windows program with skin 4 against the Linux program with skin 4,
    region by region; the web area is left out (it is another engine)."""

    # Per region: the largest mean pixel distance (text set by another font
    # engine moves its pixels) and the largest distance of the mean colours.
    TOLERANCE = {"title bar": (8, 5), "title bar's left end": (6, 4), "close button": (14, 10),
                 "bottom row": (12, 6), "标签1": (18, 12)}
    DEFAULT_TOLERANCE = (3, 2)  # the frame's edges: one colour each
    CONTROL_TOLERANCE = (16, 12)

    def check(self, case):
        path, reason = look.linux_program()
        if path is None:
            # scripts/test builds the Linux program first: there, this is a fault.
            self.assertFalse(os.environ.get("QZ_LINUX_PROGRAM_REQUIRED"), reason)
            self.skipTest(reason)
        self.site(h.update_routes())
        linux = look.LinuxProgram(path, case["locale"])
        self.addCleanup(linux.cleanup)
        rect = linux.window_rect()
        self.assertIsNotNone(rect, "the Linux program showed no window")
        linux_picture = settled_picture(rect)
        linux.cleanup()
        program = self.program(locale=case["locale"])
        window = self.start_until_window(program)
        h.xdotool("mousemove", 0, 0)
        windows_picture = settled_picture(window["rect"])
        distances = look.region_distances(linux_picture, windows_picture, look.compared_regions())
        failed = {}
        for name, (pixels, mean) in distances.items():
            tolerance = self.TOLERANCE.get(name, self.CONTROL_TOLERANCE if name in look.CONTROLS else self.DEFAULT_TOLERANCE)
            if pixels > tolerance[0] or mean > tolerance[1]:
                failed[name] = (round(pixels, 1), round(mean, 1), tolerance)
        if failed:
            os.makedirs(h.SHOTS, exist_ok=True)
            for name, picture in (("linux", linux_picture), ("windows", windows_picture)):
                picture.save(os.path.join(h.SHOTS, f"like-linux-{case['locale']}-{name}.ppm"))
        self.assertEqual(failed, {}, f"regions unlike the Linux program's (pixels, mean, tolerance); all: "
                         f"{ {n: (round(a, 1), round(b, 1)) for n, (a, b) in distances.items()} }")


if __name__ == "__main__":
    unittest.main()
