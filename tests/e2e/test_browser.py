"""What the browser control does where the game page asks for more than a
page: new windows go to the desktop's browser, downloads to the user's
download folder."""
import os
import time
import unittest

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

    def test_a_new_window_opens_in_the_desktop_browser(self):
        _, program = self.start_with_page(
            b"<a id=a href='http://games.example/help?x=1' target=_blank>help</a>"
            b"<script>onload=()=>document.getElementById('a').click()</script>")
        record = os.path.join(program.scratch, "opened")
        program.stub("xdg-open", f'printf "%s" "$1" > "{record}"\n')
        program.start()
        self.assertIsNotNone(h.find_window(process=program.process))
        self.assertTrue(h.wait_until(lambda: os.path.exists(record), 10), "nothing was handed to the desktop")
        with open(record) as f:
            self.assertEqual(f.read(), "http://games.example/help?x=1")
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


if __name__ == "__main__":
    unittest.main()
