"""The maker's release check (qingzhuan-check.exe) under Wine, where no
WebView2 engine runs: it starts on the stand-in loader, says so in its report
and its box, never passes a check there, and leaves nothing behind but its
report beside itself. What the checks find on the real engine only a real
Windows PC shows; their pages are replayed in Chromium
(tests/windows/chromium/test_check_pages.py)."""
import glob
import json
import os
import shutil

import win_harness as h

CHECK = os.environ.get("QZ_WIN_CHECK", os.path.join(h.BUILD, "runtime", "windows", "check", "qingzhuan-check.exe"))
# The same check built with a library search rule that narrows nothing.
CHECK_WITHOUT_DLL_RULE = os.environ.get("QZ_WIN_CHECK_WITHOUT_DLL_RULE", os.path.join(
    h.BUILD, "tests", "windows", "e2e", "qingzhuan_check_without_dll_rule.exe"))
CHECK_NAME = "qingzhuan-check.exe"
CAPTION = "青砖夜航修改器 发布前检查"
VERSION = os.environ.get("QZ_VERSION", "1.0.0")
REPORT = f"qingzhuan-check-{VERSION}.json"
STAND_IN_WORD = "替身"
ALL_PASSED, ONE_FAILED, SOME_NOT_RUN, NO_REPORT = 0, 1, 2, 3
ENGINE_FAILURE_TEXT = "WebView2 错误 0x80070005"
MISSING_RUNTIME_START = "这台电脑上没有找到 Microsoft Edge WebView2 运行时"
MISSING_LOADER_WORD = "WebView2Loader.dll"
DLL_RULE_MISSING_START = "库的查找没有只限于系统文件夹"
COLD_START_PAST_THE_WAIT = "超过了程序等网页引擎的 30 秒"
DLL_SEARCH_RESTRICTED = "system folder only: WebView2Loader.dll beside the program is not found by its bare name"
DLL_SEARCH_OPEN = "not restricted: WebView2Loader.dll beside the program is found by its bare name"


class CheckProgram(h.WinProgram):
    """The check in a folder of its own ("check") beside the player's
    program ("bin"), with the stand-in loader beside it unless told
    otherwise."""

    def __init__(self, check_loader=h.STANDIN_LOADER, check=CHECK, **options):
        super().__init__(**options)
        self.check_dir = os.path.join(self.root, "check")
        os.makedirs(self.check_dir)
        self.path = os.path.join(self.check_dir, CHECK_NAME)
        shutil.copyfile(check, self.path)
        os.chmod(self.path, 0o755)
        if check_loader is not None:
            shutil.copyfile(check_loader, os.path.join(self.check_dir, h.LOADER_NAME))
        h.win_env.give_to_player(self.check_dir)
        self.player_files = sorted(os.listdir(self.dir))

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

    def assert_left_nothing(self, program):
        self.assertEqual(sorted(os.listdir(program.dir)), program.player_files, "the player's folder changed")
        users = os.path.join(program.session.prefix, "drive_c", "users")
        self.assertEqual(glob.glob(os.path.join(users, "*", "AppData", "Local", "qingzhuan")), [],
                         "the player's data folder was made")
        self.assertEqual(glob.glob(os.path.join(users, "*", "AppData", "Local", "Temp", "qingzhuan-check-*")), [],
                         "a temporary data folder was left")
        beside = set(os.listdir(program.check_dir)) - {CHECK_NAME, h.LOADER_NAME}
        self.assertEqual(beside, {REPORT}, "the check wrote other files than its report beside itself")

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
        self.assertIn(STAND_IN_WORD, texts.splitlines()[0], texts)
        self.assertEqual(report["exit_status"], SOME_NOT_RUN)
        self.assertEqual(report["program_version"], VERSION)
        self.assertIsNone(report["first_frame_picture"])
        self.assertIn("windows_version", report)
        self.assertEqual(report["display_dpi"], 96)
        self.assertEqual([row["number"] for row in report["checks"]], list(range(1, 9)))
        for row in report["checks"]:
            self.assertEqual(row["outcome"], "could_not_run", row)
            self.assertIn(STAND_IN_WORD, row["reason"], row)
            self.assertIn(f"{row['number']}. 无法进行：", texts)
        start = report["checks"][0]["figures"]
        self.assertTrue(start["loader_path"].lower().endswith("\\check\\webview2loader.dll"), start)
        self.assertEqual(start["dll_search"], DLL_SEARCH_RESTRICTED)
        self.assertGreater(start["cold_start_ms"], 2500, "the cold start was not timed to the controller")
        self.assert_left_nothing(program)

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
                self.assert_left_nothing(program)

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
        self.assertEqual(sorted(os.listdir(program.check_dir)), sorted([CHECK_NAME, h.LOADER_NAME]))

