"""The browser control on the WebView2 engine, under Wine, where no engine
runs: page rendering on Windows is not tested here. What is tested is what
the program asks of the engine, read from the stand-in loader's records
(tests/windows/webview2_standin), and the road the program takes when the
engine is missing, fails or never answers, with the real loader where it can
be used."""
import os
import time
import unittest

import win_harness as h

REAL_LOADER = os.environ.get("QZ_WIN_WEBVIEW2_REAL_LOADER", "")
PORTAL_HOST = os.environ.get("QZ_GAME_PORTAL_HOST", "127.0.0.1:8113")
GAME_PAGE = f"http://{PORTAL_HOST}/flash/100897.htm"
WEB_AREA = [0, 0, 1064, 632]
STANDIN_COLOUR = (255, 0, 255)
PLAYER_HOST = "ruffle.qingzhuan.example"
ACCESS_ALLOW = 1  # COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW
RENDER_PROCESS_EXITED, BROWSER_PROCESS_EXITED, RENDER_PROCESS_UNRESPONSIVE = 1, 0, 2
RUNTIME_DOWNLOAD = "https://go.microsoft.com/fwlink/p/?LinkId=2124703"
MISSING_RUNTIME_TEXT = ("这台电脑上没有找到 Microsoft Edge WebView2 运行时，游戏页面要用它才能显示。\n\n"
                        "现在打开微软的下载页面吗？\n"
                        "点“是”打开下载页面，下载并安装“WebView2 运行时”（常青版引导程序），装好后再打开青砖夜航修改器。\n"
                        "点“否”退出。\n\n"
                        f"下载页面：{RUNTIME_DOWNLOAD}")
ENGINE_REMEDIES = ("可以依次试试：\n"
                   "1. 重新启动电脑，再打开青砖夜航修改器；\n"
                   "2. 修复 WebView2 运行时：在“设置 → 应用”里找到“Microsoft Edge WebView2 Runtime”，点“修改”，再点“修复”；"
                   "也可以从微软官网重新下载安装它；\n"
                   "3. 重新安装青砖夜航修改器：\n"
                   "如果是用安装程序安装的：请重新运行安装程序。\n"
                   "如果是解压的便携版（zip）：请把整个压缩包重新解压到一个文件夹，所有文件都要放在一起，"
                   "再从那里启动 qingzhuan.exe。")
SILENT_ENGINE_TEXT = f"显示游戏页面的 WebView2 运行时长时间没有响应，程序无法继续。\n\n{ENGINE_REMEDIES}"
ACCESS_DENIED = "80070005"
ENGINE_FAILURE_TEXT = (f"显示游戏页面的 WebView2 运行时没能启动。\n\n{ENGINE_REMEDIES}\n\n"
                       f"（如果还是不行，请把这一行告诉游戏制作者：WebView2 错误 0x{ACCESS_DENIED}）")


def missing_loader_text(path):
    return (f"找不到程序文件“{path}”，无法显示游戏页面。\n\n"
            "如果是用安装程序安装的：请重新运行安装程序。\n"
            "如果是解压的便携版（zip）：请把整个压缩包重新解压到一个文件夹，所有文件都要放在一起，"
            "再从那里启动 qingzhuan.exe。")
ENGINE_ANSWER_BOUND_S = 30


def events(log, name):
    return [entry for entry in log if entry["event"] == name]


def put_flash_player(program):
    """A player folder beside the program, as the release has it: its entry
    script and one part loaded on demand."""
    folder = os.path.join(program.dir, "ruffle")
    os.makedirs(folder)
    for name in ("ruffle.js", "core.ruffle.0123abcd.js"):
        with open(os.path.join(folder, name), "w") as f:
            f.write("// stand-in\n")
    h.win_env.give_to_player(folder)


class EngineTest(h.WineTest):
    def wait_for_log(self, program, predicate, timeout=15):
        seen = []

        def check():
            seen[:] = program.engine_log()
            return predicate(seen)
        self.assertTrue(h.wait_until(check, timeout, 0.1), f"the engine was not asked as expected: {seen}")
        return seen

    def program_noting_first_request(self, **options):
        """A program, and the list that gets what it had asked of the engine
        when its creation event made the first update request."""
        noted = []

        def first_file(handler):
            if not noted:
                noted.append(program.engine_log())
            return h.Response(b"http://127.0.0.1/download.htm")
        self.site({h.PAGE_PATH: first_file, h.FLAG_PATH: h.Response(b"1")})
        program = self.program(**options)
        return program, noted


class SettingsTest(EngineTest):
    """Everything the program asks of the engine while the window is made,
    all before the creation event (whose first step the update site sees)."""

    def test_everything_is_asked_before_the_creation_event(self):
        # An engine that takes its time: a program that did not wait for it
        # would run its creation event first.
        program, at_first_request = self.program_noting_first_request(engine_delay_ms=1500)
        put_flash_player(program)
        self.start_until_window(program)
        self.assertTrue(at_first_request, "no update request was made")
        log = at_first_request[0]
        self.assert_environment(events(log, "create_environment"))
        created = events(log, "create_controller")
        self.assertEqual(len(created), 1, log)
        self.assertEqual(created[0]["parent_class"], "QingzhuanWebArea")
        self.assertEqual(created[0]["parent_client"], WEB_AREA)
        self.assertFalse(created[0]["window_visible"])
        self.assertEqual(events(log, "bounds")[0]["rect"], WEB_AREA)
        self.assertEqual([e["factor"] for e in events(log, "zoom")], [1.0])
        settings = {e["name"]: e["value"] for e in events(log, "setting")}
        self.assertTrue(settings.get("AreDefaultScriptDialogsEnabled"), settings)
        self.assertNotEqual(settings.get("IsScriptEnabled"), False, settings)
        self.assert_flash_player(program, log)
        navigations = events(log, "navigate")
        self.assertEqual([e["uri"] for e in navigations], [GAME_PAGE])
        self.assertFalse(navigations[0]["window_visible"], "the page was opened only after the window was shown")
        names = [e["event"] for e in log]
        self.assertLess(names.index("resource_filter"), names.index("navigate"), "the player was served after navigating")
        self.assertLess(names.index("script"), names.index("navigate"), "the scripts came after navigating")
        self.assertEqual(sorted(e["name"] for e in events(log, "add_handler")),
                         ["MoveFocusRequested", "NavigationCompleted", "NewWindowRequested", "ProcessFailed",
                          "WebResourceRequested"])

    def assert_environment(self, environments):
        self.assertEqual(len(environments), 1, environments)
        environment = environments[0]
        self.assertIsNone(environment["browser_folder"], "the engine was not the installed one")
        folder = environment["user_data_folder"]
        self.assertRegex(folder, r"^C:\\users\\[^\\]+\\AppData\\Local\\qingzhuan$",
                         "the player's data is not in the player's local application data")
        self.assertEqual(environment["language"], "zh-CN")
        self.assertEqual(environment["arguments"], "--autoplay-policy=no-user-gesture-required")
        self.assertRegex(environment["target_version"], r"^\d+\.0\.\d+\.\d+$")
        self.assertFalse(environment["single_sign_on"])

    def assert_flash_player(self, program, log):
        # The player's host is answered by the program (test_player_host.py
        # has what it answers), not mapped to its folder.
        self.assertEqual(events(log, "virtual_host"), [])
        self.assertEqual([f["uri"] for f in events(log, "resource_filter")], [f"https://{PLAYER_HOST}/*"])
        scripts = [e["source"] for e in events(log, "script")]
        self.assertEqual(len(scripts), 2, scripts)
        page_script = scripts[0]
        self.assertIn("Shockwave Flash", page_script)
        self.assertIn(f'"base": "https://{PLAYER_HOST}/"', page_script)
        self.assertIn('"chunks": ["core.ruffle.0123abcd.js"]', page_script)
        self.assertIn("qz-flash-seen", scripts[1])
        self.assertIn("adoptedStyleSheets", scripts[1])

    def test_without_the_player_folder_pages_are_left_as_they_are(self):
        self.site(h.update_routes())
        program = self.program()
        self.start_until_window(program)
        log = program.engine_log()
        self.assertEqual(events(log, "virtual_host"), [])
        self.assertEqual(events(log, "resource_filter"), [])
        self.assertEqual(events(log, "script"), [])
        self.assertEqual([e["uri"] for e in events(log, "navigate")], [GAME_PAGE])


class WebAreaTest(EngineTest):
    def test_the_engines_area_fills_the_control_cut_at_the_right_edge(self):
        """The stand-in paints its area in one colour: it covers the
        control's place, up to the client area's right edge."""
        self.site(h.update_routes())
        program = self.program()
        window = self.start_until_window(program)
        x, y, width, _ = window["client"]
        web = window["children"][-1]
        self.assertEqual(web["rect"], WEB_AREA)
        seen = {}

        def painted():
            shot = h.linux.Screenshot()
            seen.update(left=shot.pixel(x + 2, y + 2), middle=shot.pixel(x + width // 2, y + 316),
                        right=shot.pixel(x + width - 2, y + 629))
            return all(seen[place] == STANDIN_COLOUR for place in ("left", "middle", "right"))
        self.assertTrue(h.wait_until(painted, 5, 0.2), f"the web area is not painted where expected: {seen}")


class CloseTest(EngineTest):
    def test_closing_the_window_closes_the_engine_and_lets_go_of_it(self):
        """The controller is closed with the window, and every reference the
        program held to the engine's objects is given back."""
        self.site(h.update_routes())
        program = self.program()
        self.start_until_window(program)
        h.xdotool("key", "alt+F4")
        self.assertEqual(program.wait(15), 0)
        names = [e["event"] for e in program.engine_log()]
        self.assertIn("close", names)
        self.assertIn("controller_released", names, "the program kept a reference to the controller")
        self.assertIn("view_released", names, "the program kept a reference to the web view")
        self.assertLess(names.index("close"), names.index("controller_released"))


@h.cases([
    ("http", ("new-window", "http://127.0.0.1/news.htm", b"http://127.0.0.1/news.htm")),
    ("https_with_chinese", ("new-window", "https://example.com/游戏?a=1", b"https://example.com/%E6%B8%B8%E6%88%8F?a=1")),
    ("javascript", ("new-window", "javascript:alert(1)", None)),
    ("file", ("new-window", "file:///C:/windows/system32/notepad.exe", None)),
    ("about_blank", ("new-window", "about:blank", None)),
    ("no_click_http", ("scripted-window", "http://127.0.0.1/ad.htm", None)),
    ("no_click_https", ("scripted-window", "https://example.com/ad", None)),
])
class NewWindowTest(EngineTest):
    """A page's new window: never a window of the engine's own; the system's
    browser gets web addresses a click asked for, and nothing else."""

    def check(self, case):
        verb, uri, opened = case
        self.site(h.update_routes())
        program = self.program()
        self.start_until_window(program)
        self.assertTrue(program.trigger_engine(f"{verb} {uri}"), "the stand-in never read the request")
        log = self.wait_for_log(program, lambda log: events(log, "new_window"))
        self.assertTrue(events(log, "new_window")[0]["handled"], "the engine was left to open a window of its own")
        program.browser_done()
        if opened is None:
            time.sleep(1)
            self.assertTrue(program.browser_done())
            self.assertIsNone(program.opened(), "the address was handed to the desktop")
        else:
            self.assertTrue(h.wait_until(lambda: program.opened() is not None, 20), "the desktop was asked nothing")
            self.assertEqual(program.opened(), opened)
            self.assertEqual(program.opened_count(), 1)
        self.assertTrue(program.running())


@h.cases([
    ("page_process", RENDER_PROCESS_EXITED),
    ("engine_process", BROWSER_PROCESS_EXITED),
])
class CrashTest(EngineTest):
    """A failed process is recovered from once; the next failure is left to
    the engine's own failure page. The program keeps running either way."""

    def check(self, kind):
        self.site(h.update_routes())
        program = self.program()
        self.start_until_window(program)
        self.assertTrue(program.trigger_engine(f"process-failed {kind}"))
        if kind == RENDER_PROCESS_EXITED:
            log = self.wait_for_log(program, lambda log: events(log, "reload"))
        else:
            # A new engine at the same address, as at the start.
            log = self.wait_for_log(program, lambda log: len(events(log, "navigate")) == 2)
            self.assertEqual(len(events(log, "create_environment")), 2)
            self.assertIn("close", [e["event"] for e in log])
            self.assertEqual([e["uri"] for e in events(log, "navigate")], [GAME_PAGE, GAME_PAGE])
            self.assertEqual(events(log, "bounds")[-1]["rect"], WEB_AREA)
        self.assertTrue(program.trigger_engine(f"process-failed {kind}"))
        self.wait_for_log(program, lambda log: len(events(log, "process_failed")) == 2)
        time.sleep(1)
        log = program.engine_log()
        self.assertEqual(len(events(log, "reload")), 1 if kind == RENDER_PROCESS_EXITED else 0, log)
        self.assertEqual(len(events(log, "navigate")), 1 if kind == RENDER_PROCESS_EXITED else 2, log)
        self.assertTrue(program.running())
        self.assertIsNotNone(program.main_window(timeout=5))


class RecoveryTest(EngineTest):
    def test_a_busy_page_is_never_reloaded_and_the_budget_stays_for_a_real_crash(self):
        self.site(h.update_routes())
        program = self.program()
        self.start_until_window(program)
        unresponsive = f"process-failed {RENDER_PROCESS_UNRESPONSIVE}"
        self.assertTrue(program.trigger_engine(unresponsive, unresponsive, unresponsive))
        self.wait_for_log(program, lambda log: len(events(log, "process_failed")) == 3)
        self.assertTrue(program.trigger_engine(f"process-failed {BROWSER_PROCESS_EXITED}"))
        log = self.wait_for_log(program, lambda log: len(events(log, "navigate")) == 2)
        self.assertEqual(events(log, "reload"), [], "a busy page was reloaded")
        self.assertEqual(len(events(log, "create_environment")), 2, "the engine's crash was not recovered from")

    def test_a_page_that_loaded_well_gives_the_recovery_back(self):
        self.site(h.update_routes())
        program = self.program()
        self.start_until_window(program)
        crash = f"process-failed {RENDER_PROCESS_EXITED}"
        self.assertTrue(program.trigger_engine(crash))
        self.wait_for_log(program, lambda log: len(events(log, "reload")) == 1)
        self.assertTrue(program.trigger_engine("navigation-completed 0", crash))
        self.wait_for_log(program, lambda log: len(events(log, "process_failed")) == 2)
        self.assertTrue(program.trigger_engine("navigation-completed 1", crash))
        log = self.wait_for_log(program, lambda log: len(events(log, "reload")) == 2)
        self.assertEqual(len(events(log, "process_failed")), 3, log)

    def test_an_engine_that_cannot_be_made_again_says_so_in_the_pages_place(self):
        self.site(h.update_routes())
        program = self.program(engine="environment-fails")
        program.session.env.update(QZ_WEBVIEW2_STANDIN_FAIL_FROM="2", QZ_WEBVIEW2_STANDIN_FAIL_HRESULT=ACCESS_DENIED)
        window = self.start_until_window(program)
        x, y, width, _ = window["client"]
        self.assertTrue(program.trigger_engine(f"process-failed {BROWSER_PROCESS_EXITED}"))
        self.wait_for_log(program, lambda log: events(log, "creation_failed"))
        seen = {}

        def says_why():
            # The text, dark on the panel, across the top of the page's place.
            shot = h.linux.Screenshot()
            row = [shot.pixel(x + column, y + line) for line in range(14, 40) for column in range(0, width, 2)]
            seen.update(magenta=row.count(STANDIN_COLOUR), dark=sum(1 for p in row if max(p) < 100))
            return seen["magenta"] == 0 and seen["dark"] > 20
        self.assertTrue(h.wait_until(says_why, 10, 0.3), f"the page's place does not say why: {seen}")
        self.assertTrue(program.running())
        self.assertIsNotNone(program.main_window(timeout=5))


class MoveTest(EngineTest):
    """The engine places its pop-ups (drop-down lists, the input method's
    candidates) from where it was last told the window is."""

    def test_the_engine_is_told_when_the_kit_changes_the_frame(self):
        # The skin goes on in the creation event, before the update request;
        # the window has not moved by then.
        program, at_first_request = self.program_noting_first_request()
        self.start_until_window(program)
        self.assertTrue(at_first_request, "no update request was made")
        self.assertTrue(events(at_first_request[0], "parent_moved"), at_first_request[0])

    def test_the_engine_is_told_when_the_window_moves(self):
        self.site(h.update_routes())
        program = self.program()
        window = self.start_until_window(program)
        before = len(events(program.engine_log(), "parent_moved"))
        x, y = window["rect"][:2]
        # Dragged by the title bar, as a player moves it.
        h.xdotool("mousemove", x + 300, y + 15)
        h.xdotool("mousedown", 1)
        for step in range(1, 5):
            h.xdotool("mousemove", x + 300 + 20 * step, y + 15 + 10 * step)
            time.sleep(0.1)
        h.xdotool("mouseup", 1)
        self.assertTrue(h.wait_until(lambda: program.main_window(timeout=5)["rect"][:2] != [x, y], 5),
                        "the window did not move")
        self.wait_for_log(program, lambda log: len(events(log, "parent_moved")) > before)


MOVE_FOCUS_NEXT, MOVE_FOCUS_PREVIOUS = 1, 2  # COREWEBVIEW2_MOVE_FOCUS_REASON
FIRST_TAB_STOP, LAST_TAB_STOP = "优化缓存", "刷新网页"  # the web area comes after the last, then round


@h.cases([
    # name: (focus on, key, how the page is entered, where the focus goes out of it)
    ("tab", (LAST_TAB_STOP, "Tab", MOVE_FOCUS_NEXT, FIRST_TAB_STOP)),
    ("shift_tab", (FIRST_TAB_STOP, "shift+Tab", MOVE_FOCUS_PREVIOUS, LAST_TAB_STOP)),
])
class TabThroughPageTest(EngineTest):
    """Tab takes the keyboard focus into the page at its first element
    (Shift+Tab at its last), and when the page's own order ends the focus goes
    on to the window's next (previous) control. The page's elements are the
    real engine's: here the stand-in is told where the page's order ends."""

    def check(self, case):
        start, key, reason, after = case
        self.site(h.update_routes())
        program = self.program()
        window = self.start_until_window(program)
        control = next(c for c in window["children"] if c["text"] == start)
        h.click(*h.screen_point(window, control))
        self.assertTrue(h.wait_until(lambda: program.main_window(timeout=5)["focus"] == control["hwnd"], 5,
                                     h.READER_POLL), f"the focus never came to {start}")
        before = len(events(program.engine_log(), "move_focus"))
        h.xdotool("key", key)
        log = self.wait_for_log(program, lambda log: len(events(log, "move_focus")) > before)
        self.assertEqual(events(log, "move_focus")[-1]["reason"], reason, "the page was not entered from its end")
        self.assertTrue(h.wait_until(lambda: program.main_window(timeout=5)["focus"] != control["hwnd"], 5,
                                     h.READER_POLL), "the focus stayed on the control")

        self.assertTrue(program.trigger_engine(f"move-focus-requested {reason}"))
        log = self.wait_for_log(program, lambda log: events(log, "move_focus_requested"))
        self.assertTrue(events(log, "move_focus_requested")[0]["handled"], "the engine was left to keep the focus")
        target = next(c for c in window["children"] if c["text"] == after)
        self.assertTrue(h.wait_until(lambda: program.main_window(timeout=5)["focus"] == target["hwnd"], 5,
                                     h.READER_POLL), f"the focus did not go on to {after}")


class FatalRoad(h.WineTest):
    """The runtime's fatal road: its error box, then status 255 once the box
    is closed, no main window, no update request, nothing left running and
    nothing written beside the program."""

    def end_fatally(self, program, text, within=60.0, answer=None):
        """`answer`: None for the one OK button; "yes" or "no" for a box
        that asks."""
        site = self.site(h.update_routes())
        watch = h.VisibleWatch()
        program.start()
        box = program.dialog(timeout=within)
        self.assertIsNotNone(box, "no error box\n" + program.describe())
        shown_after = time.monotonic() - program.started
        self.assertEqual(box["dialog"]["caption"], h.ERROR_CAPTION)
        self.assertEqual(box["dialog"]["texts"], [text])
        buttons = [c for c in box["children"] if c["kind"].endswith("push button") and c["visible"]]
        if answer is None:
            self.assertEqual(box["dialog"]["buttons"], [h.OK_BUTTON[program.locale]])
            button = buttons[0]
        else:
            # Yes, then No, in the system's own words.
            self.assertEqual(len(box["dialog"]["buttons"]), 2, box["dialog"]["buttons"])
            button = buttons[0 if answer == "yes" else 1]
        h.click(*h.screen_point(box, button))
        self.assertEqual(program.wait(15), h.EXIT_FATAL)
        self.assertFalse(watch.stop(), "the main window was shown")
        self.assertEqual(h.update_requests(site.paths()), [], "an update request was made")
        # Wine's own services stay for the session; nothing of the program may.
        self.assertTrue(h.wait_until(lambda: not program.session.processes(h.EXE_NAME), 10),
                        "a process of the program was left running")
        self.assertEqual(program.session.processes("webview"), [], "a process of the engine was left running")
        return shown_after


class FatalEngineTest(FatalRoad):
    @unittest.skipUnless(REAL_LOADER, "the SDK's loader is not named (QZ_WIN_WEBVIEW2_REAL_LOADER)")
    def test_the_real_loader_without_a_runtime_says_what_is_missing_and_where_to_get_it(self):
        program = self.program(loader=REAL_LOADER)
        self.end_fatally(program, MISSING_RUNTIME_TEXT, answer="no")
        self.assertEqual(sorted(os.listdir(program.dir)), sorted([h.EXE_NAME, h.LOADER_NAME]),
                         "something was written beside the program")

    def test_an_engine_that_says_there_is_no_runtime_takes_the_same_road(self):
        program = self.program(engine="no-runtime")
        self.end_fatally(program, MISSING_RUNTIME_TEXT, answer="no")
        self.assertIsNone(program.opened(), "No opened something")

    def test_yes_opens_the_runtimes_download_page_then_ends_the_same_way(self):
        program = self.program(engine="no-runtime")
        self.end_fatally(program, MISSING_RUNTIME_TEXT, answer="yes")
        self.assertTrue(program.browser_done(), "the address was never handed on")
        self.assertEqual(program.opened(), RUNTIME_DOWNLOAD.encode())
        self.assertEqual(program.opened_count(), 1)

    def test_an_engine_that_never_answers_is_fatal_within_the_bound(self):
        program = self.program(engine="never")
        shown_after = self.end_fatally(program, SILENT_ENGINE_TEXT, within=ENGINE_ANSWER_BOUND_S + 30)
        self.assertGreaterEqual(shown_after, ENGINE_ANSWER_BOUND_S - 1)


@h.cases([
    ("player_is_told_to_install_again", {}),
    # A Chinese folder's path must read whole where the code page is not GBK.
    ("chinese_folder_reads_whole_under_a_western_code_page",
     {"folder": "安装 目录/青砖 夜航 1", "locale": "en_US.UTF-8"}),
])
class WithoutLoaderTest(FatalRoad):
    """No loader beside the program: the box names the loader's path and
    tells the player to install again; nothing is written beside it."""

    def check(self, options):
        program = self.program(loader=None, **options)
        path = h.windows_path(os.path.join(program.dir, h.LOADER_NAME))
        self.end_fatally(program, missing_loader_text(path))
        self.assertEqual(os.listdir(program.dir), [h.EXE_NAME])


@h.cases([
    ("environment", "environment-fails"),
    ("controller", "controller-fails"),
])
class LateFailureTest(FatalRoad):
    """The engine takes the request, then answers it with a failure: the
    error box comes at once, not at the end of the bound."""

    def check(self, mode):
        program = self.program(engine=mode)
        program.session.env.update(QZ_WEBVIEW2_STANDIN_FAIL_HRESULT=ACCESS_DENIED)
        shown_after = self.end_fatally(program, ENGINE_FAILURE_TEXT)
        # A program that waited out its bound would show the box after it.
        self.assertLess(shown_after, ENGINE_ANSWER_BOUND_S - 5)


class CloseWhileAwaitedTest(EngineTest):
    def test_a_close_while_the_engine_is_awaited_ends_as_a_close(self):
        """A polite end of the task (WM_CLOSE to the still invisible window)
        while the engine has not answered: the program ends with 0 at once,
        without its error box."""
        site = self.site(h.update_routes())
        program = self.program(engine="never")
        program.start()
        self.wait_for_log(program, lambda log: events(log, "create_environment"), timeout=60)
        program.session.wine("wine", "taskkill", "/im", h.EXE_NAME, timeout=60, check=False)
        self.assertEqual(program.wait(ENGINE_ANSWER_BOUND_S - 10), 0, program.describe())
        self.assertEqual(h.update_requests(site.paths()), [], "the creation event ran")


if __name__ == "__main__":
    unittest.main()
