"""The portable zip taken apart: exactly the program, the kit, the web view's
real loader, the Flash player's runtime files, the licences and a read-me a
Chinese Notepad shows right, in one folder named after the version."""
import glob
import os
import unittest
import zipfile

import release as r

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
PLAYER_PACKAGE = os.path.join(ROOT, "third_party", "ruffle", "node_modules", "@ruffle-rs", "ruffle")
DOWNLOAD_PAGE = "https://go.microsoft.com/fwlink/p/?LinkId=2124703"


def player_files():
    """The player's runtime files, by the build's own patterns."""
    patterns = ("ruffle.js", "core.ruffle.*.js", "*.wasm")
    return sorted({os.path.basename(path) for pattern in patterns
                   for path in glob.glob(os.path.join(PLAYER_PACKAGE, pattern))})


def crlf(path):
    """A text as Notepad wants it: every line, the last one too, ended by CR LF."""
    with open(path, "rb") as f:
        text = f.read().replace(b"\r\n", b"\n")
    return (text if text.endswith(b"\n") else text + b"\n").replace(b"\n", b"\r\n")


class ContentsTest(unittest.TestCase):
    needs = "releases"

    @classmethod
    def setUpClass(cls):
        cls.release = r.manifest()["new"]
        cls.version = cls.release["version"]
        cls.top = f"qingzhuan-{cls.version}/"
        cls.archive = zipfile.ZipFile(cls.release["zip"])

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()

    def member(self, name):
        return self.archive.read(self.top + name)

    def test_names_carry_the_version(self):
        self.assertEqual(os.path.basename(self.release["zip"]), f"qingzhuan-{self.version}-windows-x64.zip")
        self.assertEqual(os.path.basename(self.release["installer"]),
                         f"qingzhuan-{self.version}-windows-x64-setup.exe")

    def test_contents_are_exactly_the_release(self):
        self.assertTrue(player_files(), "the Flash player's package has no runtime files")
        expected = [self.top, self.top + "licences/", self.top + "ruffle/"]
        expected += [self.top + name for name in (
            "SkinH_EL.dll", "WebView2Loader.dll", "qingzhuan.exe", "readme.txt",
            "licences/WebView2-SDK.txt", "licences/qingzhuan.txt",
            "licences/ruffle-LICENSE_APACHE.txt", "licences/ruffle-LICENSE_MIT.txt")]
        expected += [self.top + "ruffle/" + name for name in player_files()]
        self.assertEqual(sorted(self.archive.namelist()), sorted(expected))
        self.assertIsNone(self.archive.testzip())

    def test_binaries_are_the_builds_and_the_real_loader(self):
        # Ours are signed in the release: the same files, signatures aside.
        for member, built in (("qingzhuan.exe", ("app", "qingzhuan.exe")),
                              ("SkinH_EL.dll", ("kit", "windows", "SkinH_EL.dll"))):
            self.assertEqual(r.unsigned_image(self.member(member)),
                             r.unsigned_image(r.read_bytes(os.path.join(r.BUILD, *built))), member)
        loader = r.read_bytes(os.path.join(r.webview2_sdk(), "build", "native", "x64", "WebView2Loader.dll"))
        self.assertEqual(self.member("WebView2Loader.dll"), loader)
        if r.STANDIN:
            self.assertNotEqual(loader, r.read_bytes(r.STANDIN), "the test's stand-in went into the release")
        for name in player_files():
            self.assertEqual(self.member("ruffle/" + name), r.read_bytes(os.path.join(PLAYER_PACKAGE, name)), name)

    def test_the_kit_is_hidden_and_nothing_else_is(self):
        for info in self.archive.infolist():
            with self.subTest(name=info.filename):
                hidden = bool(info.external_attr & r.DOS_HIDDEN)
                self.assertEqual(hidden, info.filename == self.top + "SkinH_EL.dll")

    def test_licences_are_the_originals_in_windows_line_ends(self):
        self.assertEqual(self.member("licences/WebView2-SDK.txt"), crlf(os.path.join(r.webview2_sdk(), "LICENSE.txt")))
        for name in ("LICENSE_APACHE", "LICENSE_MIT"):
            self.assertEqual(self.member(f"licences/ruffle-{name}.txt"), crlf(os.path.join(PLAYER_PACKAGE, name)))
        ours = self.member("licences/qingzhuan.txt")
        self.assertIn(crlf(os.path.join(ROOT, "packaging", "licences", "MIT")), ours)
        self.assertNotIn(b"\n", ours.replace(b"\r\n", b""))
        self.assertIn(b"Copyright (c) ", ours)

    def test_readme_is_chinese_text_notepad_reads(self):
        data = self.member("readme.txt")
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "no byte order mark: Notepad may guess the code page")
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "a line ends without CR")
        text = data[3:].decode("utf-8")
        self.assertIn(f"青砖夜航修改器 {self.version}", text)
        self.assertIn("WebView2", text)
        self.assertIn(DOWNLOAD_PAGE, text)
        self.assertIn(r"%LOCALAPPDATA%\qingzhuan", text)


if __name__ == "__main__":
    unittest.main()
