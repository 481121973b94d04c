"""The maker's release check zip, as scripts/package-windows writes it beside
the player's releases: named after the version, one folder holding the check
program built here (signed as the program is, under the program's own
manifest), the web view's real loader, the Flash player's runtime files, the
licences, and the check's own site with the demo game; and the player's zip
and installer carry nothing of it."""
import lzma
import os
import shutil
import tempfile
import unittest
import zipfile

import release as r
import throwaway_ca
from test_zip import PLAYER_PACKAGE, player_files

CHECK_NAME = "qingzhuan-check.exe"
CHECK_BUILT = ("runtime", "windows", "check", CHECK_NAME)
# The site the check serves itself, as the build makes it.
SITE_FOLDERS = ("check", "flash")
# What the check's rows cannot do without: the demo game's page and its
# game, and the check's own pages.
SITE_NEEDED = ("flash/100897.htm", "flash/bricks.swf", "check/verdict.js", "check/requests.htm", "check/focus.htm")
# Names of the check's that a player's release must not hold.
CHECK_WORDS = ("qingzhuan-check", "check-site")
NSIS_SIGNATURE = b"\xef\xbe\xad\xdeNullsoftInst"


def site_files(build):
    return {f"{folder}/{name}" for folder in SITE_FOLDERS for name in r.tree(os.path.join(build, "site", folder))}


def installer_contents(installer):
    """Everything an NSIS installer made with /SOLID lzma carries (its script,
    its strings, its files), unpacked into one byte string."""
    data = r.read_bytes(installer)
    at = data.find(NSIS_SIGNATURE)
    if at < 4:
        raise AssertionError(f"{installer} is no NSIS installer")
    stream = data[at - 4 + 28:]
    # The stream starts with the LZMA properties, after a byte for the x86
    # filter when the installer uses one.
    if stream[0] != 0x5D:
        stream = stream[1:]
    props = stream[0]
    filters = [{"id": lzma.FILTER_LZMA1, "lc": props % 9, "lp": (props // 9) % 5, "pb": props // 45,
                "dict_size": int.from_bytes(stream[1:5], "little")}]
    return lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=filters).decompress(stream[5:])


def ancestors(name):
    """The folders a member's path goes through, the top one ("") first."""
    parts = name.split("/")[:-1]
    return ["/".join(parts[:n]) + ("/" if n else "") for n in range(len(parts) + 1)]


def spellings(word):
    """A name as an installer or a zip may hold it: bytes, or UTF-16."""
    return (word.encode("ascii"), word.encode("utf-16-le"))


class CheckZipTest(unittest.TestCase):
    needs = "releases"

    @classmethod
    def setUpClass(cls):
        releases = r.manifest()
        cls.authority = releases["authority"]
        cls.new = releases["new"]
        cls.check = releases["check"]
        cls.version = cls.new["version"]
        cls.top = f"qingzhuan-{cls.version}-check/"
        cls.archive = zipfile.ZipFile(cls.check["zip"])
        cls.scratch = tempfile.mkdtemp(prefix="qz-check-zip-test-")

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def member(self, name):
        return self.archive.read(self.top + name)

    def files(self):
        return {name[len(self.top):] for name in self.archive.namelist() if not name.endswith("/")}

    def test_its_name_carries_the_version_beside_the_players_releases(self):
        self.assertEqual(os.path.basename(self.check["zip"]), f"qingzhuan-{self.version}-windows-x64-check.zip")
        self.assertEqual(os.path.dirname(self.check["zip"]), os.path.dirname(self.new["zip"]))

    def test_contents_are_exactly_the_check(self):
        self.assertTrue(player_files(), "the Flash player's package has no runtime files")
        site = site_files(r.BUILD)
        for needed in SITE_NEEDED:
            self.assertIn(needed, site, "the build's site lacks what the check needs")
        with zipfile.ZipFile(self.new["zip"]) as players:
            player_top = f"qingzhuan-{self.version}/"
            licences = {name[len(player_top):] for name in players.namelist()
                        if name.startswith(player_top + "licences/") and not name.endswith("/")}
        self.assertTrue(licences, "the player's zip has no licences")
        expected = {CHECK_NAME, r.LOADER_NAME} | licences | {"ruffle/" + name for name in player_files()}
        expected |= {"check-site/" + name for name in site}
        self.assertEqual(self.files(), expected)
        # A folder entry for every folder, and no other.
        folders = {name for name in self.archive.namelist() if name.endswith("/")}
        self.assertEqual(folders, {self.top + folder for name in expected for folder in ancestors(name)})
        self.assertIsNone(self.archive.testzip())

    def test_the_files_are_the_builds_and_the_real_loader(self):
        self.assertEqual(r.unsigned_image(self.member(CHECK_NAME)),
                         r.unsigned_image(r.read_bytes(os.path.join(r.BUILD, *CHECK_BUILT))))
        loader = r.read_bytes(os.path.join(r.webview2_sdk(), "build", "native", "x64", r.LOADER_NAME))
        self.assertEqual(self.member(r.LOADER_NAME), loader)
        if r.STANDIN:
            self.assertNotEqual(loader, r.read_bytes(r.STANDIN), "the test's stand-in went into the check")
        for name in player_files():
            self.assertEqual(self.member("ruffle/" + name), r.read_bytes(os.path.join(PLAYER_PACKAGE, name)), name)
        for name in site_files(r.BUILD):
            self.assertEqual(self.member("check-site/" + name), r.read_bytes(os.path.join(r.BUILD, "site", name)),
                             name)

    def test_the_check_runs_under_the_programs_own_manifest(self):
        # The manifest goes into the resources as it is written.
        manifest = r.read_bytes(os.path.join(r.BUILD, "app", "qingzhuan.manifest"))
        self.assertIn(b"asInvoker", manifest)
        with zipfile.ZipFile(self.new["zip"]) as players:
            program = players.read(f"qingzhuan-{self.version}/{r.EXE_NAME}")
        self.assertTrue(manifest in program, "the program's manifest is not in the player's program")
        self.assertTrue(manifest in self.member(CHECK_NAME), "the check does not carry the program's manifest")

    def test_the_check_is_signed_with_the_makers_certificate(self):
        program = os.path.join(self.scratch, CHECK_NAME)
        with open(program, "wb") as f:
            f.write(self.member(CHECK_NAME))
        signed, said = throwaway_ca.verify(program, self.authority)
        self.assertTrue(signed, said)

    def test_the_players_zip_and_installer_carry_none_of_it(self):
        check_program = self.member(CHECK_NAME)
        with zipfile.ZipFile(self.new["zip"]) as players:
            names = players.namelist()
            for word in CHECK_WORDS:
                self.assertEqual([name for name in names if word in name], [], "in the player's zip")
            self.assertFalse(any(players.read(name) == check_program for name in names), "in the player's zip")
        unpacked = installer_contents(self.new["installer"])
        # What the installer does carry is found, so what is not found is not
        # there (the unpacked bytes are too many to show).
        self.assertTrue(r.read_bytes(os.path.join(self.new["stage"], r.EXE_NAME)) in unpacked,
                        "the program's bytes were not found in the unpacked installer")
        self.assertTrue(r.EXE_NAME.encode("utf-16-le") in unpacked, "the program's name was not found in it")
        for word in CHECK_WORDS:
            for spelling in spellings(word):
                self.assertFalse(spelling in unpacked, f"{spelling!r} in the installer")
        middle = len(check_program) // 2
        self.assertFalse(check_program[middle:middle + 4096] in unpacked, "the check program is in the installer")


if __name__ == "__main__":
    unittest.main()
