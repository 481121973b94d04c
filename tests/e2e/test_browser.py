"""What the browser control does where the game page asks for more than a
page: new windows go to the desktop's browser, downloads to the user's
download folder; and how it reads a page's text."""
import os
import time
import unittest
import urllib.parse

import harness as h


class BrowserTest(unittest.TestCase):
    def start_with_page(self, page, extra_routes=None):
        routes = h.default_routes()
        routes["/flash/100897.htm"] = h.Response(page, headers={"Content-Type": "text/html"})
        routes.update(extra_routes or {})
        site = h.Site(h.UPDATE_HOST, routes).__enter__()
        self.addCleanup(site.__exit__)
        program = h.Program(h.PROBE)
        self.addCleanup(program.cleanup)
        return site, program

    def test_only_a_click_opens_a_new_window_in_the_desktop_browser(self):
        """The page opens a window by script as it loads (as an advertisement
        does), and only then offers a link over the whole page: the desktop's
        browser gets the clicked link alone."""
        clicked, scripted = "http://games.example/help?x=1", "http://ads.example/pop"
        _, program = self.start_with_page(
            b"<script>onload=()=>{window.open('" + scripted.encode() + b"');"
            b"document.body.innerHTML=\"<a href='" + clicked.encode() + b"' target=_blank "
            b"style='position:fixed;inset:0'>help</a>\"}</script>")
        record = os.path.join(program.scratch, "opened")
        program.stub("xdg-open", f'printf "%s\\n" "$1" >> "{record}"\n')
        program.start()
        window = h.find_window(process=program.process)
        self.assertIsNotNone(window)
        x, y, width, height = h.window_geometry(window)

        def click_until_opened():
            # The link is there only once the page has loaded and run its script.
            h.xdotool("mousemove", x + width // 2, y + height // 3, "click", 1)
            return h.wait_until(lambda: os.path.exists(record), 1)
        self.assertTrue(h.wait_until(click_until_opened, 20, 0), "nothing was handed to the desktop")
        time.sleep(1)  # a scripted window would have been handed over by now too
        with open(record) as f:
            opened = f.read().splitlines()
        self.assertTrue(opened and all(address == clicked for address in opened), opened)
        ids = h.xdotool("search", "--onlyvisible", "--pid", program.process.pid, check=False).split()
        self.assertEqual(len(ids), 1, "the page opened a window of the program's own")

    def test_a_download_lands_in_the_download_folder(self):
        payload = bytes(range(256)) * 64
        _, program = self.start_with_page(
            b"<script>onload=()=>{location='/files/save.bin'}</script>",
            {"/files/save.bin": h.Response(payload, headers={
                "Content-Type": "application/octet-stream",
                "Content-Disposition": 'attachment; filename="../../save.bin"'})})
        downloads = os.path.join(program.home, "dl")
        os.makedirs(os.path.join(program.home, "config"))
        with open(os.path.join(program.home, "config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/dl"\n')
        program.start()
        self.assertIsNotNone(h.find_window(process=program.process))
        target = os.path.join(downloads, "save.bin")

        def complete():
            return os.path.exists(target) and os.path.getsize(target) == len(payload)
        self.assertTrue(h.wait_until(complete, 15), f"download missing: {os.listdir(program.home)}")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), payload)
        self.assertEqual(os.listdir(downloads), ["save.bin"])


CHINESE = "青砖夜航：修改金钱9999"


def reporting_page(text, head=b"", next_page=None):
    """A page showing `text` (bytes) that reports how the browser read it,
    its encoding and its text, then goes on to `next_page`."""
    go_on = f"location = '{next_page}'" if next_page else "0"
    script = ("const text = document.getElementById('t').textContent;"
              "fetch('/report?' + encodeURIComponent(document.characterSet) + '&' + encodeURIComponent(text))"
              f".then(() => {{ {go_on} }});")
    return (b"<!DOCTYPE html><html><head>" + head + b"</head><body><p id=t>" + text + b"</p><script>" +
            script.encode() + b"</script></body></html>")


class PageEncodingTest(unittest.TestCase):
    """Pages that declare no encoding are read as a Chinese system reads
    them, as GBK; a page that declares one, or starts with a byte order mark,
    is read as it says."""

    # name, Content-Type, what the page starts with, its text's bytes, encoding read, text read
    CASES = [
        ("undeclared GBK", "text/html", b"", CHINESE.encode("gbk"), "GBK", CHINESE),
        ("meta gb2312", "text/html", b'<meta charset="gb2312">', CHINESE.encode("gbk"), "GBK", CHINESE),
        ("header utf-8", "text/html; charset=utf-8", b"", CHINESE.encode("utf-8"), "UTF-8", CHINESE),
        ("undeclared ASCII", "text/html", b"", b"Level 7, 9999 gold", "GBK", "Level 7, 9999 gold"),
        ("UTF-8 with a byte order mark", "text/html", b"\xef\xbb\xbf", CHINESE.encode("utf-8"), "UTF-8", CHINESE),
    ]

    def test_each_page_is_read_in_its_encoding(self):
        routes = h.default_routes()
        routes["/flash/100897.htm"] = h.Response(b"<script>location = '/case/0'</script>",
                                                 headers={"Content-Type": "text/html; charset=utf-8"})
        routes["/report"] = h.Response(b"", 204)
        for number, (_, content_type, start, text, _, _) in enumerate(self.CASES):
            head = start if start.startswith(b"<") else b""
            bom = start if not head else b""
            next_page = f"/case/{number + 1}" if number + 1 < len(self.CASES) else None
            routes[f"/case/{number}"] = h.Response(bom + reporting_page(text, head, next_page),
                                                   headers={"Content-Type": content_type})
        site = h.Site(h.UPDATE_HOST, routes).__enter__()
        self.addCleanup(site.__exit__)
        program = h.Program(h.PROBE)
        self.addCleanup(program.cleanup)
        program.start()
        self.assertIsNotNone(h.find_window(process=program.process), program.stderr())

        def reports():
            return [path.split("?", 1)[1] for path in site.paths() if path.startswith("/report?")]
        self.assertTrue(h.wait_until(lambda: len(reports()) == len(self.CASES), 30), site.paths())
        seen = {}
        for (name, *_), report in zip(self.CASES, reports()):
            encoding, _, text = report.partition("&")
            seen[name] = (urllib.parse.unquote(encoding), urllib.parse.unquote(text))
        self.assertEqual(seen, {name: (encoding, text) for name, *_, encoding, text in self.CASES})
        # The pages are still asked for in Chinese first.
        languages = [headers.get("Accept-Language", "") for path, headers, _ in site.requests
                     if path.startswith("/case/")]
        self.assertEqual(len(languages), len(self.CASES))
        for language in languages:
            self.assertTrue(language.startswith("zh-CN"), language)


if __name__ == "__main__":
    unittest.main()
