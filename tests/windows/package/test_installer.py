"""The installer under Wine as a player meets it: a silent install under a
folder whose path has Chinese characters and spaces, always into a folder of
its own name, the program started from its Start-menu entry, an upgrade over
an older version, the removal through the entry in the list of installed
programs, the player's own files left alone throughout, an upgrade that
cannot finish leaving the version before working (silent, or cancelled at
the Retry/Cancel box through the installer's pages), what an installer
stopped part-way left put back by the next one, an install or removal
while the program runs (in the folder it installs to, or in the one of the
version it replaces; a copy running from elsewhere does not count), and the
WebView2 runtime check. Wine has no WebView2 runtime: the program is started with the
test's stand-in for the web view's loader where the build has one, and page
rendering is not tested here."""
import os
import shutil
import stat
import time
import unittest
import zipfile

import release as r
import shell_link
import throwaway_ca
import win_harness as h

FOLDER = "游戏 程序\\青砖 夜航 修改器"  # under the player's profile
OUR_FOLDER = "qingzhuan"  # what the installer puts under the folder chosen
WORK_FOLDER = "~qingzhuan-setup"  # the installer's own, inside the install folder
CAPTION = "青砖夜航修改器 {} 安装"
FAKE_RUNTIME_VERSION = "120.0.2210.91"
WEBVIEW2_CLIENT = r"Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
DOWNLOAD_PAGE = "https://go.microsoft.com/fwlink/p/?LinkId=2124703"


def tree_state(folder):
    """What a write would change under `folder`, by path under it."""
    return {os.path.relpath(path, folder): state for path, state in r.tree_state(folder).items()}


def files_state(folder):
    """tree_state but the folders' own dates: a file moved away and back
    again changes those and nothing else."""
    return {path: state[0] if stat.S_ISDIR(state[0]) else state for path, state in tree_state(folder).items()}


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

    @staticmethod
    def ours(chosen):
        return f"{chosen}\\{OUR_FOLDER}"

    def uninstall(self):
        """Removes the install through its entry, as the list of installed
        programs does, and waits for the uninstaller's end."""
        quiet = self.machine.our_entries()[r.OUR_KEY]["QuietUninstallString"]
        self.assertEqual(self.machine.run_windows_command(quiet), 0)
        # The uninstaller runs on from a copy of itself in a ~nsu*.tmp folder
        # of the temporary folder.
        self.assertTrue(self.machine.wait_until_ended("~nsu", r.UNINSTALLER), "the uninstaller did not end")

    def ready_to_run(self, folder):
        """An update site that lets the program installed in `folder` run,
        and the web view's loader it can start with."""
        site = h.Site(h.UPDATE_HOST, h.update_routes()).__enter__()
        self.addCleanup(site.__exit__)
        if r.STANDIN:
            # No web view engine runs under Wine: the loader's stand-in takes its place.
            shutil.copyfile(r.STANDIN, os.path.join(self.machine.unix(folder), r.LOADER_NAME))

    def start_installed(self, folder):
        """Starts the program installed in `folder`; returns its window (None
        if it never showed)."""
        self.ready_to_run(folder)
        process = self.machine.session.start("wine", f"{folder}\\{r.EXE_NAME}", cwd=self.machine.unix(folder))
        self.addCleanup(process.wait)
        self.addCleanup(self.machine.session.stop)
        return self.main_window()

    def main_window(self, timeout=90.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            windows = self.machine.read("--exe", r.EXE_NAME, "--title", r.PRODUCT, wait_ms=5000)
            if windows:
                return windows[0]
        return None

    def start_from_shortcut(self):
        """Starts what the Start-menu entry points at as the shell would:
        its target, in its working folder (Wine's own `start` does not
        follow shortcuts), made ready to run beforehand. Returns the
        shortcut and the program's window (None if it never showed)."""
        link = shell_link.read(self.machine.unix(self.machine.start_menu(r.SHORTCUT)))
        process = self.machine.session.start("wine", link.target, cwd=self.machine.unix(link.working_dir))
        self.addCleanup(process.wait)
        self.addCleanup(self.machine.session.stop)
        return link, self.main_window()

    def hold(self, path):
        """Starts a program that holds the file at the Windows `path` open,
        shared with nobody, as an editor or a virus scanner may (or a
        program whose window is not up yet), and waits until it does."""
        holder_dir = os.path.join(self.machine.root, "holder")
        holder = os.path.join(holder_dir, "holder.exe")
        if not os.path.exists(holder):
            os.makedirs(holder_dir)
            r.make_nsis_program("file_holder.nsi", holder)
            r.win_env.give_to_player(holder_dir)
        held = os.path.join(holder_dir, "held")
        if os.path.exists(held):
            os.remove(held)
        process = self.machine.session.start("wine", holder, path)
        self.addCleanup(process.wait)
        self.addCleanup(self.machine.session.stop)
        self.assertTrue(r.win_env.linux.wait_until(lambda: os.path.exists(held), 60, 0.2),
                        "the holder never held the file")

    def let_go(self):
        self.machine.session.wine("wine", "taskkill", "/f", "/im", "holder.exe", check=False)
        self.assertTrue(self.machine.wait_until_ended("holder.exe"), "the holder did not end")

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

    def assert_version_before_kept(self, folder, before, entry):
        """After an upgrade that could not finish: the version before in
        `folder` is as it was (files_state `before`), with its kit hidden,
        its uninstaller and its `entry`, and starts from its shortcut."""
        place = self.machine.unix(folder)
        self.assertEqual(files_state(place), before, "the version before was changed")
        self.assertTrue(r.dos_attributes(os.path.join(place, r.KIT_NAME)) & r.DOS_HIDDEN, "the kit is not hidden")
        self.assertEqual(self.machine.our_entries(), entry, "the entry of the version before changed")
        self.assertTrue(os.path.isfile(os.path.join(place, r.UNINSTALLER)), "the uninstaller went")
        self.ready_to_run(folder)
        link, window = self.start_from_shortcut()
        self.assertEqual(link.target, f"{folder}\\{r.EXE_NAME}")
        self.assertIsNotNone(window, "the version before no longer starts from its shortcut")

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
            "Publisher": os.environ["QZ_PUBLISHER"],  # the maker's, given at release time
            "InstallLocation": folder,
            "UninstallString": f'"{uninstaller}"',
            "QuietUninstallString": f'"{uninstaller}" /S',
            "NoModify": 1,
            "NoRepair": 1,
        })
        on_disk = sum(os.path.getsize(os.path.join(self.machine.unix(folder), name))
                      for name in r.tree(self.machine.unix(folder))) // 1024
        self.assertLessEqual(abs(size - on_disk), 16, f"EstimatedSize {size} KB, installed {on_disk} KB")


@h.cases([
    # the folder given with /D= (None: none given), where the program goes;
    # both under the player's profile
    ("under_a_folder_with_chinese_characters_and_spaces", (FOLDER, f"{FOLDER}\\{OUR_FOLDER}")),
    ("without_a_folder_into_the_players_programs_folder", (None, f"AppData\\Local\\Programs\\{OUR_FOLDER}")),
])
class FolderChoiceTest(InstallerCase):
    def check(self, case):
        chosen, installed = case
        folder = self.machine.profile(*installed.split("\\"))
        self.install(self.new, chosen and self.machine.profile(*chosen.split("\\")))
        self.assert_installed(self.new, folder)
        self.assert_entry(self.new, folder)


class SilentInstallTest(InstallerCase):
    def test_always_into_a_folder_of_its_own_name(self):
        """Row after row in one machine: an install into another folder
        removes the one before (one install, one entry)."""
        before = None
        for chosen, installed in [
            ("Games", "Games\\qingzhuan"),
            ("Games\\", "Games\\qingzhuan"),  # as Browse may give it
            ("Jeux\\QingZhuan", "Jeux\\QingZhuan"),  # ours by name already; Windows names ignore case
            ("qingzhuan-old", "qingzhuan-old\\qingzhuan"),
        ]:
            with self.subTest(chosen=chosen):
                self.install(self.new, self.machine.profile(chosen))
                self.assert_installed(self.new, self.machine.profile(installed.rstrip("\\")))
                self.assertEqual(self.machine.our_entries()[r.OUR_KEY]["InstallLocation"],
                                 self.machine.profile(installed))
                if before not in (None, installed):
                    self.assertFalse(os.path.exists(self.machine.unix(self.machine.profile(before))),
                                     "the install before was left behind")
                before = installed


class ShortcutTest(InstallerCase):
    def test_starts_the_installed_program_which_writes_nothing_in_its_folder(self):
        folder = self.ours(self.chinese_folder())
        self.install(self.new, self.chinese_folder())
        place = self.machine.unix(folder)
        self.ready_to_run(folder)
        before = r.tree_state(place)
        link, window = self.start_from_shortcut()
        program = f"{folder}\\{r.EXE_NAME}"
        self.assertEqual((link.target, link.working_dir, link.arguments, link.icon_location, link.icon_index),
                         (program, folder, "", program, 0))
        self.assertEqual(link.name, r.PRODUCT)
        self.assertIsNotNone(window, "the program's window never appeared")
        self.assertEqual(window["title"], r.PRODUCT)
        started = [pid for pid in self.machine.session.processes(r.EXE_NAME)
                   if folder.encode("utf-8").lower() in self.command_line(pid).lower()]
        self.assertTrue(started, "the running program is not the installed one: "
                        + repr([self.command_line(pid) for pid in self.machine.session.processes(r.EXE_NAME)]))
        time.sleep(2)  # what a start writes, it has written by now
        self.assertEqual(r.tree_state(place), before, "the program wrote in its install folder")

    @staticmethod
    def command_line(pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                return f.read().replace(b"\0", b" ")
        except OSError:
            return b""


class UninstallTest(InstallerCase):
    def test_removes_every_trace_but_the_players_data(self):
        folder = self.ours(self.chinese_folder())
        self.install(self.new, self.chinese_folder())
        data = self.machine.unix(self.machine.local_app_data("qingzhuan"))
        os.makedirs(data)
        with open(os.path.join(data, "cookies"), "w") as f:
            f.write("the player's own\n")
        r.win_env.give_to_player(data)

        self.uninstall()

        self.assertFalse(os.path.exists(self.machine.unix(folder)), r.tree(self.machine.unix(folder))
                         if os.path.isdir(self.machine.unix(folder)) else "")
        self.assertTrue(os.path.isdir(self.machine.unix(self.chinese_folder())),
                        "the folder the player chose went too")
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
        folder = self.ours(self.chinese_folder())
        self.install(self.old, self.chinese_folder())
        self.assert_installed(self.old, folder)
        self.assertTrue(os.path.exists(os.path.join(self.machine.unix(folder), "ruffle", self.releases["old_player_file"])))

        self.install(self.new)  # no folder given: the installed version's
        self.assert_installed(self.new, folder)
        self.assert_entry(self.new, folder)


@h.cases([
    # what stands in the upgrade's way
    ("into_a_folder_the_player_cannot_write", "unwritable_folder"),
    ("a_folder_where_a_file_of_the_new_version_goes", "folder_in_a_files_place"),
    ("a_file_held_open_then_cancel_at_retry_or_cancel", "held_file"),
])
class FailedUpgradeTest(InstallerCase):
    """An upgrade that cannot finish ends with an error and leaves the
    version before as it was and working: its files, its uninstaller, its
    entry in the list of installed programs, its program started from its
    shortcut. A silent install answers Cancel where a player would see
    Retry and Cancel."""

    def check(self, obstacle):
        self.install(self.old)  # into the player's programs folder
        folder = self.machine.local_app_data("Programs", OUR_FOLDER)
        place = self.machine.unix(folder)
        chosen = getattr(self, obstacle)(folder)
        before, entry = files_state(place), self.machine.our_entries()

        code = self.machine.install(self.new["installer"], chosen)
        self.assertEqual(code, 2, "the upgrade that could not finish did not end with 2")
        if chosen is not None:
            self.assertEqual(os.listdir(self.machine.unix(chosen)), [], "the folder chosen was written in")
        self.assert_version_before_kept(folder, before, entry)

    def unwritable_folder(self, folder):
        """A folder the player may read but not write, chosen with /D=."""
        chosen = self.machine.profile("只读 文件夹")
        os.makedirs(self.machine.unix(chosen))
        os.chmod(self.machine.unix(chosen), 0o555)
        return chosen

    def folder_in_a_files_place(self, folder):
        """A folder (with a file of the player's in it) named as one of the
        Flash player's parts, put there after the version before was
        installed; the upgrade goes to the same folder."""
        parts = sorted(name for name in os.listdir(os.path.join(self.new["stage"], "ruffle"))
                       if name.startswith("core.ruffle."))
        path = os.path.join(self.machine.unix(folder), "ruffle", parts[0])
        os.remove(path)
        os.makedirs(path)
        with open(os.path.join(path, "mine.txt"), "w") as f:
            f.write("the player's own\n")
        r.win_env.give_to_player(path)
        return None

    def held_file(self, folder):
        """A file of the version before that the new one replaces, held
        open by another program; the upgrade goes to the same folder."""
        self.hold(f"{folder}\\licences\\qingzhuan.txt")
        return None


class CancelAtTheBoxTest(InstallerCase):
    """The player upgrades through the installer's pages, meets the
    Retry/Cancel box for a file of the version before that another program
    holds open, and presses Cancel: the upgrade ends with 2 and the version
    before stays as it was and working."""

    def test_pressing_cancel_keeps_the_version_before(self):
        self.install(self.old)  # into the player's programs folder
        folder = self.machine.local_app_data("Programs", OUR_FOLDER)
        place = self.machine.unix(folder)
        # A runtime to be found, so that no WebView2 box comes before the pages.
        self.machine.set_registry_string(f"HKEY_CURRENT_USER\\Software\\{WEBVIEW2_CLIENT}", "pv",
                                         FAKE_RUNTIME_VERSION)
        self.hold(f"{folder}\\licences\\qingzhuan.txt")
        before, entry = files_state(place), self.machine.our_entries()

        installer = self.machine.copy_in(self.new["installer"])
        process = self.machine.session.start("wine", installer)
        self.addCleanup(process.wait)
        self.addCleanup(self.machine.session.stop)
        name = os.path.basename(installer)
        self.press(self.window_with(name, "安装(&I)"), "安装(&I)")
        box = self.window_with(name, "取消", text="没能替换这个文件")
        self.assertIn(f"{folder}\\licences\\qingzhuan.txt", "\n".join(box["dialog"]["texts"]), box["dialog"])
        self.assertEqual(len(box["dialog"]["buttons"]), 2, box["dialog"])
        self.press(box, "取消")
        # The pages say the install stopped; the player closes them.
        self.press(self.window_with(name, "取消(&C)", text="安装程序未能完成安装。"), "取消(&C)")
        self.assertEqual(process.wait(60), 2, "the upgrade cancelled at the box did not end with 2")
        self.assert_version_before_kept(folder, before, entry)

    def window_with(self, exe, button, text=None, timeout=90.0):
        """The first window of `exe` with an enabled button `button` (and,
        when given, a text holding `text`), once there is one."""
        deadline = time.monotonic() + timeout
        seen = []
        while time.monotonic() < deadline:
            seen = self.machine.read("--exe", exe, wait_ms=2000)
            for window in seen:
                texts = "\n".join((window.get("dialog") or {}).get("texts", []))
                if self.button(window, button) is not None and (text is None or text in texts):
                    return window
            time.sleep(0.2)
        self.fail(f"no window with {button!r} {text or ''}: {[window.get('dialog') for window in seen]}")

    @staticmethod
    def button(window, text):
        for control in window.get("children", []):
            if control.get("text") == text and control.get("enabled") and control.get("visible"):
                return control
        return None

    def press(self, window, text):
        h.click(*h.screen_point(window, self.button(window, text)))


@h.cases([
    # what an installer stopped part-way left where the file of the version
    # before was; whether the next install can put that file back
    ("moved_aside_with_nothing_in_its_place", ("nothing", True)),
    ("moved_aside_with_the_new_file_in_its_place", ("new file", True)),
    ("moved_aside_with_the_new_file_held_open_in_its_place", ("new file held open", False)),
])
class LeftByAStoppedInstallerTest(InstallerCase):
    """An installer stopped part-way (ended from the task manager, the power
    gone) leaves a file of the version before in its work folder, moved
    aside: its only copy. The next install puts it back before anything
    else, so even an upgrade that cannot finish in its turn leaves the
    version before whole and working; where it cannot go back, it stays
    in the work folder and the install ends with 2."""

    def check(self, case):
        in_its_place, goes_back = case
        self.install(self.old)  # into the player's programs folder
        folder = self.machine.local_app_data("Programs", OUR_FOLDER)
        place = self.machine.unix(folder)
        before, entry = files_state(place), self.machine.our_entries()
        name = "licences/qingzhuan.txt" if not goes_back else r.EXE_NAME
        old_bytes = r.read_bytes(os.path.join(place, name))
        aside = os.path.join(place, WORK_FOLDER, "old", *name.split("/"))
        os.makedirs(os.path.dirname(aside))
        os.rename(os.path.join(place, *name.split("/")), aside)
        if in_its_place != "nothing":
            shutil.copyfile(os.path.join(self.new["stage"], *name.split("/")), os.path.join(place, *name.split("/")))
        r.win_env.give_to_player(place)
        # Whatever stops this install next: a file of the version before held
        # open, or the new file that must make way for the one put back.
        self.hold(f"{folder}\\licences\\qingzhuan.txt")

        self.assertEqual(self.machine.install(self.new["installer"]), 2,
                         "the upgrade that could not finish did not end with 2")
        if goes_back:
            self.assert_version_before_kept(folder, before, entry)
        else:
            self.assertEqual(self.machine.our_entries(), entry, "the entry of the version before changed")
            self.assertEqual(r.read_bytes(aside), old_bytes, "the only copy of a file of the version before went")
            self.let_go()
            self.install(self.new)
            self.assert_installed(self.new, folder)
            self.assert_entry(self.new, folder)


class RunningElsewhereTest(InstallerCase):
    """Which running copy stops an install: the one installed where the
    install writes or removes, not one running from anywhere else."""

    def test_the_version_an_upgrade_into_another_folder_replaces(self):
        chosen = self.machine.profile("Games")
        folder = self.ours(chosen)
        self.install(self.old, chosen)
        self.assertIsNotNone(self.start_installed(folder), "the program's window never appeared")
        place = self.machine.unix(folder)
        before, entry = r.tree_state(place), self.machine.our_entries()
        elsewhere = self.machine.profile("Elsewhere")

        code = self.machine.install(self.new["installer"], elsewhere)
        self.assertEqual(code, 2, "a silent upgrade over the running program did not stop")
        self.assertEqual(r.tree_state(place), before, "the upgrade changed files while the program ran")
        self.assertEqual(self.machine.our_entries(), entry)
        self.assertFalse(os.path.exists(self.machine.unix(self.ours(elsewhere))), "the upgrade installed all the same")

        # The player is asked to close the game before anything else.
        installer = self.machine.copy_in(self.new["installer"])
        self.machine.session.start("wine", installer, f"/D={elsewhere}")
        boxes = self.machine.read("--exe", os.path.basename(installer), "--class", "#32770", wait_ms=90000)
        self.assertTrue(boxes, "the installer showed nothing")
        self.assertIn("青砖夜航修改器正在运行。", "\n".join((boxes[0].get("dialog") or {}).get("texts", [])), boxes[0])

    def test_not_a_copy_from_the_portable_zip(self):
        chosen = self.machine.profile("Games")
        folder = self.ours(chosen)
        self.install(self.new, chosen)
        portable = self.machine.profile("便携版")
        with zipfile.ZipFile(self.new["zip"]) as archive:
            top = archive.namelist()[0].split("/")[0]
            archive.extractall(self.machine.unix(portable))
        r.win_env.give_to_player(self.machine.unix(portable))
        portable = f"{portable}\\{top}"
        self.assertIsNotNone(self.start_installed(portable), "the portable copy's window never appeared")

        self.install(self.new)
        self.assert_installed(self.new, folder)
        self.uninstall()
        self.assertEqual(self.machine.our_entries(), {}, "the removal stopped for the portable copy")
        self.assertFalse(os.path.exists(self.machine.unix(folder)))


class HeldBeforeItsWindowTest(InstallerCase):
    """A program of ours that holds its program or kit open before its
    window is up counts as running: an install or removal changes
    nothing."""

    def test_program_or_kit_held_open(self):
        chosen = self.machine.profile("Games")
        folder = self.ours(chosen)
        self.install(self.new, chosen)
        place = self.machine.unix(folder)
        for name in (r.EXE_NAME, r.KIT_NAME):
            with self.subTest(held=name):
                self.hold(f"{folder}\\{name}")
                before, entry = tree_state(place), self.machine.our_entries()
                self.assertEqual(self.machine.install(self.new["installer"], chosen), 2,
                                 "a silent install over the held program did not stop")
                self.assertEqual(tree_state(place), before, "the install changed files")
                quiet = entry[r.OUR_KEY]["QuietUninstallString"]
                self.assertEqual(self.machine.run_windows_command(quiet), 0)
                self.assertTrue(self.machine.wait_until_ended("~nsu", r.UNINSTALLER), "the uninstaller did not end")
                self.assertEqual(tree_state(place), before, "the removal changed files")
                self.assertEqual(self.machine.our_entries(), entry)
                self.let_go()


class PlayersFilesTest(InstallerCase):
    """Files of the player's, beside the install and inside it, outlive an
    install, an upgrade and the removal; so does a folder of ours holding
    one."""

    BESIDE = {"ruffle/mine.txt": "我的 Flash 文件\n", "readme.txt": "我自己的说明\n", "licences/x.txt": "mine\n"}
    INSIDE = "ruffle/我的存档.sol"
    KIT_LEFTOVER = ".SkinH_EL.dll.4242-123456-0.tmp"  # a program stopped while writing its kit

    def write(self, place, name, text):
        path = os.path.join(place, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        r.win_env.give_to_player(os.path.dirname(path))
        r.win_env.give_to_player(path)

    def assert_players_files(self, chosen, ours, inside):
        for name, text in self.BESIDE.items():
            with self.subTest(file=name):
                self.assertEqual(r.read_bytes(os.path.join(chosen, *name.split("/"))), text.encode("utf-8"))
        if inside:
            self.assertEqual(r.read_bytes(os.path.join(ours, *self.INSIDE.split("/"))), b"saved")

    def test_survive_install_upgrade_and_removal(self):
        chosen = self.machine.profile("Games")
        place = self.machine.unix(chosen)
        os.makedirs(place)
        r.win_env.give_to_player(place)
        for name, text in self.BESIDE.items():
            self.write(place, name, text)

        self.install(self.old, chosen)
        ours = self.machine.unix(self.ours(chosen))
        self.assert_installed(self.old, self.ours(chosen))
        self.assert_players_files(place, ours, inside=False)

        self.write(ours, self.INSIDE, "saved")
        self.install(self.new)
        self.assertEqual(r.tree(ours), r.tree(self.new["stage"]) | {r.UNINSTALLER, self.INSIDE})
        self.assert_players_files(place, ours, inside=True)

        self.write(ours, self.KIT_LEFTOVER, "half a kit")
        self.uninstall()
        self.assert_players_files(place, ours, inside=True)
        self.assertEqual(r.tree(ours), {self.INSIDE}, "files of ours were left, or the player's went")
        self.assertEqual(self.machine.our_entries(), {}, "the entry stayed although nothing of ours is left")


class WhileRunningTest(InstallerCase):
    """An install or removal while the installed program runs changes
    nothing and keeps the entry; the player is told, in Chinese, to close the
    game first. In the English locale: the text reads right whatever the
    system's code page."""

    def setUp(self):
        self.releases = r.manifest()
        self.new = self.releases["new"]
        self.machine = r.WinMachine("en_US.UTF-8")
        self.addCleanup(self.machine.cleanup)

    def test_changes_nothing_and_asks_to_close_the_game(self):
        chosen = self.machine.profile("Games")
        folder = self.ours(chosen)
        self.install(self.new, chosen)
        self.assertIsNotNone(self.start_installed(folder), "the program's window never appeared")
        place = self.machine.unix(folder)
        before, entry = r.tree_state(place), self.machine.our_entries()

        code = self.machine.install(self.new["installer"], chosen)
        self.assertEqual(code, 2, "a silent install over the running program did not stop")
        self.assertEqual(r.tree_state(place), before, "the install changed files while the program ran")

        quiet = entry[r.OUR_KEY]["QuietUninstallString"]
        self.assertEqual(self.machine.run_windows_command(quiet), 0)
        self.assertTrue(self.machine.wait_until_ended("~nsu", r.UNINSTALLER), "the uninstaller did not end")
        self.assertEqual(r.tree_state(place), before, "the removal changed files while the program ran")
        self.assertEqual(self.machine.our_entries(), entry)

        installer = self.machine.copy_in(self.new["installer"])
        self.machine.session.start("wine", installer)
        boxes = self.machine.read("--exe", os.path.basename(installer), "--class", "#32770", wait_ms=90000)
        self.assertTrue(boxes, "the installer showed nothing")
        texts = "\n".join((boxes[0].get("dialog") or {}).get("texts", []))
        self.assertIn("青砖夜航修改器正在运行。", texts, boxes[0])
        self.assertIn("请先关闭游戏窗口", texts)
        self.assertEqual(len(boxes[0]["dialog"]["buttons"]), 2, boxes[0]["dialog"])


class HeldFileTest(InstallerCase):
    """A file of ours another program holds open (an editor, a virus
    scanner) stays, and so do the entry in the list of installed programs
    and the uninstaller, until a later removal can finish."""

    def test_keeps_the_entry_until_every_file_of_ours_is_gone(self):
        chosen = self.machine.profile("Games")
        folder = self.ours(chosen)
        self.install(self.new, chosen)
        place = self.machine.unix(folder)
        self.hold(f"{folder}\\licences\\qingzhuan.txt")
        entry = self.machine.our_entries()

        self.uninstall()
        self.assertEqual(r.tree(place), {"licences/qingzhuan.txt", r.UNINSTALLER})
        self.assertEqual(self.machine.our_entries(), entry, "the entry went while a file of ours remained")

        self.let_go()
        self.uninstall()
        self.assertFalse(os.path.exists(place), r.tree(place) if os.path.isdir(place) else "")
        self.assertEqual(self.machine.our_entries(), {})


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
