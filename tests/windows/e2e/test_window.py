"""The Windows program's main window read from outside under Wine: its title,
place and frame, every control's kind, text and place, and how the controls
answer real clicks; every road by which the window closes."""
import os
import time
import unittest

import frame_look as look
import win_harness as h
from test_kit import CLOSE_HOVER, near, settled_picture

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


# How the kit paints the captions in the program's skin (4): the buttons' and
# check boxes' in its text colour, after a check mark and its gap that take
# 16 pixels at 96 DPI, a button's inside its one-pixel edge; the label's red,
# as the program asks.
SKIN_TEXT = (0x1b, 0x24, 0x33)
SKIN_MARK_AND_GAP = 16
SKIN_BUTTON_EDGE = 1


def ink_box(picture, area, is_ink):
    """The box (left, top, right, bottom; inclusive) round the pixels of
    `area` (x, y, width, height in the picture) that `is_ink` takes for
    the caption's, or None when there are none."""
    x0, y0, width, height = area
    xs, ys = [], []
    for y in range(y0, min(y0 + height, picture.height)):
        for x in range(x0, min(x0 + width, picture.width)):
            if is_ink(picture.pixel(x, y)):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def caption_as_drawn(test, picture, client, control, dpi):
    """A player reads the caption whole, as the kit drew it in the skin's
    font: its letters lie inside the room the control gives them and off
    the edges there, where a caption too long is cut (the label's, drawn
    unclipped, would run past its rectangle or onto a second line).
    `client` is the client area's offset in the window's `picture`."""
    left, top, width, height = control["rect"]
    x, y = client[0] + left, client[1] + top
    if control["kind"] == "label":
        found = ink_box(picture, (x, y, 2 * width, 2 * height), h.linux.is_red)
        room = (x, y, x + width - 1, y + height - 1)
    elif control["kind"] == "push button":
        edge = at_dpi(SKIN_BUTTON_EDGE, dpi)
        found = ink_box(picture, (x, y, width, height), lambda p: look.colour_distance(p, SKIN_TEXT) <= 60)
        room = (x + edge + 1, y, x + width - edge - 2, y + height - 1)
    else:
        mark = at_dpi(SKIN_MARK_AND_GAP, dpi) - 1
        found = ink_box(picture, (x + mark, y, width - mark, height), lambda p: look.colour_distance(p, SKIN_TEXT) <= 60)
        room = (x + mark, y, x + width - 2, y + height - 1)
    test.assertIsNotNone(found, f"no caption drawn in {control['text']}")
    inside = room[0] <= found[0] and room[1] <= found[1] and found[2] <= room[2] and found[3] <= room[3]
    test.assertTrue(inside, f"{control['text']}: its letters span {found}, its room is {room}")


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
        picture = settled_picture(window["rect"], 0.3)
        client = (window["client"][0] - window["rect"][0], window["client"][1] - window["rect"][1])
        for control in window["children"][:-1]:
            with self.subTest(control=control["text"]):
                self.assert_read_by_msaa(window, control)
                caption_as_drawn(self, picture, client, control, 96)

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


def at_dpi(pixels, dpi):
    """Pixels at 96 DPI at `dpi`, rounded to the nearest (halves up), as the
    program scales them."""
    return (2 * pixels * dpi + 96) // 192


SKIN_TITLE_HEIGHT = 30  # the program's own skin's title bar, at 96 DPI
# The program's icon as the shell and the taskbar pick from it at any scale.
ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]


def dpi_case(dpi, screen, work_area, layout_dpi):
    return {"dpi": dpi, "screen": screen, "work_area": work_area, "layout_dpi": layout_dpi}


# The player's display scale (LogPixels), the screen, what its taskbar leaves
# free, and the DPI the window is laid out at: the scale itself where the
# window fits, else the largest below it at which it does.
DPI_CASES = [
    ("125_percent_on_a_large_screen", dpi_case(120, "1920x1080x24", None, 120)),
    # A common laptop at 150 % with a 40-pixel taskbar: 1569 x 1050 would hide
    # the bottom row under the taskbar.
    ("150_percent_laptop_above_its_taskbar", dpi_case(144, "1920x1080x24", (0, 0, 1920, 1040), 142)),
    ("125_percent_on_a_small_laptop", dpi_case(120, "1366x768x24", (0, 0, 1366, 728), 99)),
    # A taskbar along the top: the window is centred in what is left below it.
    ("150_percent_below_a_top_taskbar", dpi_case(144, "1920x1200x24", (0, 40, 1920, 1160), 144)),
]


@h.cases(DPI_CASES)
class HighDpiLayoutTest(h.WineTest):
    """The window built at another DPI than 96: placed in the work area of
    its monitor, laid out at a DPI at which all of it fits there, every
    control scaled with its font, so captions stay whole, and the kit's frame
    in the same proportion. Only the primary monitor is seen under Wine: a
    real taskbar's work area and monitors of different scales need Windows."""

    def check(self, case):
        self.site(h.update_routes())
        program = self.program(locale="zh_CN.UTF-8", screen={"dpi": case["dpi"], "work_area": case["work_area"]}
                               if case["work_area"] else {"dpi": case["dpi"]})
        window = self.start_until_window(program)
        self.assertEqual(window["system_dpi"], case["dpi"], "the display scale was not taken up")
        work = case["work_area"] or (0, 0, *h.screen_size())
        self.assertEqual(window["work_area"], list(work))
        self.assertEqual(window["layout_dpi"], case["layout_dpi"], "the layout's DPI kept on the window")
        self.assert_place(window, work, case["layout_dpi"])
        self.assert_frame_in_proportion(window, case["layout_dpi"])
        self.assert_close_button_in_proportion(window, case["layout_dpi"])
        self.assert_controls_scaled(window, case["layout_dpi"])
        self.assert_icons(window)
        self.assert_page_scale(program, case["dpi"], case["layout_dpi"])

    def assert_place(self, window, work, dpi):
        x, y, width, height = work
        size = [at_dpi(1046, dpi), at_dpi(700, dpi)]
        self.assertEqual(window["rect"], [x + (width - size[0]) // 2, y + (height - size[1]) // 2, *size])
        self.assert_inside(window["rect"], work, "the window")

    def assert_inside(self, rect, area, what):
        left, top, width, height = rect
        x, y, area_width, area_height = area
        self.assertTrue(x <= left and y <= top and left + width <= x + area_width and top + height <= y + area_height,
                        f"{what} {rect} is not inside the work area {list(area)}")

    def assert_frame_in_proportion(self, window, dpi):
        x, y = window["rect"][:2]
        cx, cy, cwidth, cheight = window["client"]
        border = at_dpi(1, dpi)
        self.assertEqual([cx - x, cy - y], [border, border + at_dpi(SKIN_TITLE_HEIGHT, dpi)],
                         "the frame is not in the window's proportion")
        self.assertEqual([cwidth, cheight], [window["rect"][2] - 2 * border,
                                             window["rect"][3] - 2 * border - at_dpi(SKIN_TITLE_HEIGHT, dpi)])

    def assert_close_button_in_proportion(self, window, dpi):
        """Pointed at, the close button lights up over the whole of its
        scaled face (24 x 22 at 96 DPI, 4 pixels in from the bar's end),
        and not beside it."""
        border, bar = at_dpi(1, dpi), at_dpi(SKIN_TITLE_HEIGHT, dpi)
        width, height = at_dpi(look.BUTTON[0], dpi), at_dpi(look.BUTTON[1], dpi)
        left = window["rect"][2] - border - at_dpi(4, dpi) - width
        top = border + (bar - height) // 2
        x, y = window["rect"][:2]
        h.xdotool("mousemove", x + left + width - at_dpi(3, dpi), y + top + height // 2)

        def faces():
            picture = look.window_picture(window["rect"])
            return {"left end": picture.pixel(left + at_dpi(3, dpi), top + height // 2),
                    "bottom end": picture.pixel(left + width // 2, top + height - at_dpi(2, dpi)),
                    "beside": picture.pixel(left - at_dpi(3, dpi), top + height // 2)}
        lit = h.wait_until(lambda: near(faces()["left end"], CLOSE_HOVER), 5)
        seen = faces()
        self.assertTrue(lit and near(seen["bottom end"], CLOSE_HOVER), f"not lit over its scaled face: {seen}")
        self.assertFalse(near(seen["beside"], CLOSE_HOVER), f"lit beyond its scaled face: {seen}")
        h.xdotool("mousemove", x + window["rect"][2] // 2, y + window["rect"][3] // 2)

    def assert_controls_scaled(self, window, dpi):
        cx, cy = window["client"][:2]
        picture = settled_picture(window["rect"], 0.3)
        client = (cx - window["rect"][0], cy - window["rect"][1])
        for control, (kind, text, left, top, width, height, _) in zip(window["children"], CONTROLS):
            with self.subTest(control=text):
                self.assertEqual(control["rect"], [at_dpi(n, dpi) for n in (left, top, width, height)])
                if kind is None:
                    continue  # the web area is cut off by the window, which is inside
                self.assert_inside([cx + control["rect"][0], cy + control["rect"][1], *control["rect"][2:]],
                                   window["work_area"], "the control")
                caption_as_drawn(self, picture, client, control, dpi)

    def assert_page_scale(self, program, dpi, layout_dpi):
        """The page is drawn at the window's scale, not at a monitor's own
        (the program is aware of the system's DPI only), and zoomed down as
        far as the window was fitted down."""
        def settings():
            return [(r["event"], r.get("value", r.get("scale", r.get("factor")))) for r in program.engine_log()
                    if r["event"] in ("detect_monitor_scale", "rasterization_scale", "zoom")]
        self.assertTrue(h.wait_until(lambda: len(settings()) >= 3, 20, 0.2), settings())
        seen = settings()
        self.assertEqual(seen[:2], [("detect_monitor_scale", False), ("rasterization_scale", dpi / 96)])
        self.assertEqual(seen[2][0], "zoom")
        self.assertAlmostEqual(seen[2][1], layout_dpi / dpi, places=6)

    def assert_icons(self, window):
        """The program's icon offers every size the shell and the taskbar
        pick from at any scale. Which of them the window's class carries is
        not seen from here: Wine describes neither another process's window
        class nor its icons, so the window builder's own test reads them in
        its process."""
        self.assertEqual(window["icons"]["exe_group"], [[n, n] for n in ICON_SIZES])


for _name, _case in DPI_CASES:
    getattr(HighDpiLayoutTest, f"test_{_name}").screen = _case["screen"]


KIT_THAT_REFUSES = os.environ.get("QZ_WIN_KIT_THAT_REFUSES", os.path.join(
    h.BUILD, "tests", "windows", "e2e", "qz_win_kit_that_refuses.dll"))


def font_case(locale, stock_height, screen=None, work_area=None):
    return {"locale": locale, "stock_height": stock_height, "screen": screen or {}, "work_area": work_area}


# Wine's stock GUI font, as Windows', differs between language editions:
# Chinese systems' is larger than western ones'. Each row first checks that
# the system really gives the stock height it is written for: a Chinese row
# whose stock font were the western one's could no longer tell the system's
# font from a height the program made up.
FONT_CASES = [
    ("chinese_system", font_case("zh_CN.UTF-8", -12)),
    ("western_system", font_case("en_US.UTF-8", -11)),
    ("chinese_system_at_125_percent_fitted_down", font_case("zh_CN.UTF-8", -15, {"dpi": 120}, (0, 0, 1366, 728))),
]


@h.cases(FONT_CASES)
class SystemFontTest(h.WineTest):
    """Without the skin (a kit in its place that refuses every skin), the
    system draws the controls in the font the program gives them: the
    system's own GUI font at the window's layout DPI. Seen in the red
    label's letters, as wide as its text is in that font (measured by the
    reader: the stock font scaled by the layout over the system DPI)."""

    def check(self, case):
        self.site(h.update_routes())
        with open(KIT_THAT_REFUSES, "rb") as f:
            kit = f.read()
        screen = dict(case["screen"], **({"work_area": case["work_area"]} if case["work_area"] else {}))
        program = self.program(locale=case["locale"], kit=kit, screen=screen)
        window = self.start_until_window(program)
        self.assertEqual(window["gui_font_height"], case["stock_height"], "the system's stock GUI font")
        label = by_text(window, CONTROLS[0][1])
        picture = settled_picture(window["rect"], 0.3)
        x = window["client"][0] - window["rect"][0] + label["rect"][0]
        y = window["client"][1] - window["rect"][1] + label["rect"][1]
        ink = ink_box(picture, (x, y, *label["rect"][2:]), h.linux.is_red)
        self.assertIsNotNone(ink, "the label drew no red letters")
        drawn, measured = ink[2] - ink[0] + 1, label["caption_width"]
        facts = (f"drawn {drawn} pixels wide, {measured} in the stock font (height {window['gui_font_height']} "
                 f"at {window['system_dpi']} DPI) at {window['layout_dpi']} DPI")
        self.assertTrue(measured - 4 <= drawn <= measured, facts)


for _name, _case in FONT_CASES:
    if _case["work_area"]:
        getattr(SystemFontTest, f"test_{_name}").screen = "1366x768x24"


class FittedDownNoticeTest(h.WineTest):
    """The notice comes after the skin is on and is dressed as the system
    makes it, on a screen the main window was fitted down on (125 % on a
    1366 x 728 work area: the window laid out at 99 DPI). A message box has
    no layout DPI of its own: the system lays its text and button out at the
    system's DPI and gives it the system's dialog frame, which the kit only
    paints over (it fits no insets of its own to a dialog), its title bar's
    buttons sized at that same DPI each time it paints. So nothing in the box
    is fitted at creation at a DPI that could change after. The error box is
    a message box of the same kind."""

    def test_the_notice_keeps_the_systems_dialog_frame_on_a_fitted_down_screen(self):
        self.site(h.update_routes(b"0", b"file:///etc/passwd"))
        program = self.program(screen={"dpi": 120, "work_area": (0, 0, 1366, 728)})
        program.start()
        notice = program.dialog(timeout=120)
        self.assertIsNotNone(notice, "no notice appeared\n" + program.describe())
        self.assertEqual(notice["system_dpi"], 120)
        x, y, width, height = notice["rect"]
        cx, cy, cwidth, cheight = notice["client"]
        frame_x, frame_y, caption = notice["dialog_frame"]
        self.assertEqual([cx - x, cy - y, x + width - cx - cwidth, y + height - cy - cheight],
                         [frame_x, frame_y + caption, frame_x, frame_y], "the frame is not the system's dialog frame")
        for child in notice["children"]:
            if child["visible"]:
                left, top, child_width, child_height = child["rect"]
                self.assertTrue(0 <= left and 0 <= top and left + child_width <= cwidth and top + child_height <= cheight,
                                f"{child['text']} {child['rect']} is not inside the client area {cwidth} x {cheight}")


FittedDownNoticeTest.test_the_notice_keeps_the_systems_dialog_frame_on_a_fitted_down_screen.screen = "1366x768x24"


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


def alike(a, b, tolerance=30):
    """Two colours a smoothed edge or a gradient may tell apart: each channel
    within `tolerance` (`near` is the strict comparison, of a skin's own
    colour on the screen)."""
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
            return seen["red"] > 60 and alike(seen["face"], seen["around"])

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
