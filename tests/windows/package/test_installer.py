"""The installer under Wine as a player meets it: a silent install into a
folder whose path has Chinese characters and spaces, the program started
from its Start-menu entry, an upgrade over an older version, the removal
through the entry in the list of installed programs, and the WebView2
runtime check. Wine has no WebView2 runtime: the program is started with the
test's stand-in for the web view's loader where the build has one, and page
rendering is not tested here."""
import os
import shutil
import time
import unittest

import release as r
import shell_link
import throwaway_ca
import win_harness as h

FOLDER = "游戏 程序\\青砖 夜航 修改器"  # under the player's profile
CAPTION = "青砖夜航修改器 {} 安装"
FAKE_RUNTIME_VERSION = "120.0.2210.91"
WEBVIEW2_CLIENT = r"Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
DOWNLOAD_PAGE = "https://go.microsoft.com/fwlink/p/?LinkId=2124703"


class InstallerCase(unittest.TestCase):
    needs = "wine"

    def setUp(self):
        self.releases = r.manifest()
        self.new, self.old = self.releases["new"], self.releases["old"]
        self.machine = r.WinMachine()
        self.addCleanup(self.machine.cleanup)

    def install(self, release, folder=None):
        code = self.machine.install(release["installer"], folder)
        self.assertEqual(code, 0, f"the installer ended with {code}")

    def chinese_folder(self):
        return self.machine.profile(*FOLDER.split("\\"))

    def assert_installed(self, release, folder):
        """`folder` holds exactly the release's files and the uninstaller, the
        kit hidden; the Start-menu entry is there."""
        place = self.machine.unix(folder)
        staged = r.tree(release["stage"])
        self.assertEqual(r.tree(place), staged | {r.UNINSTALLER})
        for name in staged:
            with self.subTest(file=name):
                self.assertEqual(r.read_bytes(os.path.join(place, name)), r.read_bytes(os.path.join(release["stage"], name)))
        self.assertTrue(r.dos_attributes(os.path.join(place, r.KIT_NAME)) & r.DOS_HIDDEN, "the kit is not hidden")
        self.assertFalse(r.dos_attributes(os.path.join(place, r.EXE_NAME)) & r.DOS_HIDDEN)
        self.assertTrue(os.path.isfile(self.machine.unix(self.machine.start_menu(r.SHORTCUT))), "no Start-menu entry")
        if release is self.new:
            signed, said = throwaway_ca.verify(os.path.join(place, r.UNINSTALLER), self.releases["authority"])
            self.assertTrue(signed, "the uninstaller the installer wrote is not signed:\n" + said)

    def assert_entry(self, release, folder):
        entries = self.machine.our_entries()
        self.assertEqual(list(entries), [r.OUR_KEY], "not exactly one entry in the list of installed programs")
        values = entries[r.OUR_KEY]
        uninstaller = f"{folder}\\{r.UNINSTALLER}"
        size = values.pop("EstimatedSize")
        self.assertEqual(values, {
            "DisplayName": r.PRODUCT,
            "DisplayIcon": f"{folder}\\{r.EXE_NAME},0",
            "DisplayVersion": release["version"],
            "Publisher": "The qingzhuan developers",
            "InstallLocation": folder,
            "UninstallString": f'"{uninstaller}"',
            "QuietUninstallString": f'"{uninstaller}" /S',
            "NoModify": 1,
            "NoRepair": 1,
        })
        on_disk = sum(os.path.getsize(os.path.join(self.machine.unix(folder), name))
                      for name in r.tree(self.machine.unix(folder))) // 1024
        self.assertLessEqual(abs(size - on_disk), 16, f"EstimatedSize {size} KB, installed {on_disk} KB")


class SilentInstallTest(InstallerCase):
    def test_into_a_folder_with_chinese_characters_and_spaces(self):
        folder = self.chinese_folder()
        self.install(self.new, folder)
        self.assert_installed(self.new, folder)
        self.assert_entry(self.new, folder)

    def test_without_a_folder_into_the_players_programs_folder(self):
        self.install(self.new)
        folder = self.machine.local_app_data("Programs", "qingzhuan")
        self.assert_installed(self.new, folder)
        self.assert_entry(self.new, folder)


class ShortcutTest(InstallerCase):
    def test_starts_the_installed_program_which_writes_nothing_in_its_folder(self):
        site = h.Site(h.UPDATE_HOST, h.update_routes()).__enter__()
        self.addCleanup(site.__exit__)
        folder = self.chinese_folder()
        self.install(self.new, folder)
        place = self.machine.unix(folder)
        if r.STANDIN:
            # No web view engine runs under Wine: the loader's stand-in takes its place.
            shutil.copyfile(r.STANDIN, os.path.join(place, r.LOADER_NAME))
        before = r.tree_state(place)

        # Started as the shell starts a Start-menu entry: its target, in its
        # working folder, with its arguments (Wine's own `start` does not
        # follow shortcuts).
        link = shell_link.read(self.machine.unix(self.machine.start_menu(r.SHORTCUT)))
        program = f"{folder}\\{r.EXE_NAME}"
        self.assertEqual((link.target, link.working_dir, link.arguments, link.icon_location, link.icon_index),
                         (program, folder, "", program, 0))
        self.assertEqual(link.name, r.PRODUCT)
        process = self.machine.session.start("wine", link.target, cwd=self.machine.unix(link.working_dir))
        self.addCleanup(process.wait)
        self.addCleanup(self.machine.session.stop)
        window = self.main_window()
        self.assertIsNotNone(window, "the program's window never appeared")
        self.assertEqual(window["title"], r.PRODUCT)
        started = [pid for pid in self.machine.session.processes(r.EXE_NAME)
                   if folder.encode("utf-8").lower() in self.command_line(pid).lower()]
        self.assertTrue(started, "the running program is not the installed one: "
                        + repr([self.command_line(pid) for pid in self.machine.session.processes(r.EXE_NAME)]))
        time.sleep(2)  # what a start writes, it has written by now
        self.assertEqual(r.tree_state(place), before, "the program wrote in its install folder")

    def main_window(self, timeout=90.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            windows = self.machine.read("--exe", r.EXE_NAME, "--title", r.PRODUCT, wait_ms=5000)
            if windows:
                return windows[0]
        return None

    @staticmethod
    def command_line(pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                return f.read().replace(b"\0", b" ")
        except OSError:
            return b""


class UninstallTest(InstallerCase):
    def test_removes_every_trace_but_the_players_data(self):
        folder = self.chinese_folder()
        self.install(self.new, folder)
        data = self.machine.unix(self.machine.local_app_data("qingzhuan"))
        os.makedirs(data)
        with open(os.path.join(data, "cookies"), "w") as f:
            f.write("the player's own\n")
        r.win_env.give_to_player(data)

        quiet = self.machine.our_entries()[r.OUR_KEY]["QuietUninstallString"]
        self.assertEqual(self.machine.run_windows_command(quiet), 0)
        # The uninstaller runs on from a copy of itself in a ~nsu*.tmp folder
        # of the temporary folder.
        self.assertTrue(self.machine.wait_until_ended("~nsu", r.UNINSTALLER), "the uninstaller did not end")

        self.assertFalse(os.path.exists(self.machine.unix(folder)), r.tree(self.machine.unix(folder))
                         if os.path.isdir(self.machine.unix(folder)) else "")
        self.assertTrue(os.path.isdir(self.machine.unix(self.machine.profile("游戏 程序"))),
                        "the folder above the install folder went too")
        self.assertFalse(os.path.exists(self.machine.unix(self.machine.start_menu(r.SHORTCUT))))
        self.assertIsNone(self.machine.registry(r.OUR_KEY))
        self.assertEqual(self.machine.our_entries(), {})
        self.assertEqual(r.tree(data), {"cookies"}, "the player's data folder was touched")
        ours = {r.EXE_NAME, r.KIT_NAME, r.LOADER_NAME, r.UNINSTALLER, r.SHORTCUT}
        left = [os.path.join(base, name) for base, _, files in os.walk(os.path.join(self.machine.session.prefix, "drive_c"))
                for name in files if name in ours]
        self.assertEqual(left, [])


class UpgradeTest(InstallerCase):
    def test_over_an_older_version_replaces_its_files_in_its_folder(self):
        folder = self.chinese_folder()
        self.install(self.old, folder)
        self.assert_installed(self.old, folder)
        self.assertTrue(os.path.exists(os.path.join(self.machine.unix(folder), "ruffle", self.releases["old_player_file"])))

        self.install(self.new)  # no folder given: the installed version's
        self.assert_installed(self.new, folder)
        self.assert_entry(self.new, folder)


@h.cases([
    # where the runtime's version is, and what it says; None: nowhere
    ("missing", (None, None, True)),
    ("machine_wide_32_bit_view", (r"HKEY_LOCAL_MACHINE\Software\WOW6432Node", FAKE_RUNTIME_VERSION, False)),
    ("machine_wide", (r"HKEY_LOCAL_MACHINE\Software", FAKE_RUNTIME_VERSION, False)),
    ("per_user_32_bit_view", (r"HKEY_CURRENT_USER\Software\WOW6432Node", FAKE_RUNTIME_VERSION, False)),
    ("per_user", (r"HKEY_CURRENT_USER\Software", FAKE_RUNTIME_VERSION, False)),
    # What an uninstalled runtime leaves behind.
    ("version_zero_counts_as_missing", (r"HKEY_CURRENT_USER\Software", "0.0.0.0", True)),
])
class WebViewCheckTest(InstallerCase):
    """An interactive install checks for the WebView2 runtime before anything
    is installed and, where there is none, tells the player where to get it;
    a silent install goes on without asking (the silent tests above run where
    no runtime is)."""

    def check(self, case):
        place, version, told = case
        if place is not None:
            self.machine.set_registry_string(f"{place}\\{WEBVIEW2_CLIENT}", "pv", version)
        dialog = self.first_dialog()
        # The wizard adds its page's subtitle (blank here) after the caption.
        self.assertEqual(dialog["title"].rstrip(), CAPTION.format(self.new["version"]))
        texts = "\n".join((dialog.get("dialog") or {}).get("texts", []))
        if told:
            self.assertIn("WebView2 运行时", texts, dialog)
            self.assertIn(DOWNLOAD_PAGE, texts)
            self.assertEqual(len(dialog["dialog"]["buttons"]), 2, dialog["dialog"])
        else:
            self.assertNotIn("WebView2", repr(dialog))

    def first_dialog(self):
        installer = self.machine.copy_in(self.new["installer"])
        process = self.machine.session.start("wine", installer)
        self.addCleanup(process.wait)
        self.addCleanup(self.machine.session.stop)
        windows = self.machine.read("--exe", os.path.basename(installer), "--class", "#32770", wait_ms=90000)
        self.assertTrue(windows, "the installer showed nothing")
        return windows[0]


if __name__ == "__main__":
    unittest.main()
