"""The maker's release check (qingzhuan-check.exe) under Wine, where no
WebView2 engine runs: it starts on the stand-in loader, says so in its report
and its box, never passes a check there, and leaves nothing behind but its
report and the first frame's picture beside itself. Every check runs on the
stand-in, which answers for the check pages from a table of what they would
do; a page's failure fails its check. What the checks find on the real
engine only a real Windows PC shows; their pages are replayed in Chromium
(tests/windows/chromium/test_check_pages.py)."""
import glob
import json
import os
import shutil
import struct
import zlib

import win_harness as h

CHECK = os.environ.get("QZ_WIN_CHECK", os.path.join(h.BUILD, "runtime", "windows", "check", "qingzhuan-check.exe"))
# The same check built with a library search rule that narrows nothing.
CHECK_WITHOUT_DLL_RULE = os.environ.get("QZ_WIN_CHECK_WITHOUT_DLL_RULE", os.path.join(
    h.BUILD, "tests", "windows", "e2e", "qingzhuan_check_without_dll_rule.exe"))
CHECK_NAME = "qingzhuan-check.exe"
CAPTION = "青砖夜航修改器 发布前检查"
VERSION = os.environ.get("QZ_VERSION", "1.0.0")
REPORT = f"qingzhuan-check-{VERSION}.json"
PICTURE = f"qingzhuan-check-{VERSION}-first-frame.png"
STAND_IN_WORD = "替身"
ALL_PASSED, ONE_FAILED, SOME_NOT_RUN, NO_REPORT = 0, 1, 2, 3
ENGINE_FAILURE_TEXT = "WebView2 错误 0x80070005"
MISSING_RUNTIME_START = "这台电脑上没有找到 Microsoft Edge WebView2 运行时"
MISSING_LOADER_WORD = "WebView2Loader.dll"
DLL_RULE_MISSING_START = "库的查找没有只限于系统文件夹"
COLD_START_PAST_THE_WAIT = "超过了程序等网页引擎的 30 秒"
DLL_SEARCH_RESTRICTED = "system folder only: WebView2Loader.dll beside the program is not found by its bare name"
DLL_SEARCH_OPEN = "not restricted: WebView2Loader.dll beside the program is found by its bare name"
SEEN_ON_THE_STAND_IN = "替身上看到的："

# The player beside the check, as in its zip: the entry, a part it loads on
# demand and its module.
PLAYER = "https://ruffle.qingzhuan.example/"
PLAYER_FILES = {"ruffle.js": b"// entry\n", "core.ruffle.0123abcd.js": b"// part\n", "0f1e2d3c.wasm": b"\0asm"}
CONTEXT_SCRIPT, CONTEXT_FETCH = 6, 8  # COREWEBVIEW2_WEB_RESOURCE_CONTEXT
MOVE_FOCUS_NEXT = 1  # COREWEBVIEW2_MOVE_FOCUS_REASON
# The game's save as the page's script gives it: the JSON text of a string.
SAVED = json.dumps(json.dumps({"qz-board": "3,1,4"}))
CLICKED_LINK = "https://www.example.com/check-link"
POPUP = "https://www.example.com/check-popup"
# The page marks each of its requests (site/check/player_requests.js).
PLAYER_REQUESTS = [f"navigate check/requests.htm resource top {CONTEXT_SCRIPT} {PLAYER}ruffle.js?check=top-1",
                   f"navigate check/requests.htm resource frame {CONTEXT_SCRIPT} {PLAYER}core.ruffle.0123abcd.js"
                   "?check=frame-2",
                   f"navigate check/requests.htm resource worker {CONTEXT_FETCH} {PLAYER}0f1e2d3c.wasm?check=worker-3"]
# The player's entry asked unmarked (by the engine or the player on its own)
# and one of the page's requests raised twice: together as many requests as
# the page made, yet one of the page's own was never seen.
UNMARKED_AND_AGAIN = [f"navigate check/requests.htm resource top {CONTEXT_SCRIPT} {PLAYER}ruffle.js",
                      PLAYER_REQUESTS[1]]

# What each check's page does on the stand-in, which runs no page: the lines
# of its table (tests/windows/webview2_standin/page_table.h), by check; 4's
# is the picture the stand-in gives (board_png).
ANSWERS = {
    2: PLAYER_REQUESTS + ["navigate check/requests.htm web-message passed asked=3 answered=3"],
    3: ["navigate check/frames.htm web-message passed top=true frame=true"],
    5: [f"script localStorage {SAVED}", "navigate check/blank.htm navigation-completed 1"],
    6: ["navigate check/popup.htm navigation-completed 1", f"navigate check/popup.htm scripted-window {POPUP}",
        f"click check/popup.htm new-window {CLICKED_LINK}", 'script __qzClicked "true"'],
    7: ["navigate check/gbk.htm web-message passed same=true charset=GBK language=zh-CN"],
    8: ["navigate check/focus.htm navigation-completed 1", 'script __qzFocus "first"', 'script __qzFocus "first,last"',
        'script __qzFocus "first,last,blur"', "tab check/focus.htm", f"tab check/focus.htm move-focus-requested {MOVE_FOCUS_NEXT}"],
}
# What each check saw there, in its figures: proof that it ran.
SEEN = {
    2: {"asked": 3, "handler_saw": 3, "page_saw": "asked=3 answered=3"},
    3: {"page_saw": "top=true frame=true"},
    4: {"board_pixels": 40 * 40},
    5: {"saved_bytes": len(SAVED)},
    6: {"new_window_requests": 2, "clicked_link_would_open": CLICKED_LINK},
    7: {"page_saw": "same=true charset=GBK language=zh-CN"},
    8: {"page_saw": "first,last,blur", "move_focus_requested": 1},
}
# A page that fails, in place of its answers: its check fails, with its reason.
FAILING = [
    # The handler saw as many requests as the page made, but not the page's
    # first: only the page's own, each once, count.
    (2, PLAYER_REQUESTS[1:] + UNMARKED_AND_AGAIN + ["navigate check/requests.htm web-message passed asked=3 answered=3"],
     "页面请求了 3 次，本程序的应答只看到 2 次。"),
    (3, ["navigate check/frames.htm web-message failed top=true frame=false"], "页面报告失败：top=true frame=false"),
    # The save is gone once the view is made again.
    (5, [f"script localStorage {SAVED}", 'script localStorage "{}"', "navigate check/blank.htm navigation-completed 1"],
     "重新创建后存档不见了或变了。"),
    # The engine calls the script's pop-up a click's.
    (6, ["navigate check/popup.htm navigation-completed 1", f"navigate check/popup.htm new-window {POPUP}",
         f"click check/popup.htm new-window {CLICKED_LINK}", 'script __qzClicked "true"'],
     f"没有点击的脚本弹窗被当作点击，会打开系统浏览器：{POPUP}"),
    (7, ["navigate check/gbk.htm web-message failed same=false charset=windows-1252"],
     "页面报告失败：same=false charset=windows-1252"),
    # Tab past the page's end keeps the focus in the page.
    (8, ["navigate check/focus.htm navigation-completed 1", 'script __qzFocus "first"', 'script __qzFocus "first,last"',
         "tab check/focus.htm", "tab check/focus.htm"],
     "Tab 到网页最后之后，引擎没有请求把焦点交还给窗口（页面看到：first,last）。"),
]


def board_png(width=40, height=40):
    """A PNG wholly of the demo game's board colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes([0x1e, 0x3d, 0x4f]) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class CheckProgram(h.WinProgram):
    """The check in a folder of its own ("check") beside the player's
    program ("bin"), with the player and, unless told otherwise, the stand-in
    loader beside it; the stand-in answers for the check pages as `pages`
    says (by check, the lines of its page table) and gives `picture` as the
    view's."""

    def __init__(self, check_loader=h.STANDIN_LOADER, check=CHECK, pages=ANSWERS, picture=board_png(), **options):
        super().__init__(**options)
        self.check_dir = os.path.join(self.root, "check")
        os.makedirs(self.check_dir)
        self.path = os.path.join(self.check_dir, CHECK_NAME)
        shutil.copyfile(check, self.path)
        os.chmod(self.path, 0o755)
        if check_loader is not None:
            shutil.copyfile(check_loader, os.path.join(self.check_dir, h.LOADER_NAME))
        os.makedirs(os.path.join(self.check_dir, "ruffle"))
        for name, content in PLAYER_FILES.items():
            with open(os.path.join(self.check_dir, "ruffle", name), "wb") as f:
                f.write(content)
        h.win_env.give_to_player(self.check_dir)
        self.check_files = set(os.listdir(self.check_dir))
        self.player_files = sorted(os.listdir(self.dir))
        self.picture = picture
        table = os.path.join(self.records, "pages.txt")
        with open(table, "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for lines in pages.values() for line in lines))
        preview = os.path.join(self.records, "preview.png")
        with open(preview, "wb") as f:
            f.write(picture)
        h.win_env.give_to_player(self.records)
        self.session.env.update(QZ_WEBVIEW2_STANDIN_PAGES=h.windows_path(table),
                                QZ_WEBVIEW2_STANDIN_PREVIEW=h.windows_path(preview))

    def read(self, *filters, wait_ms=0):
        args = ["--exe", CHECK_NAME, *filters, "--wait", str(wait_ms)]
        output = self.session.wine("wine", h.READER, *args, timeout=wait_ms / 1000 + 60, check=False)
        if self.session.last_code not in (0, 3):
            raise RuntimeError(f"the reader ended with {self.session.last_code}")
        return json.loads(output.decode("utf-8"))["windows"]

    def windows_folder(self, path):
        """A C: path of the prefix as a Linux path."""
        drive, _, rest = path.partition(":")
        self.test_case.assertEqual(drive.upper(), "C", path)
        return os.path.join(self.session.prefix, "drive_c", *rest.strip("\\").split("\\"))

    def report(self):
        with open(os.path.join(self.check_dir, REPORT), encoding="utf-8") as f:
            return json.load(f)


class ReleaseCheckTest(h.WineTest):
    def started_check(self, **options):
        environment = options.pop("environment", {})
        program = CheckProgram(**options)
        self.addCleanup(program.cleanup)
        self.addCleanup(self._shoot_if_failed, program)
        program.test_case = self
        program.session.env.update(environment)
        return program.start()

    def finished_check(self, program, report=True):
        """Waits for the summary box and closes it: its texts, the exit
        status and the report (None when not asked for)."""
        box = program.dialog(timeout=120)
        self.assertIsNotNone(box, "no summary box\n" + program.describe())
        self.assertEqual(box["dialog"]["caption"], CAPTION)
        texts = "\n".join(box["dialog"]["texts"])
        button = next(c for c in box["children"] if c["kind"].endswith("push button") and c["visible"])
        h.click(*h.screen_point(box, button))
        status = program.wait(60)
        return texts, status, program.report() if report else None

    def assert_left_nothing(self, program, picture=False):
        self.assertEqual(sorted(os.listdir(program.dir)), program.player_files, "the player's folder changed")
        users = os.path.join(program.session.prefix, "drive_c", "users")
        self.assertEqual(glob.glob(os.path.join(users, "*", "AppData", "Local", "qingzhuan")), [],
                         "the player's data folder was made")
        self.assertEqual(glob.glob(os.path.join(users, "*", "AppData", "Local", "Temp", "qingzhuan-check-*")), [],
                         "a temporary data folder was left")
        beside = set(os.listdir(program.check_dir)) - program.check_files
        self.assertEqual(beside, {REPORT, PICTURE} if picture else {REPORT},
                         "the check wrote other files than its report and picture beside itself")

    def test_on_the_stand_in_nothing_passes_and_the_stand_in_is_named(self):
        program = self.started_check(engine_delay_ms=3000)
        # While the engine takes its time, the data folder it was given gets
        # what an engine writes there: files and folders of its own.
        asked = []
        self.assertTrue(h.wait_until(lambda: asked.extend(e for e in program.engine_log()
                                                          if e["event"] == "create_environment") or asked, 60, 0.1),
                        "the check never asked for the engine\n" + program.describe())
        data = program.windows_folder(asked[0]["user_data_folder"])
        self.assertTrue(os.path.basename(data).startswith("qingzhuan-check-"), data)
        os.makedirs(os.path.join(data, "EBWebView", "Default"), exist_ok=True)
        with open(os.path.join(data, "EBWebView", "Default", "Preferences"), "w") as f:
            f.write("{}")
        h.win_env.give_to_player(data)
        texts, status, report = self.finished_check(program)
        self.assertEqual(status, SOME_NOT_RUN)
        self.assertFalse(os.path.exists(data), "the temporary data folder was not removed")
        # The engine was asked as the player's program asks it.
        self.assertEqual(asked[0]["language"], "zh-CN")
        self.assertIn("--autoplay-policy=no-user-gesture-required", asked[0]["arguments"])
        self.assertTrue(report["engine_is_stand_in"])
        self.assertEqual(report["engine_version"], "156.0")  # as the stand-in's environment gives it
        self.assertIn(STAND_IN_WORD, texts.splitlines()[0], texts)
        self.assertEqual(report["exit_status"], SOME_NOT_RUN)
        self.assertEqual(report["program_version"], VERSION)
        self.assertEqual(report["first_frame_picture"], PICTURE)
        with open(os.path.join(program.check_dir, PICTURE), "rb") as f:
            self.assertEqual(f.read(), program.picture, "the first frame is not the engine's picture")
        self.assertIn("windows_version", report)
        self.assertEqual(report["display_dpi"], 96)
        self.assertEqual([row["number"] for row in report["checks"]], list(range(1, 9)))
        for row in report["checks"]:
            self.assertEqual(row["outcome"], "could_not_run", row)
            self.assertIn(STAND_IN_WORD, row["reason"], row)
            self.assertIn(f"{row['number']}. 无法进行：", texts)
        # Each check ran, judged what the stand-in answered, and passed only
        # there.
        for row in report["checks"][1:]:
            with self.subTest(check=row["number"]):
                self.assertIn(SEEN_ON_THE_STAND_IN, row["reason"], row)
                self.assertEqual({name: row["figures"].get(name) for name in SEEN[row["number"]]}, SEEN[row["number"]])
                if row["number"] in ANSWERS and "web-message" in ANSWERS[row["number"]][-1]:
                    self.assertGreater(row["figures"]["page_ms"], 0, row)
        start = report["checks"][0]["figures"]
        self.assertTrue(start["loader_path"].lower().endswith("\\check\\webview2loader.dll"), start)
        self.assertEqual(start["dll_search"], DLL_SEARCH_RESTRICTED)
        self.assertGreater(start["cold_start_ms"], 2500, "the cold start was not timed to the controller")
        self.assert_left_nothing(program, picture=True)

    def test_a_failing_page_fails_its_check(self):
        # One run, each of these pages failing in it.
        pages = dict(ANSWERS)
        pages.update((number, lines) for number, lines, _ in FAILING)
        program = self.started_check(pages=pages)
        texts, status, report = self.finished_check(program)
        self.assertEqual(status, ONE_FAILED)
        self.assertEqual(report["exit_status"], ONE_FAILED)
        self.assertTrue(report["engine_is_stand_in"])
        rows = {row["number"]: row for row in report["checks"]}
        for number, _, reason in FAILING:
            with self.subTest(check=number):
                self.assertEqual(rows[number]["outcome"], "failed", rows[number])
                self.assertEqual(rows[number]["reason"], reason)
                self.assertIn(f"{number}. 失败：", texts)
                self.assertIn(reason, texts)
        # The others passed only on the stand-in.
        for number in set(rows) - {number for number, _, _ in FAILING}:
            self.assertEqual(rows[number]["outcome"], "could_not_run", rows[number])
            self.assertIn(STAND_IN_WORD, rows[number]["reason"])
        self.assert_left_nothing(program, picture=True)

    def test_a_failing_engine_fails_the_first_check(self):
        table = [
            ("environment fails", {"engine": "environment-fails",
                                   "environment": {"QZ_WEBVIEW2_STANDIN_FAIL_HRESULT": "80070005"}},
             ENGINE_FAILURE_TEXT),
            ("no runtime", {"engine": "no-runtime"}, MISSING_RUNTIME_START),
            ("no loader", {"check_loader": None}, MISSING_LOADER_WORD),
            # The engine starts, but a library beside the check could have
            # been loaded in place of a system one.
            ("no library search rule", {"check": CHECK_WITHOUT_DLL_RULE}, DLL_RULE_MISSING_START),
            # The engine answers, but later than the program waits for it.
            ("cold start past the program's wait", {"engine_delay_ms": 31000}, COLD_START_PAST_THE_WAIT),
        ]
        for name, options, reason in table:
            with self.subTest(name):
                program = self.started_check(**options)
                texts, status, report = self.finished_check(program)
                self.assertEqual(status, ONE_FAILED)
                self.assertEqual(report["exit_status"], ONE_FAILED)
                first = report["checks"][0]
                self.assertEqual(first["outcome"], "failed", first)
                self.assertIn(reason, first["reason"])
                self.assertEqual(first["figures"]["dll_search"] == DLL_SEARCH_OPEN, "check" in options, first)
                self.assertIn("1. 失败：", texts)
                self.assertEqual([row["outcome"] for row in report["checks"][1:]], ["could_not_run"] * 7)
                # Only a loader that says it is the stand-in is called one.
                self.assertEqual(report["engine_is_stand_in"], options.get("check_loader", "") is not None)
                # The engine that started drew the first frame.
                self.assert_left_nothing(program, picture=report["first_frame_picture"] == PICTURE)

    def test_a_folder_it_cannot_write_to_gets_no_report_and_the_box_says_so(self):
        program = CheckProgram()
        self.addCleanup(program.cleanup)
        self.addCleanup(self._shoot_if_failed, program)
        program.test_case = self
        os.chmod(program.check_dir, 0o555)
        self.addCleanup(os.chmod, program.check_dir, 0o755)
        program.start()
        texts, status, _ = self.finished_check(program, report=False)
        self.assertEqual(status, NO_REPORT)
        self.assertIn(f"报告没能写到程序旁边（{REPORT}）", texts)
        self.assertEqual(set(os.listdir(program.check_dir)), program.check_files)

