"""The Windows program's page side, replayed in Chromium.

What this proves: the page side of the Windows program, on the engine family
WebView2 embeds. AskTest runs the Windows program under Wine with the
stand-in engine and keeps what the program asked of its engine (browser
arguments, language, the scripts added to documents, the host its request
handler answers, the start address, the user data folder it keeps). Each row
of PageSideTest then starts Debian's Chromium (headless, one per row, driven
by tests/chromium/page_side.js) with the same switches and language, the same
scripts added to every frame before the page's own, the player's host
answered by the program's own code (the qz_player_answer helper, built from
the source the program's handler uses), and as its profile the user data
folder the program named, one folder here for each Windows path: AskTest
starts the program twice in the same place, and the row that restarts the
engine uses the folder of each start.

What only real Windows shows: the COM plumbing between the program and the
engine (that WebView2 raises WebResourceRequested for each source and takes
the program's response stream, that AddScriptToExecuteOnDocumentCreated
reaches every frame, that the user data folder is the one given) is the
stand-in's part here, checked in tests/windows/e2e against its records; and
Edge's own build of Chromium may differ from Debian's in details."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import win_harness as h  # noqa: E402

ASK = os.environ.get("QZ_CHROMIUM_ASK", os.path.join(h.BUILD, "tests", "windows", "chromium", "ask.json"))
CHROMIUM = os.environ.get("QZ_CHROMIUM", "/usr/bin/chromium")
DRIVER = os.path.join(HERE, "..", "..", "chromium", "page_side.js")
PLAYER_ANSWER = os.environ.get("QZ_PLAYER_ANSWER", "")
PLAYER_FOLDER = os.environ.get("QZ_WIN_RUFFLE_DIR", os.path.join(h.BUILD, "app", "ruffle"))
SITE_DIR = os.environ.get("QZ_SITE_DIR", "")
PORTAL_HOST = os.environ.get("QZ_GAME_PORTAL_HOST", "127.0.0.1:8113")
ROW_SECONDS = 240

GBK_TEXT = "青砖夜航：欢迎回来"
SOUND_PAGE = b"""<!doctype html><meta charset="utf-8"><body><script>
const context = new AudioContext();
const tone = context.createOscillator();
tone.connect(context.destination);
tone.start();
setTimeout(() => { window.__qzSound = context.state; }, 500);
</script>"""
POPUP_PAGE = b"""<!doctype html><meta charset="utf-8"><body><script>
window.__qzPopup = String(window.open("/opened.htm", "_blank") !== null);
</script>"""
PLAIN_PAGE = "<!doctype html><meta charset=\"utf-8\"><p>没有 Flash 的页面</p>".encode()
STRICT_PAGE = b"""<!doctype html><meta charset="utf-8"><body>
<embed src="/flash/bricks.swf" type="application/x-shockwave-flash" width="640" height="360"></body>"""
STRICT_POLICY = "default-src 'self'; script-src 'self'; object-src 'self'"


def site_routes():
    routes = {}
    for folder, _, names in os.walk(SITE_DIR):
        for name in names:
            path = os.path.join(folder, name)
            kind = {".swf": "application/x-shockwave-flash", ".htm": "text/html; charset=utf-8",
                    ".txt": "text/plain"}.get(os.path.splitext(name)[1], "application/octet-stream")
            with open(path, "rb") as f:
                routes["/" + os.path.relpath(path, SITE_DIR)] = h.Response(f.read(), headers={"Content-Type": kind})
    html = {"Content-Type": "text/html"}
    routes.update({
        "/test/gbk.htm": h.Response(f"<!doctype html><body>{GBK_TEXT}</body>".encode("gbk"), headers=html),
        "/test/sound.htm": h.Response(SOUND_PAGE, headers=html),
        "/test/popup.htm": h.Response(POPUP_PAGE, headers=html),
        "/test/plain.htm": h.Response(PLAIN_PAGE, headers=html),
        "/test/strict.htm": h.Response(STRICT_PAGE, headers={**html, "Content-Security-Policy": STRICT_POLICY}),
        "/opened.htm": h.Response(b"opened", headers=html),
    })
    return routes


def other_origin():
    host, _, port = PORTAL_HOST.partition(":")
    return f"127.0.0.2:{int(port or 80) + 1}"


class AskTest(h.WineTest):
    """What the Windows program asks of its engine, kept for the rows."""

    def test_ask(self):
        self.site(h.update_routes())
        program = self.program()
        shutil.copytree(PLAYER_FOLDER, os.path.join(program.dir, "ruffle"))
        h.win_env.give_to_player(os.path.join(program.dir, "ruffle"))
        self.start_until_window(program)
        log = program.engine_log()
        environment = next(e for e in log if e["event"] == "create_environment")
        filters = [e["uri"] for e in log if e["event"] == "resource_filter"]
        self.assertEqual(len(filters), 1, log)
        host = filters[0].removeprefix("https://").removesuffix("/*")
        # The same program started again where it was, as a player does the
        # next day: the folder it names for its engine's data then.
        program.stop()
        self.start_until_window(program)
        environments = [e for e in program.engine_log() if e["event"] == "create_environment"]
        self.assertEqual(len(environments), 2, environments)
        ask = {
            "arguments": environment["arguments"],
            "language": environment["language"],
            "user_data_folders": [e["user_data_folder"] for e in environments],
            "scripts": [e["source"] for e in log if e["event"] == "script"],
            "host": host,
            "start": next(e["uri"] for e in log if e["event"] == "navigate"),
        }
        self.assertTrue(ask["scripts"], "the program added no scripts to documents")
        os.makedirs(os.path.dirname(ASK), exist_ok=True)
        with open(ASK + ".new", "w", encoding="utf-8") as f:
            json.dump(ask, f, ensure_ascii=False)
        os.replace(ASK + ".new", ASK)


class PageSideTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(ASK):
            raise unittest.SkipTest("the Windows program's requests were not kept (AskTest)")
        with open(ASK, encoding="utf-8") as f:
            cls.ask = json.load(f)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qz-page-side-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.site = h.Site(PORTAL_HOST, site_routes()).__enter__()
        self.addCleanup(self.site.__exit__)
        frame = f"<!doctype html><body><iframe src=\"{self.ask['start']}\" width=\"700\" height=\"420\"></iframe>"
        self.other = h.Site(other_origin(), {"/portal.htm": h.Response(frame.encode(), headers={"Content-Type": "text/html"})}).__enter__()
        self.addCleanup(self.other.__exit__)

    def engine_folder(self, start=0):
        """The user data folder the program named at its first or second
        start, as a folder under this test's root: one Windows path (letter
        case aside, as Windows reads it), one folder."""
        named = self.ask["user_data_folders"][start]
        self.assertRegex(named or "", r"^[A-Za-z]:\\[^\\]", "the program named no full path for its engine's data")
        drive, _, rest = named.lower().partition(":\\")
        return os.path.join(self.root, "drive_" + drive, *[part for part in rest.split("\\") if part])

    def run_row(self, row, ask=None, profile=None):
        """Runs one row of page_side.js; `ask` stands in for the program's
        requests (a negative control), `profile` for its first start's data
        folder."""
        base = f"http://{PORTAL_HOST}"
        config = {
            "ask": ask or self.ask, "row": row, "chromium": CHROMIUM, "profile": profile or self.engine_folder(),
            "player_answer": PLAYER_ANSWER, "player_folder": PLAYER_FOLDER,
            "frame_page": f"http://{other_origin()}/portal.htm", "blank_page": f"{base}/yz/0113.txt",
            "gbk_page": f"{base}/test/gbk.htm", "sound_page": f"{base}/test/sound.htm",
            "strict_page": f"{base}/test/strict.htm", "plain_page": f"{base}/test/plain.htm",
            "popup_page": f"{base}/test/popup.htm",
        }
        path = os.path.join(self.root, f"{row}.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(config, f, ensure_ascii=False)
        # The driver closes its Chromium itself; a process group of its own
        # lets the test end whatever is left if it does not.
        driver = subprocess.Popen(["node", DRIVER, path], stdout=subprocess.PIPE, cwd=os.path.dirname(DRIVER),
                                  start_new_session=True)
        try:
            out, _ = driver.communicate(timeout=ROW_SECONDS)
        finally:
            try:
                os.killpg(driver.pid, 9)
            except ProcessLookupError:
                pass
        result = json.loads(out.decode().strip().splitlines()[-1])
        self.assertNotIn("error", result, result.get("error"))
        return result

    def need_game(self):
        if not os.path.exists(os.path.join(SITE_DIR, "flash", "bricks.swf")):
            self.skipTest("the demo site with its game is not built (the Linux tree's target qz_site)")

    def served_paths(self, result):
        return {entry["path"]: entry for entry in result["served"]}

    def assert_player_served(self, result):
        served = self.served_paths(result)
        self.assertIn("/ruffle.js", served, "the player was never fetched from its host")
        modules = [entry for path, entry in served.items() if path.endswith(".wasm")]
        self.assertTrue(modules, "the player's module was never fetched")
        for entry in result["served"]:
            self.assertEqual(entry["status"], 200, entry)
            self.assertEqual(entry["headers"].get("Access-Control-Allow-Origin"), "*", entry)
        self.assertEqual(modules[0]["headers"]["Content-Type"], "application/wasm")
        self.assertEqual(served["/ruffle.js"]["headers"]["Content-Type"], "application/javascript")

    def test_game_draws_animates_and_answers_the_keyboard(self):
        self.need_game()
        result = self.run_row("game")
        self.assertTrue(result["drawn"], "the game's board never showed")
        self.assertIn("Shockwave Flash", result["plugin"])
        self.assertTrue(result["animates"], "two frames half a second apart are the same")
        before, left, right = (box[0] + box[2] for box in (result["paddleBefore"], result["paddleLeft"],
                                                            result["paddleRight"]))
        self.assertLess(left, before, "the left arrow did not move the paddle")
        self.assertGreater(right, left, "the right arrow did not move the paddle")
        self.assert_player_served(result)

    def test_game_in_a_frame_of_another_origin(self):
        self.need_game()
        result = self.run_row("frame")
        self.assertTrue(result["drawn"], "the game never showed inside the other origin's frame")
        self.assertEqual(len(set(result["origins"])), 2, result["origins"])
        self.assert_player_served(result)

    def test_saved_board_survives_a_restart_of_the_program(self):
        """The engine's data kept where the program's first start named it,
        read where its second start named it."""
        self.need_game()
        first = self.run_row("saved_first", profile=self.engine_folder(0))
        self.assertTrue(first["drawn"])
        self.assertTrue(first["kept"], "the game kept nothing in the page's storage")
        again = self.run_row("saved_again", profile=self.engine_folder(1))
        for key, value in first["kept"].items():
            self.assertIn(key, again["kept"], "the saved board was lost with the restart")

    def test_undeclared_gbk_page_reads_right(self):
        """No negative control: Debian's headless Chromium reads this page by
        its content (its encoding detector) whatever the language, and takes
        no default encoding from the language (a GBK page too short to detect
        reads as windows-1252 under zh-CN as under en-US). This row would
        pass without the program's language; what it shows is that the
        language reaches the page. That the language makes WebView2 read an
        undetectable GBK page as GBK shows only on real Windows."""
        result = self.run_row("gbk")
        self.assertEqual(result["text"], GBK_TEXT)
        self.assertEqual(result["language"], self.ask["language"])
        self.assertEqual(result["served"], [])

    def test_sound_starts_without_a_click(self):
        result = self.run_row("sound")
        self.assertEqual(result["state"], "running", "sound waits for a click")
        # The control: the same engine without the program's switches holds
        # the sound until a click, so the row above shows the program's part.
        control = self.run_row("sound", ask={**self.ask, "arguments": ""})
        self.assertNotEqual(control["state"], "running", "sound starts without the program's switch too")

    def test_policy_forbidding_the_player_raises_the_blocked_notice(self):
        result = self.run_row("strict_policy")
        self.assertIn("Shockwave Flash", result["plugin"])
        self.assertGreaterEqual(result["blocked"], 1, "the page was not told the player is blocked")
        self.assertEqual(result["served"], [], "the policy did not keep the player out")

    def test_page_without_flash_fetches_no_player_file(self):
        result = self.run_row("without_flash")
        self.assertIn("Shockwave Flash", result["plugin"])
        self.assertEqual(result["served"], [])

    def test_popup_without_a_click_never_opens(self):
        result = self.run_row("popup")
        self.assertEqual(result["tried"], "false", "the engine let a pop-up nobody clicked for open")
        self.assertEqual(result["pages"], 1)
        self.assertNotIn("/opened.htm", [path for path, _, _ in self.site.requests])


if __name__ == "__main__":
    unittest.main()
