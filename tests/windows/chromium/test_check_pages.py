"""The release check's own pages (site/check), replayed in Chromium with the
Windows program's page side as AskTest kept it: each page passes with the
program's scripts, language and player host, and fails without them, so a
"passed" from the check program on a real PC means what it says.

What only real Windows shows: the check program's own side of these pages
(its handler for the check site's two hosts, the engine's message channel,
CapturePreview); under Wine the check runs on the stand-in, which runs no
page (tests/windows/e2e/test_release_check.py)."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

import test_page_side as side
from test_page_side import h

SOURCE_PAGES = os.path.join(side.HERE, "..", "..", "..", "site", "check")
# As the check program serves them: pages without a character set.
TYPES = {".htm": "text/html", ".js": "application/javascript"}


def check_routes():
    routes = {}
    for name in os.listdir(SOURCE_PAGES):
        kind = TYPES.get(os.path.splitext(name)[1])
        if kind:
            with open(os.path.join(SOURCE_PAGES, name), "rb") as f:
                routes[f"/check/{name}"] = h.Response(f.read(), headers={"Content-Type": kind})
    # The Chinese page as a server that declares the wrong encoding sends it.
    with open(os.path.join(SOURCE_PAGES, "gbk.htm"), "rb") as f:
        routes["/check/gbk-declared-latin.htm"] = h.Response(
            f.read(), headers={"Content-Type": "text/html; charset=windows-1252"})
    for name, kind in (("100897.htm", "text/html"), ("bricks.swf", "application/x-shockwave-flash")):
        path = os.path.join(side.SITE_DIR, "flash", name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                routes[f"/flash/{name}"] = h.Response(f.read(), headers={"Content-Type": kind})
    return routes


def player_file(is_wanted):
    names = sorted(name for name in os.listdir(side.PLAYER_FOLDER) if is_wanted(name))
    return names[0] if names else ""


class CheckPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(side.ASK):
            raise unittest.SkipTest("the Windows program's requests were not kept (AskTest)")
        with open(side.ASK, encoding="utf-8") as f:
            cls.ask = json.load(f)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qz-check-pages-")
        self.addCleanup(shutil.rmtree, self.root, True)
        routes = check_routes()
        self.site = h.Site(side.PORTAL_HOST, routes).__enter__()
        self.addCleanup(self.site.__exit__)
        self.other = h.Site(side.other_origin(), routes).__enter__()
        self.addCleanup(self.other.__exit__)
        self.base = f"http://{side.PORTAL_HOST}"

    def run_row(self, row, bare=False, ask=None, **extra):
        config = {"ask": ask or self.ask, "row": row, "chromium": side.CHROMIUM, "bare": bare,
                  "profile": os.path.join(self.root, f"profile-{row}-{bare}"),
                  "player_answer": side.PLAYER_ANSWER, "player_folder": side.PLAYER_FOLDER, **extra}
        path = os.path.join(self.root, "config.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(config, f, ensure_ascii=False)
        driver = subprocess.Popen(["node", side.DRIVER, path], stdout=subprocess.PIPE,
                                  cwd=os.path.dirname(side.DRIVER), start_new_session=True)
        try:
            out, _ = driver.communicate(timeout=side.ROW_SECONDS)
        finally:
            try:
                os.killpg(driver.pid, 9)
            except ProcessLookupError:
                pass
        result = json.loads(out.decode().strip().splitlines()[-1])
        self.assertNotIn("error", result, result.get("error"))
        return result

    def verdict(self, page, **options):
        return self.run_row("verdict", verdict_page=f"{self.base}/check/{page}", **options)

    def test_player_host_answers_every_kind_of_request(self):
        module = player_file(lambda name: name.endswith(".wasm"))
        chunk = player_file(lambda name: name.endswith(".js") and name != "ruffle.js")
        page = f"requests.htm?wasm={module}&chunk={chunk}&other=http://{side.other_origin()}"
        result = self.verdict(page)
        self.assertTrue(result["verdict"].startswith("passed "), result)
        self.assertIn("asked=11 answered=11", result["verdict"])
        # What the page counted, the program's handler served.
        self.assertEqual(len(result["served"]), 11, result["served"])
        bare = self.verdict(page, bare=True)
        self.assertTrue(bare["verdict"].startswith("failed "), bare["verdict"])

    def test_page_scripts_run_in_every_frame(self):
        page = f"frames.htm?other=http://{side.other_origin()}"
        result = self.verdict(page)
        self.assertEqual(result["verdict"], f"passed top=true frame=true frame_origin=http://{side.other_origin()}")
        bare = self.verdict(page, bare=True)
        self.assertTrue(bare["verdict"].startswith("failed top=false frame=false"), bare["verdict"])

    def test_undeclared_chinese_page_reads_right(self):
        result = self.verdict("gbk.htm")
        self.assertTrue(result["verdict"].startswith("passed same=true charset=GBK"), result["verdict"])
        self.assertIn(f"language={self.ask['language']}", result["verdict"])
        # Read in another encoding, the page says so. (Chromium's own guess
        # reads these bytes as GBK whatever the language; whether Edge's
        # engine on Windows needs the program's language for it is what the
        # check on a real PC answers.)
        misread = self.verdict("gbk-declared-latin.htm")
        self.assertTrue(misread["verdict"].startswith("failed same=false charset=windows-1252"), misread["verdict"])

    def test_focus_page_records_where_tab_takes_the_focus(self):
        # Tab from outside the page to its first element, then its last, as
        # the check presses it; the engine's handing back to the window is
        # what only the check on a real PC shows.
        result = self.run_row("focus", focus_page=f"{self.base}/check/focus.htm")
        self.assertEqual(result["seen"], ["first", "last"])

    def test_first_frame_is_drawn(self):
        if "/flash/bricks.swf" not in check_routes():
            self.skipTest("the demo site with its game is not built (the Linux tree's target qz_site)")
        game = f"{self.base}/flash/100897.htm"
        self.assertTrue(self.run_row("first_frame", game_page=game)["drawn"], "the game's first frame never showed")
        bare = self.run_row("first_frame", bare=True, game_page=game, frame_wait_ms=8000)
        self.assertFalse(bare["drawn"], "the game drew without the program's page side")


if __name__ == "__main__":
    unittest.main()
