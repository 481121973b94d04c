"""The main window seen from outside: when it appears, where, what it shows,
how its controls behave, and every road by which it closes."""
import os
import time
import unittest

import a11y
import harness as h

# The window as a screen reader finds it: each control's role, the name it
# reads out (the control's text, byte for byte), and its place in pixels from
# the top-left corner of the client area.
CONTROLS = [
    # role          name                                    left top  width height
    ("label", "辅助承诺：永久免费，无毒,无后门程序", 736, 640, 264, 24),
    ("check box", "优化缓存", 528, 640, 96, 24),
    ("check box", "完爆 BOSS", 424, 640, 80, 24),
    ("check box", "修改装备", 336, 640, 80, 24),
    ("check box", "修改金钱9999", 240, 640, 96, 24),
    ("push button", "线程优化", 152, 640, 72, 24),
    ("push button", "清理白屏", 80, 640, 72, 24),
    ("push button", "刷新网页", 8, 640, 72, 24),
    (h.WEB_VIEW_ROLE, h.WEB_VIEW_NAME, 0, 0, 1064, 632),
]
CHECK_BOXES = [name for role, name, *_ in CONTROLS if role == "check box"]


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.site = h.Site(h.UPDATE_HOST, h.default_routes()).__enter__()
        self.program = h.Program(h.PROBE)
        self.addCleanup(self.program.cleanup)
        self.addCleanup(self.site.__exit__)

    def start(self):
        self.program.start()
        window = h.find_window(process=self.program.process)
        self.assertIsNotNone(window, "the main window never appeared:\n" + self.program.stderr())
        return window

    def client_origin(self, window):
        """The client area's top-left corner on screen: the window's left
        frame edge plus one, and just under the title bar, found as the first
        row under it where the page's colour begins."""
        x, y, _, _ = h.window_geometry(window)
        found = []

        def page_row():
            shot = h.Screenshot()
            found[:] = [row for row in range(y + 10, y + 80) if shot.pixel(x + 500, row) == (0x20, 0x30, 0x40)][:1]
            return bool(found)

        self.assertTrue(h.wait_until(page_row, 15), "the page never showed in the client area")
        return x + 1, found[0]

    def test_shown_after_the_creation_handler_returned(self):
        window = self.start()
        seen = time.monotonic()
        marks = dict(self.program.milestones())
        self.assertLess(marks["created"], marks["handler-returned"])
        self.assertLess(marks["handler-returned"], marks["shown"])
        self.assertLess(marks["handler-returned"], seen)
        self.assertIsNotNone(window)

    def test_outer_geometry_and_centred_position(self):
        window = self.start()
        width, height = (int(v) for v in os.environ.get("QZ_SCREEN", "1280x800x24").split("x")[:2])
        expected = (int((width - 1046) / 2), int((height - 700) / 2), 1046, 700)
        self.assertTrue(h.wait_until(lambda: h.window_geometry(window) == expected, 5),
                        f"{h.window_geometry(window)} != {expected}")

    def test_label_text_is_red_on_the_bottom_row(self):
        window = self.start()
        left, top = self.client_origin(window)
        shot = h.Screenshot()
        label = shot.region(left + 736, top + 640, 264, 24)
        elsewhere = shot.region(left + 8, top + 600, 500, 24)
        self.assertGreater(sum(map(h.is_red, label)), 60)
        self.assertEqual(sum(map(h.is_red, elsewhere)), 0)

    def test_check_box_toggles_and_button_does_nothing(self):
        window = self.start()
        left, top = self.client_origin(window)
        check_box, button = (left + 250, top + 652), (left + 30, top + 652)

        def click(point):
            h.xdotool("mousemove", *point, "click", 1)
            time.sleep(0.2)

        def box():
            # Seen with the focus on the button and the pointer away, so only
            # the mark can differ between two looks.
            click(button)
            h.xdotool("mousemove", 5, 5)
            time.sleep(0.3)
            return h.Screenshot().region(left + 240, top + 644, 18, 16)

        unchecked = box()
        click(check_box)
        checked = box()
        self.assertNotEqual(checked, unchecked, "the check box did not toggle")
        self.assertEqual(box(), checked, "pressing a button changed the check box")
        self.assertIsNone(self.program.process.poll())
        click(check_box)
        self.assertEqual(box(), unchecked, "a second click did not clear the mark")

    def test_current_directory_is_the_executables(self):
        self.start()
        cwd = os.readlink(f"/proc/{self.program.process.pid}/cwd")
        self.assertEqual(cwd, self.program.dir)
        self.assertNotEqual(cwd, self.program.root)


class TreeTest(unittest.TestCase):
    """The window read from the accessibility tree, as a screen reader reads it."""

    def setUp(self):
        self.site = h.Site(h.UPDATE_HOST, h.default_routes()).__enter__()
        self.addCleanup(self.site.__exit__)
        self.program = h.Program(h.PROBE)
        self.addCleanup(self.program.cleanup)
        self.program.start()
        self.assertIsNotNone(h.find_window(process=self.program.process), self.program.stderr())
        self.tree = self.read()

    def read(self, until=lambda tree: True):
        def complete(tree):
            return all(tree.find(role, name) for role, name, *_ in CONTROLS) and until(tree)
        tree = self.program.accessible_tree(complete)
        self.assertIsNotNone(tree, "the program published no accessibility tree")
        return tree

    def window(self, tree):
        return tree.one("frame")

    def client_area(self, tree):
        """The control that holds the nine controls."""
        parent = tree.parent_of(tree.one("push button", "刷新网页"))
        self.assertIsNotNone(parent)
        return parent

    def test_window_name_is_its_title_and_its_extent_the_centred_outer_size(self):
        width, height = (int(v) for v in os.environ.get("QZ_SCREEN", "1280x800x24").split("x")[:2])
        window = self.window(self.tree)
        self.assertEqual(window.name.encode(), h.TITLE.encode())
        self.assertEqual(window.extent, (int((width - 1046) / 2), int((height - 700) / 2), 1046, 700))

    def test_every_control_has_its_role_name_and_place(self):
        client = self.client_area(self.tree)
        cx, cy = client.extent[:2]
        wx, wy, ww, wh = self.window(self.tree).extent
        self.assertTrue(wx <= cx and wy < cy and cx + client.extent[2] <= wx + ww and cy + client.extent[3] <= wy + wh,
                        f"client area {client.extent} not inside the window {(wx, wy, ww, wh)}")
        seen = [(c.role, c.name.encode(), (c.extent[0] - cx, c.extent[1] - cy, *c.extent[2:])) for c in client.children]
        expected = [(role, name.encode(), tuple(place)) for role, name, *place in CONTROLS]
        self.assertCountEqual(seen, expected, self.tree.dump())

    def test_check_boxes_toggle_on_a_click_and_buttons_change_nothing(self):
        def checked(tree):
            return {name: "checked" in tree.one("check box", name).states for name in CHECK_BOXES}

        def click(node):
            x, y, width, height = node.extent
            h.xdotool("mousemove", x + width // 2, y + height // 2, "click", 1)

        self.assertEqual(checked(self.tree), dict.fromkeys(CHECK_BOXES, False), "checked at creation")
        for name in CHECK_BOXES:
            with self.subTest(check_box=name):
                before = checked(self.read())
                click(self.read().one("check box", name))
                after = checked(self.read(lambda t: checked(t) != before))
                self.assertEqual(after, dict(before, **{name: True}))
        for role, name, *_ in CONTROLS:
            if role == "push button":
                click(self.tree.one(role, name))
        time.sleep(0.5)
        self.assertEqual(checked(self.read()), dict.fromkeys(CHECK_BOXES, True), "a button changed a check box")
        self.assertIsNone(self.program.process.poll(), "a button ended the program")
        click(self.tree.one("check box", CHECK_BOXES[0]))
        after = checked(self.read(lambda t: not checked(t)[CHECK_BOXES[0]]))
        self.assertEqual(after, dict(dict.fromkeys(CHECK_BOXES, True), **{CHECK_BOXES[0]: False}),
                         "a second click did not clear the mark")

    def test_title_bar_offers_its_buttons_by_name(self):
        bar_buttons = {n.name for n in self.tree.find("push button")} - {name for _, name, *_ in CONTROLS}
        self.assertEqual(bar_buttons, {"窗口菜单", "关闭"})
        self.assertTrue(self.tree.find("label", h.TITLE), "the title bar does not read the title")

    def test_nothing_a_player_can_reach_is_nameless(self):
        reachable = ("push button", "check box", "toggle button", "menu item", "radio button", "combo box", "frame",
                     "panel")
        nameless = [n for n in self.tree.walk() if n.role in reachable and "showing" in n.states and not n.name
                    and ("focusable" in n.states or n.role in ("push button", "check box", "frame"))]
        self.assertEqual(nameless, [], self.tree.dump())

    def test_close_button_found_by_its_name_closes_the_window(self):
        x, y, width, height = self.tree.one("push button", "关闭").extent
        h.xdotool("mousemove", x + width // 2, y + height // 2, "click", 1)
        self.assertEqual(self.program.wait(10), 0)


class CloseTest(unittest.TestCase):
    """Every road to the end leads to exit code 0 with the exit routine run once."""

    def close_with(self, action):
        with h.Site(h.UPDATE_HOST, h.default_routes()):
            program = h.Program(h.PROBE)
            self.addCleanup(program.cleanup)
            program.start()
            window = h.find_window(process=program.process)
            self.assertIsNotNone(window, program.stderr())
            x, y, width, _ = h.window_geometry(window)
            time.sleep(0.3)
            action(x, y, width)
            code = program.wait(10)
            self.assertEqual(code, 0)
            self.assertEqual(h.shutdown_marks(program), h.SHUTDOWN_WITH_EXIT_ROUTINE)

    def test_escape_with_a_button_focused(self):
        def action(x, y, width):
            h.xdotool("mousemove", x + 40, y + 690, "click", 1)  # focus a button
            time.sleep(0.2)
            h.xdotool("key", "Escape")
        self.close_with(action)

    def test_alt_f4(self):
        self.close_with(lambda x, y, width: h.xdotool("key", "alt+F4"))

    def test_close_button(self):
        self.close_with(lambda x, y, width: h.xdotool("mousemove", x + width - 16, y + 15, "click", 1))

    def test_window_menu_close(self):
        def action(x, y, width):
            h.xdotool("mousemove", x + 14, y + 15, "click", 1)
            time.sleep(0.5)
            h.xdotool("key", "c")
        self.close_with(action)


SAVE_PAGE = (b"<!DOCTYPE html><html><body><script>"
             b"const saved = localStorage.getItem('save');"
             b"if (saved === null) localStorage.setItem('save', 'level-7');"
             b"fetch('/saved?' + (saved || 'none'));"
             b"</script></body></html>")


class PlayerDataTest(unittest.TestCase):
    """What the game keeps between starts (its cookies, its saves in the
    page's local storage, where the Flash player keeps a game's saves) stays
    in the player's own data folder, the player's files, and comes back; the
    page's process runs sandboxed in both starts, as the player's would."""

    def data_home(self, program):
        return os.path.join(program.home, "data", "qingzhuan")

    def assert_kept_by_the_player(self, program, relative):
        path = os.path.join(self.data_home(program), relative)
        kept = sorted(os.listdir(self.data_home(program))) if os.path.isdir(self.data_home(program)) else None
        self.assertTrue(os.path.exists(path), f"{relative} is not in the player's data folder: {kept}")
        self.assertEqual(os.stat(path).st_uid, h.player_ids()[0])

    def assert_page_sandboxed(self, program):
        found = []
        self.assertTrue(h.wait_until(lambda: found.extend(program.web_processes()) or found, 10),
                        "no web process:\n" + program.stderr())
        self.assertNotEqual(h.mount_namespace(found[0]), h.mount_namespace(program.process.pid),
                            "the page's process is not sandboxed:\n" + program.stderr())

    def start_and_wait(self, program, site, until):
        """Starts `program` and waits until `until(site)` holds; its page's
        process is then sandboxed."""
        program.start()
        self.assertIsNotNone(h.find_window(process=program.process), program.stderr())
        self.assertTrue(h.wait_until(lambda: until(site), 15), site.paths())
        self.assert_page_sandboxed(program)

    def run_twice(self, case):
        first = h.Program(h.PROBE)
        self.addCleanup(first.cleanup)
        with h.Site(h.UPDATE_HOST, case["first"]) as site:
            self.start_and_wait(first, site, case["first_done"])
            time.sleep(1.0)  # what the page stored is written back shortly after the change
            h.xdotool("key", "alt+F4")
            self.assertEqual(first.wait(10), 0)
        installed = sorted(os.listdir(first.dir))
        second = h.Program(h.PROBE, workdir=first.dir, home=first.home)
        self.addCleanup(second.cleanup)
        with h.Site(h.UPDATE_HOST, case["second"]) as site:
            self.start_and_wait(second, site, case["came_back"])
            second.kill()
        self.assertEqual(sorted(os.listdir(first.dir)), installed, "the program kept data beside itself")
        self.assert_kept_by_the_player(first, case["kept_in"])

    def cases(self):
        game = h.Response(h.GAME_PAGE, headers={"Content-Type": "text/html"})
        cookie = h.Response(h.GAME_PAGE, headers={"Content-Type": "text/html",
                                                  "Set-Cookie": "player=42; Max-Age=86400; Path=/"})
        save = h.Response(SAVE_PAGE, headers={"Content-Type": "text/html"})

        def routes(page, **more):
            table = h.default_routes()
            table["/flash/100897.htm"] = page
            table.update(more)
            return table

        def cookie_sent(site):
            return any(path == "/flash/100897.htm" and "player=42" in headers.get("Cookie", "")
                       for path, headers, _ in site.requests)

        return [
            {"what": "a cookie set by the game page", "first": routes(cookie), "second": routes(game),
             "first_done": lambda site: "/flash/100897.htm" in site.paths(), "came_back": cookie_sent,
             "kept_in": "cookies.sqlite"},
            {"what": "a save in local storage", "first": routes(save, **{"/saved": h.Response(b"")}),
             "second": routes(save, **{"/saved": h.Response(b"")}),
             "first_done": lambda site: "/saved?none" in site.paths(),
             "came_back": lambda site: "/saved?level-7" in site.paths(), "kept_in": "localstorage"},
        ]

    def test_what_the_game_keeps_comes_back_after_a_restart(self):
        for case in self.cases():
            with self.subTest(case["what"]):
                self.run_twice(case)


if __name__ == "__main__":
    unittest.main()
