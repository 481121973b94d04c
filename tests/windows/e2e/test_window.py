"""The Windows program's main window read from outside under Wine: its title,
place and frame, every control's kind, text and place, and how the controls
answer real clicks; every road by which the window closes."""
import time
import unittest

import win_harness as h

# The controls from the top of the stacking order down: kind as the class and
# style make it, text byte for byte, place in the client area. The web area
# is a plain panel for now, wider than the client area (its right edge is cut
# off by the window), and is checked by its place alone.
CONTROLS = [
    # kind              text                                   left top  width height tab stop
    ("label", "辅助承诺：永久免费，无毒,无后门程序", 736, 640, 264, 24, False),
    ("auto check box", "优化缓存", 528, 640, 96, 24, True),
    ("auto check box", "完爆 BOSS", 424, 640, 80, 24, True),
    ("auto check box", "修改装备", 336, 640, 80, 24, True),
    ("auto check box", "修改金钱9999", 240, 640, 96, 24, True),
    ("push button", "线程优化", 152, 640, 72, 24, True),
    ("push button", "清理白屏", 80, 640, 72, 24, True),
    ("push button", "刷新网页", 8, 640, 72, 24, True),
    (None, None, 0, 0, 1064, 632, True),
]
CHECK_BOXES = [text for kind, text, *_ in CONTROLS if kind == "auto check box"]
BUTTONS = [text for kind, text, *_ in CONTROLS if kind == "push button"]


# What a check box puts before its caption beside the mark, and what a push
# button keeps free on each side of its caption (its edge and a pixel of air).
CHECK_MARK_GAP = 4
BUTTON_EDGE = 3


def by_text(window, text):
    return next(c for c in window["children"] if c["text"] == text)


def check_states(window):
    return {text: by_text(window, text)["checked"] for text in CHECK_BOXES}


def layout_case(locale):
    return {"locale": locale}


@h.cases([
    ("chinese_code_page", layout_case("zh_CN.UTF-8")),
    # Wine's code page follows LC_CTYPE: 1252 here, where 936 bytes passed
    # to an "A" function would come out garbled.
    ("western_code_page", layout_case("en_US.UTF-8")),
])
class LayoutTest(h.WineTest):
    def check(self, case):
        self.site(h.update_routes())
        program = self.program(locale=case["locale"])
        window = self.start_until_window(program)
        self.assert_frame(window)
        self.assert_controls(window)

    def assert_frame(self, window):
        self.assertEqual(window["title"].encode(), h.TITLE.encode())
        self.assertEqual(window["rect"], [*h.centred_place(), 1046, 700])
        flags = {name: window[name] for name in ("caption", "sysmenu", "thickframe", "minimizebox", "maximizebox",
                                                 "topmost", "popup")}
        self.assertEqual(flags, {"caption": True, "sysmenu": True, "thickframe": False, "minimizebox": False,
                                 "maximizebox": False, "topmost": False, "popup": False})
        self.assertEqual(window["owner"], 0, "the window has an owner")
        x, y, width, height = window["rect"]
        cx, cy, cwidth, cheight = window["client"]
        self.assertTrue(x < cx and y < cy and cx + cwidth < x + width and cy + cheight < y + height,
                        f"client area {window['client']} not inside the frame {window['rect']}")

    def assert_controls(self, window):
        children = window["children"]
        self.assertEqual(len(children), len(CONTROLS), children)
        # The web area's kind and text are its own business: None is not compared.
        seen = [(c["kind"] if kind else None, c["text"].encode() if text else None, c["rect"], c["tabstop"],
                 c["visible"], c["enabled"]) for c, (kind, text, *_) in zip(children, CONTROLS)]
        expected = [(kind, text.encode() if text else None, [left, top, width, height], tab, True, True)
                    for kind, text, left, top, width, height, tab in CONTROLS]
        self.assertEqual(seen, expected)
        web = window["children"][-1]
        self.assertNotIn(web["kind"], ("label", "push button", "auto check box"), "the web area is a plain control")
        self.assertGreater(web["rect"][2], window["client"][2], "the web area is not cut off at the right edge")
        for control in window["children"][:-1]:
            with self.subTest(control=control["text"]):
                self.assert_read_by_msaa(window, control)
                self.assert_caption_fits(control)

    def assert_caption_fits(self, control):
        """A player reads every caption whole in its described rectangle: the
        text in the default GUI font, plus the check mark and its gap, or a
        button's edges, within the control's width."""
        self.assertGreater(control["caption_width"], 0, "the caption could not be measured")
        room = control["rect"][2]
        around = {"auto check box": control["check_mark_width"] + CHECK_MARK_GAP,
                  "push button": 2 * BUTTON_EDGE}.get(control["kind"], 0)
        self.assertLessEqual(control["caption_width"] + around, room,
                             f"{control['text']} needs {control['caption_width']} + {around} of {room} pixels")

    def assert_read_by_msaa(self, window, control):
        """What a screen reader is told: the control's text as its name, and
        its place on the screen."""
        self.assertIsNotNone(control["msaa"], "no accessible object")
        x, y = window["client"][:2]
        left, top, width, height = control["rect"]
        self.assertEqual(control["msaa"]["name"].encode(), control["text"].encode())
        self.assertEqual(control["msaa"]["location"], [x + left, y + top, width, height])


class SmallScreenTest(h.WineTest):
    """Registered with a 1024 x 768 screen: the window is wider than the
    screen and starts left of it."""

    def test_window_starts_partly_off_the_screen(self):
        self.site(h.update_routes())
        program = self.program()
        window = self.start_until_window(program)
        self.assertEqual(window["rect"], [*h.centred_place(), 1046, 700])


SmallScreenTest.test_window_starts_partly_off_the_screen.screen = "1024x768x24"


class ControlsTest(h.WineTest):
    def test_check_box_toggles_on_a_click_and_a_button_changes_nothing(self):
        self.site(h.update_routes())
        program = self.program()
        window = self.start_until_window(program)
        self.assertEqual(check_states(window), dict.fromkeys(CHECK_BOXES, 0), "checked at creation")
        for text in CHECK_BOXES:
            with self.subTest(check_box=text):
                before = check_states(program.main_window())
                h.click(*h.screen_point(window, by_text(window, text)))
                self.assertEqual(self.states_once_changed(program, before), dict(before, **{text: 1}))
        for text in BUTTONS:
            h.click(*h.screen_point(window, by_text(window, text)))
        time.sleep(0.5)  # what a button might set off has had its moment
        after = program.main_window(timeout=5)
        self.assertIsNotNone(after, "a button closed the window")
        self.assertTrue(program.running(), "a button ended the program")
        self.assertEqual(check_states(after), dict.fromkeys(CHECK_BOXES, 1), "a button changed a check box")
        h.click(*h.screen_point(window, by_text(window, CHECK_BOXES[0])))
        self.assertEqual(self.states_once_changed(program, check_states(after)),
                         dict(dict.fromkeys(CHECK_BOXES, 1), **{CHECK_BOXES[0]: 0}), "a second click did not clear")

    def states_once_changed(self, program, before, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            states = check_states(program.main_window(timeout=5))
            if states != before or time.monotonic() > deadline:
                return states
            time.sleep(h.READER_POLL)


def most_common(pixels):
    return max(set(pixels), key=pixels.count)


def near(a, b, tolerance=30):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class LabelTest(h.WineTest):
    def test_label_is_red_text_on_the_face_of_the_window(self):
        """What a person sees of the label: red letters, drawn over the same
        face as the row around it (no box of another colour)."""
        self.site(h.update_routes())
        program = self.program()
        window = self.start_until_window(program)
        x, y = window["client"][:2]
        left, top, width, height = by_text(window, CONTROLS[0][1])["rect"]
        seen = {}

        def painted():
            shot = h.linux.Screenshot()
            label = shot.region(x + left, y + top, width, height)
            beside = shot.region(x + left - 90, y + top, 80, height)  # the gap after the last check box
            seen.update(red=sum(map(h.linux.is_red, label)), face=most_common(label), around=most_common(beside))
            return seen["red"] > 60 and near(seen["face"], seen["around"])

        # The first paint after the window is shown may still be on its way.
        self.assertTrue(h.wait_until(painted, 5, 0.2),
                        f"{seen['red']} red pixels in the label (want > 60); its background {seen['face']}, "
                        f"the face around it {seen['around']}")


def press_escape_on(text):
    def action(test, program, window):
        control = by_text(window, text)
        h.click(*h.screen_point(window, control))
        test.assertTrue(h.wait_until(lambda: program.main_window(timeout=5)["focus"] == control["hwnd"], 5, h.READER_POLL),
                        f"the focus never came to {text}")
        h.xdotool("key", "Escape")
    return action


def press_alt_f4(test, program, window):
    h.xdotool("key", "alt+F4")


def click_close_button(test, program, window):
    h.click(*h.close_button_point(window))


def close_from_system_menu(test, program, window):
    # The system menu opens on Alt+Space; its Close item's key is C.
    h.xdotool("key", "alt+space")
    test.assertIsNotNone(program.find("--class", "#32768", timeout=10), "the system menu did not open")
    h.xdotool("key", "c")


@h.cases([
    ("escape_on_a_button", press_escape_on("清理白屏")),
    ("escape_on_a_check_box", press_escape_on("修改装备")),
    ("alt_f4", press_alt_f4),
    ("close_button", click_close_button),
    ("system_menu_close", close_from_system_menu),
])
class CloseTest(h.WineTest):
    """Every road to the end ends the program with status 0."""

    def check(self, action):
        self.site(h.update_routes())
        program = self.program()
        window = self.start_until_window(program)
        action(self, program, window)
        self.assertEqual(program.wait(15), 0)


if __name__ == "__main__":
    unittest.main()
