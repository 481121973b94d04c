"""`cmake --install` of the build: the layout an installation has, checked in
a scratch folder (no root, nothing installed on the machine)."""
import os
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.environ["QZ_BUILD_DIR"]
FLASH = os.environ.get("QZ_FLASH", "ON").upper() in ("ON", "1", "TRUE", "YES")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


class InstallLayoutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="qz-install-")
        result = subprocess.run(["cmake", "--install", BUILD, "--prefix", "/usr"], capture_output=True, text=True,
                                env=dict(os.environ, DESTDIR=cls.scratch))
        if result.returncode != 0:
            shutil.rmtree(cls.scratch)
            raise AssertionError(result.stdout + result.stderr)
        cls.usr = os.path.join(cls.scratch, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.usr, relative)

    def test_every_file_is_one_we_mean_to_install(self):
        found = set()
        for base, _, files in os.walk(self.usr):
            found.update(os.path.relpath(os.path.join(base, name), self.usr) for name in files)
        expected = {
            "bin/qingzhuan", "lib/qingzhuan/qingzhuan", "lib/qingzhuan/SkinH_EL.dll",
            "share/applications/qingzhuan.desktop", "share/metainfo/cn.qingzhuan.Qingzhuan.metainfo.xml",
            "share/man/man6/qingzhuan.6", "share/doc/qingzhuan/copyright",
            "share/icons/hicolor/scalable/apps/qingzhuan.svg",
            *(f"share/icons/hicolor/{s}x{s}/apps/qingzhuan.png" for s in ICON_SIZES),
        }
        player = {name for name in found if name.startswith("lib/qingzhuan/ruffle/")}
        self.assertEqual(found - player, expected)
        if FLASH:
            self.assertIn("lib/qingzhuan/ruffle/ruffle.js", player)
            self.assertTrue(any(name.endswith(".wasm") for name in player))
            self.assertTrue(all(name.endswith((".js", ".wasm")) for name in player), player)
        else:
            self.assertEqual(player, set())

    def test_command_starts_the_program_beside_its_kit(self):
        link = self.path("bin/qingzhuan")
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.path.realpath(link), self.path("lib/qingzhuan/qingzhuan"))
        self.assertTrue(os.access(link, os.X_OK))

    def test_kit_is_byte_for_byte_the_image_the_program_carries(self):
        with open(self.path("lib/qingzhuan/SkinH_EL.dll"), "rb") as f:
            kit = f.read()
        with open(self.path("lib/qingzhuan/qingzhuan"), "rb") as f:
            program = f.read()
        self.assertGreater(len(kit), 0)
        header = (1).to_bytes(4, "little") + len(kit).to_bytes(4, "little")
        self.assertIn(header + kit, program)

    def test_icons_have_their_sizes(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                self.assertEqual(png_size(self.path(f"share/icons/hicolor/{size}x{size}/apps/qingzhuan.png")),
                                 (size, size))

    def test_desktop_entry_and_metainfo_validate(self):
        entry = self.path("share/applications/qingzhuan.desktop")
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--no-color",
                                 self.path("share/metainfo/cn.qingzhuan.Qingzhuan.metainfo.xml")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(entry, encoding="utf-8") as f:
            text = f.read()
        for line in ("Name=青砖夜航修改器", "Categories=Game;", "Icon=qingzhuan", "StartupNotify=true",
                     "StartupWMClass=qingzhuan", "Exec=qingzhuan"):
            self.assertIn(line + "\n", text)
        self.assertEqual("flash" in text.lower(), FLASH, "the entry's word on Flash does not hold for this build")

    def test_copyright_carries_the_player_licences(self):
        with open(self.path("share/doc/qingzhuan/copyright"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("License: MIT\n", text)
        self.assertEqual("Ruffle" in text, FLASH)
        self.assertEqual("License: Apache-2.0\n" in text, FLASH)


if __name__ == "__main__":
    unittest.main()
