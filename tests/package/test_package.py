"""The Debian package as a player meets it: built by scripts/package,
installed with apt, started by an ordinary user through the desktop entry,
upgraded, and removed without a trace.

The install test changes the machine (it installs and purges a package), so
it runs only as root, only when no package of that name is installed, and
purges whatever it installed on every way out; elsewhere it skips, and ctest
shows it as skipped (tests/support/run_unittest). It runs inside
tests/support/isolated: its own loopback and Xvfb display."""
import configparser
import glob
import http.server
import io
import os
import pwd
import re
import shlex
import shutil
import socketserver
import subprocess
import sys
import tarfile
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as h  # noqa: E402

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.environ.get("QZ_BUILD_DIR", os.path.join(ROOT, "build"))
PACKAGE_SCRIPT = os.path.join(ROOT, "scripts", "package")
NAME = "qingzhuan"
INSTALL_DIR = f"/usr/lib/{NAME}"
DESKTOP_ENTRY = f"/usr/share/applications/{NAME}.desktop"
# Both hosts on one loopback server; the namespace is ours, so any port works.
HOST = "127.0.0.1:8113"
PLAYER = pwd.getpwnam("nobody")
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"]
ERROR_TITLE = "青砖夜航修改器 - 错误"
# The architecture scripts/package builds for: this machine's.
ARCH = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def installed_version():
    result = run(["dpkg-query", "-W", "-f=${Status} ${Version}", NAME])
    if result.returncode != 0 or not result.stdout.startswith("install ok installed"):
        return None
    return result.stdout.split()[-1]


def apparent_installed_size(deb):
    """Installed-Size as dpkg-gencontrol counts it, from the package's own
    entries rather than any file system's blocks: each file and link by its
    apparent size rounded up to a KiB (a second name of a file counts
    nothing), every other entry one KiB."""
    data = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True, check=True).stdout
    total = 0
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:") as archive:
        for entry in archive:
            if entry.islnk():
                continue
            if entry.issym():
                total += -(-len(os.fsencode(entry.linkname)) // 1024)
            elif entry.isreg():
                total += -(-entry.size // 1024)
            else:
                total += 1
    return total


def entries_owned_by(uid, folder):
    found = []
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        try:
            if os.lstat(path).st_uid == uid:
                found.append(path)
        except FileNotFoundError:
            pass
    return found


class StartupMessages:
    """Listens, as a desktop's launch feedback does, for the startup
    notification messages sent to the root window, and keeps each whole one."""

    CLIENT_MESSAGE = 33
    PROPERTY_CHANGE_MASK = 1 << 22

    def __init__(self):
        import ctypes
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        self.ctypes, self.x11 = ctypes, x11
        self.display = x11.XOpenDisplay(None)
        self.begin = x11.XInternAtom(self.display, b"_NET_STARTUP_INFO_BEGIN", 0)
        self.more = x11.XInternAtom(self.display, b"_NET_STARTUP_INFO", 0)
        x11.XSelectInput(self.display, x11.XDefaultRootWindow(self.display), self.PROPERTY_CHANGE_MASK)
        x11.XFlush(self.display)
        self.messages = []
        threading.Thread(target=self.listen, daemon=True).start()

    def listen(self):
        event = self.ctypes.create_string_buffer(192)  # the size of an XEvent
        parts = {}
        while True:
            self.x11.XNextEvent(self.display, event)
            raw = event.raw
            if int.from_bytes(raw[0:4], "little") != self.CLIENT_MESSAGE:
                continue
            window, kind = (int.from_bytes(raw[o:o + 8], "little") for o in (32, 40))
            if kind not in (self.begin, self.more):
                continue
            text = parts.get(window, b"") if kind == self.more else b""
            text += raw[56:76]
            if b"\0" in text:
                self.messages.append(text.split(b"\0")[0].decode("utf-8", "replace"))
                parts.pop(window, None)
            else:
                parts[window] = text

    def completed(self, startup_id):
        return any(m.startswith("remove:") and f'ID={startup_id}' in m.replace('"', "") for m in self.messages)


class SiteServer:
    """Serves a folder on loopback and records the paths asked for."""

    def __init__(self, host_port, folder):
        host, _, port = host_port.partition(":")
        self.paths = []
        self.overrides = {}  # path -> body served in place of the folder's file
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def do_GET(self):
                path = self.path.split("?")[0]
                server.paths.append(path)
                if path in server.overrides:
                    body = server.overrides[path]
                    self.send_response(200)
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    return
                super().do_GET()

            def log_message(self, *args):
                pass

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server((host, int(port or 80)), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def game_site():
    """The built game site when there is one, else the repository's."""
    built = os.path.join(BUILD, "site")
    return built if os.path.isfile(os.path.join(built, "flash", "100897.htm")) else os.path.join(ROOT, "site")


def desktop_entry():
    entry = configparser.ConfigParser(interpolation=None, strict=False)
    entry.optionxform = str
    entry.read(DESKTOP_ENTRY, encoding="utf-8")
    return entry["Desktop Entry"]


class Player:
    """An ordinary user without an account of its own: nobody, with a
    private home that holds a copy of the display's cookie."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="qz-player-")
        os.chown(self.home, PLAYER.pw_uid, PLAYER.pw_gid)
        authority = os.path.join(self.home, ".Xauthority")
        shutil.copyfile(os.environ["XAUTHORITY"], authority)
        os.chown(authority, PLAYER.pw_uid, PLAYER.pw_gid)
        # A desktop session always gives its user a private runtime folder;
        # without one, sound and bus clients fall back to folders in /tmp.
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        os.chown(runtime, PLAYER.pw_uid, PLAYER.pw_gid)
        self.env = {
            "HOME": self.home, "USER": PLAYER.pw_name, "LOGNAME": PLAYER.pw_name, "XDG_RUNTIME_DIR": runtime,
            "PATH": "/usr/local/bin:/usr/bin:/bin", "DISPLAY": os.environ["DISPLAY"],
            "XAUTHORITY": authority, "LANG": "C.UTF-8",
        }
        self.process = None
        self.stderr = os.path.join(self.home, "stderr.txt")
        # The download page goes to a stand-in for the desktop's browser.
        stubs = os.path.join(self.home, "bin")
        os.mkdir(stubs)
        self.opened = os.path.join(self.home, "opened.txt")
        with open(os.path.join(stubs, "xdg-open"), "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> {shlex.quote(self.opened)}\n')
        os.chmod(os.path.join(stubs, "xdg-open"), 0o755)
        for path in (stubs, os.path.join(stubs, "xdg-open")):
            os.chown(path, PLAYER.pw_uid, PLAYER.pw_gid)
        self.env["PATH"] = stubs + ":" + self.env["PATH"]

    def start_from_menu(self, startup_id):
        """Starts the Exec line of the installed desktop entry, as a desktop
        would: field codes dropped, the first word looked up on PATH, and a
        startup notification id handed over."""
        words = [w for w in shlex.split(desktop_entry()["Exec"]) if not re.fullmatch(r"%[a-zA-Z]", w)]
        env = dict(self.env, DESKTOP_STARTUP_ID=startup_id)
        command = ["setpriv", f"--reuid={PLAYER.pw_uid}", f"--regid={PLAYER.pw_gid}", "--clear-groups",
                   "--reset-env", "env", *(f"{k}={v}" for k, v in env.items()), *words]
        with open(self.stderr, "wb") as err:
            self.process = subprocess.Popen(command, cwd=self.home, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=err)
        return self.process

    def output(self):
        with open(self.stderr, encoding="utf-8", errors="replace") as f:
            return f.read()

    def end(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


class BadHostTest(unittest.TestCase):
    """A host that cannot be right stops scripts/package before it builds."""

    CASES = h.BAD_HOSTS

    def test_bad_host_is_refused_and_nothing_is_written(self):
        for what, host in self.CASES.items():
            for position in (0, 1):
                hosts = ["update.example.com", "games.example.com"]
                hosts[position] = host
                with self.subTest(what=what, position=position), tempfile.TemporaryDirectory() as scratch:
                    env = dict(os.environ, QZ_PACKAGE_BUILD_DIR=os.path.join(scratch, "build"),
                               QZ_DIST_DIR=os.path.join(scratch, "dist"))
                    result = run([PACKAGE_SCRIPT, *hosts], env=env, timeout=60)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn("no package written", result.stderr)
                    self.assertIn(["UPDATE_HOST", "GAME_PORTAL_HOST"][position], result.stderr)
                    self.assertEqual(os.listdir(scratch), [])

    def test_bad_flag_path_is_refused_and_nothing_is_written(self):
        for what, path in h.BAD_FLAG_PATHS.items():
            with self.subTest(what=what), tempfile.TemporaryDirectory() as scratch:
                env = dict(os.environ, QZ_PACKAGE_BUILD_DIR=os.path.join(scratch, "build"),
                           QZ_DIST_DIR=os.path.join(scratch, "dist"), QZ_VERSION_FLAG_PATH=path)
                result = run([PACKAGE_SCRIPT, "update.example.com", "games.example.com"], env=env, timeout=60)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("no package written", result.stderr)
                self.assertIn("QZ_VERSION_FLAG_PATH must", result.stderr)
                self.assertIn(f"'{path}'", result.stderr)
                self.assertEqual(os.listdir(scratch), [])

    def test_good_hosts_pass_the_same_rule(self):
        for host in ("games.example.com", "127.0.0.1:8113", "a-b.example.com:65535", "localhost:1"):
            with self.subTest(host=host):
                result = run(["cmake", "-DNAME=HOST", f"-DVALUE={host}", "-P",
                              os.path.join(ROOT, "cmake", "HostSetting.cmake")])
                self.assertEqual(result.returncode, 0, result.stderr)


@unittest.skipUnless(os.geteuid() == 0, "installs a package: root only")
class InstalledPackageTest(unittest.TestCase):
    def setUp(self):
        if installed_version() is not None:
            self.skipTest(f"a {NAME} package is already installed; it is left alone")
        self.scratch = tempfile.mkdtemp(prefix="qz-package-test-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.addCleanup(self.purge)
        self.tmp_before = set(entries_owned_by(PLAYER.pw_uid, "/tmp"))

    def purge(self):
        if run(["dpkg-query", "-W", NAME]).returncode == 0:
            subprocess.run([*APT, "purge", NAME], capture_output=True)

    def build_packages(self):
        """The package scripts/package writes, and the same package under a
        higher version for the upgrade. Built in the build folder's own
        package tree, so a second run rebuilds only what changed."""
        env = dict(os.environ, QZ_PACKAGE_BUILD_DIR=os.path.join(BUILD, "package", "build"),
                   QZ_DIST_DIR=os.path.join(BUILD, "package", "dist"))
        result = run([PACKAGE_SCRIPT, HOST, HOST], env=env)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
        first = result.stdout.strip().splitlines()[-1]
        self.assertRegex(os.path.basename(first), rf"^{NAME}_[0-9.]+_{ARCH}\.deb$")
        self.assertTrue(os.path.isfile(first))
        # Its checksum beside it, as sha256sum -c reads it.
        checked = run(["sha256sum", "-c", "--strict", "SHA256SUMS"], cwd=os.path.dirname(first))
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertIn(f"{os.path.basename(first)}: OK", checked.stdout)
        # Allocated blocks would differ from one builder's file system to another's.
        recorded = run(["dpkg-deb", "-f", first, "Installed-Size"], check=True).stdout.strip()
        self.assertEqual(recorded, str(apparent_installed_size(first)),
                         "Installed-Size is not the count of the files' apparent sizes")

        unpacked = os.path.join(self.scratch, "upgrade")
        subprocess.run(["dpkg-deb", "-R", first, unpacked], check=True)
        control = os.path.join(unpacked, "DEBIAN", "control")
        with open(control, encoding="utf-8") as f:
            text = f.read()
        version = re.search(r"^Version: (.+)$", text, re.M).group(1)
        higher = version + "+1"
        with open(control, "w", encoding="utf-8") as f:
            f.write(text.replace(f"Version: {version}", f"Version: {higher}"))
        second = os.path.join(self.scratch, f"{NAME}_{higher}_{ARCH}.deb")
        subprocess.run(["dpkg-deb", "--root-owner-group", "-Zxz", "--build", unpacked, second],
                       check=True, capture_output=True)
        shutil.rmtree(unpacked)
        return (first, version), (second, higher)

    def install(self, deb):
        result = run([*APT, "install", os.path.abspath(deb)])
        self.assertEqual(result.returncode, 0, result.stdout[-2000:] + result.stderr[-2000:])

    def package_files(self):
        listing = run(["dpkg-query", "-L", NAME], check=True).stdout.split("\n")
        return [path for path in listing if path and not os.path.isdir(path)]

    def assert_kit_is_the_carried_image(self):
        with open(f"{INSTALL_DIR}/SkinH_EL.dll", "rb") as f:
            kit = f.read()
        with open(f"{INSTALL_DIR}/{NAME}", "rb") as f:
            program = f.read()
        header = (1).to_bytes(4, "little") + len(kit).to_bytes(4, "little")
        self.assertIn(header + kit, program, "the installed kit is not the image the program carries")

    def assert_window_with_game_page(self, player, site):
        window = h.find_window(timeout=60, process=player.process)
        self.assertIsNotNone(window, "no window from the menu entry's command:\n" + player.output())
        wm_class = run(["xprop", "-id", window, "WM_CLASS"]).stdout
        names = re.findall(r'"([^"]*)"', wm_class)
        self.assertEqual(names, [desktop_entry()["StartupWMClass"]] * 2, wm_class)
        self.assertTrue(h.wait_until(lambda: "/flash/100897.htm" in site.paths, 30),
                        f"the game page was never asked for: {site.paths}")
        with open(os.path.join(game_site(), "flash", "100897.htm"), encoding="utf-8", errors="replace") as f:
            movies = re.findall(r"""["']([^"']+\.swf)["']""", f.read())
        for movie in movies:
            wanted = "/flash/" + movie if not movie.startswith("/") else movie
            self.assertTrue(h.wait_until(lambda: any(p.endswith(os.path.basename(wanted)) for p in site.paths), 60),
                            f"the Flash player never fetched {movie}: {site.paths}")
        return window

    def run_player_session(self, site):
        """The player starts the program from the menu, sees the game, and
        closes it; the install folder stays as it was."""
        before = h.tree_state(INSTALL_DIR)
        player = Player()
        startup = StartupMessages()
        try:
            player.start_from_menu("qz-package-test-1_TIME0")
            window = self.assert_window_with_game_page(player, site)
            self.assertTrue(h.wait_until(lambda: startup.completed("qz-package-test-1_TIME0"), 10),
                            f"the desktop was never told the start is complete: {startup.messages}")
            x, y, _, _ = h.window_geometry(window)
            h.xdotool("mousemove", x + 40, y + 690, "click", 1)  # a button takes the focus
            time.sleep(0.2)
            h.xdotool("key", "Escape")
            self.assertEqual(player.process.wait(30), 0, player.output())
            self.assertEqual(h.tree_state(INSTALL_DIR), before, "the program wrote in its install folder")
            self.assertTrue(os.path.isdir(os.path.join(player.home, ".local", "share", NAME)),
                            "the player's data folder was not made")
        finally:
            player.end()

    def run_retired_version(self, site):
        """A version the maker has retired: the notice, the download page,
        the end, and the desktop told that the start is over, though no
        main window ever showed."""
        site.overrides["/yz/0113.txt"] = b"0"
        self.addCleanup(site.overrides.clear)
        player = Player()
        startup = StartupMessages()
        try:
            player.start_from_menu("qz-package-test-3_TIME0")
            self.assertEqual(player.process.wait(60), 0, player.output())
            self.assertIsNone(h.find_window(timeout=0.1))
            self.assertTrue(h.wait_until(lambda: startup.completed("qz-package-test-3_TIME0"), 5),
                            f"the desktop was never told the start is over: {startup.messages}")
            self.assertTrue(h.wait_until(lambda: os.path.exists(player.opened), 5), "no download page opened")
        finally:
            player.end()

    def run_without_kit(self):
        """The kit removed by hand: the runtime's error box, status 255, and
        no kit written anywhere."""
        os.remove(f"{INSTALL_DIR}/SkinH_EL.dll")
        before = h.tree_state(INSTALL_DIR)
        player = Player()
        try:
            player.start_from_menu("qz-package-test-2_TIME0")
            box = h.find_window(ERROR_TITLE, timeout=60, process=player.process)
            self.assertIsNotNone(box, "no error box:\n" + player.output())
            self.assertIsNone(h.find_window(timeout=0.1), "the main window was shown")
            time.sleep(0.3)
            h.xdotool("windowfocus", "--sync", box)
            h.xdotool("key", "Return")
            self.assertEqual(player.process.wait(30), 255, player.output())
            self.assertEqual(h.tree_state(INSTALL_DIR), before)
            written = glob.glob(os.path.join(player.home, "**", "SkinH_EL.dll"), recursive=True)
            self.assertEqual(written, [])
        finally:
            player.end()

    def test_install_start_upgrade_and_remove(self):
        (first, version), (second, higher) = self.build_packages()
        site = SiteServer(HOST, game_site())
        self.addCleanup(site.close)

        self.install(first)
        self.assertEqual(installed_version(), version)
        self.assertEqual(os.path.realpath(f"/usr/bin/{NAME}"), f"{INSTALL_DIR}/{NAME}")
        self.assert_kit_is_the_carried_image()
        self.assertTrue(os.path.isfile(f"{INSTALL_DIR}/ruffle/ruffle.js"))
        self.run_player_session(site)
        self.run_retired_version(site)
        self.run_without_kit()

        self.install(second)
        self.assertEqual(installed_version(), higher)
        self.assert_kit_is_the_carried_image()  # the upgrade puts the removed kit back
        files = self.package_files()
        self.assertIn(DESKTOP_ENTRY, files)

        result = run([*APT, "purge", NAME])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIsNone(installed_version())
        self.assertEqual([path for path in files if os.path.lexists(path)], [], "files left after removal")
        self.assertFalse(os.path.exists(INSTALL_DIR))
        self.assertEqual(set(entries_owned_by(PLAYER.pw_uid, "/tmp")) - self.tmp_before, set(),
                         "the player's run left files in /tmp")


if __name__ == "__main__":
    unittest.main()
