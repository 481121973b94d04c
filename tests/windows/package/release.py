"""What the release tests share: the releases the fixture built
(release_fixture.py), and a player's Windows under Wine to install them in.

A `WinMachine` is a fresh copy of the end-to-end tests' Wine prefix with its
own player's session (tests/windows/e2e/win_env.py), in a root folder that
is removed again; Windows paths in it are turned into the Linux paths they
live at, and registry keys are read through Wine's own `reg export`."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import win_env  # noqa: E402
import wine_prefix  # noqa: E402

ROOT = os.path.realpath(os.path.join(HERE, "..", "..", ".."))
BUILD = os.environ.get("QZ_BUILD_DIR", "")
RELEASES = os.environ.get("QZ_RELEASE_DIR", os.path.join(BUILD, "tests", "windows", "package", "releases"))
PREFIX = os.environ.get("QZ_WINE_PREFIX", os.path.join(BUILD, "wine", "e2e-prefix"))
READER = os.environ.get("QZ_WIN_READER", os.path.join(BUILD, "tests", "windows", "reader", "qz_win_reader.exe"))
STANDIN = os.environ.get("QZ_WIN_WEBVIEW2_STANDIN", "")

PRODUCT = "青砖夜航修改器"
EXE_NAME = "qingzhuan.exe"
KIT_NAME = "SkinH_EL.dll"
LOADER_NAME = "WebView2Loader.dll"
UNINSTALLER = "uninstall.exe"
UNINSTALL_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall"
OUR_KEY = UNINSTALL_KEY + r"\qingzhuan"
SHORTCUT = PRODUCT + ".lnk"
DOS_HIDDEN = 0x02


def manifest():
    path = os.path.join(RELEASES, "releases.json")
    if not os.path.exists(path):
        raise RuntimeError(f"no releases at {RELEASES}: run the fixture (ctest -R windows.package.releases)")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def webview2_sdk():
    """The pinned web view SDK, restored from NuGet."""
    with open(os.path.join(ROOT, "third_party", "webview2", "restore.csproj"), encoding="utf-8") as f:
        version = re.search(r'"Microsoft.Web.WebView2" Version="([^"]+)"', f.read()).group(1)
    return os.path.join(ROOT, "third_party", "webview2", "packages", "microsoft.web.webview2", version)


def tree(folder):
    """Every file under `folder` by its path relative to it (with "/")."""
    found = set()
    for base, _, files in os.walk(folder):
        for name in files:
            found.add(os.path.relpath(os.path.join(base, name), folder).replace(os.sep, "/"))
    return found


tree_state = win_env.linux.tree_state


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def unsigned_image(data):
    """A PE file's bytes without its Authenticode signature, the checksum
    (which signing sets anew) and the zeros that pad a file to the signature:
    the same for a signed file and the file it was signed from."""
    header = int.from_bytes(data[0x3C:0x40], "little")
    optional = header + 24
    pe32_plus = data[optional:optional + 2] == b"\x0b\x02"
    security = optional + (112 if pe32_plus else 96) + 4 * 8  # the fifth data directory
    offset = int.from_bytes(data[security:security + 4], "little")
    size = int.from_bytes(data[security + 4:security + 8], "little")
    image = bytearray(data[:offset] if size else data)
    image[optional + 64:optional + 68] = bytes(4)
    image[security:security + 8] = bytes(8)
    return bytes(image).rstrip(b"\0")


def dos_attributes(path):
    """The attributes Wine keeps for a file (it stores them as an extended
    attribute); 0 when none were set."""
    try:
        return int(os.getxattr(path, "user.DOSATTRIB").rstrip(b"\0").decode(), 16)
    except OSError:
        return 0


def make_nsis_program(script, out, **defines):
    """Compiles one of the tests' small NSIS programs (beside this file) to
    `out`."""
    subprocess.run(["makensis", "-V2", "-INPUTCHARSET", "UTF8", f"-DOUTFILE={out}",
                    *[f"-D{name}={value}" for name, value in defines.items()], os.path.join(HERE, script)],
                   check=True, stdout=subprocess.DEVNULL)


def parse_reg_export(text):
    """A .reg file as {key: {value name: value}}: strings as str, dwords as
    int, anything else as its raw text."""
    keys, current = {}, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1], {})
        elif current is not None and line.startswith('"') and '"=' in line:
            name, value = line[1:].split('"=', 1)
            if value.startswith('"') and value.endswith('"'):
                value = value[1:-1].replace('\\"', '"').replace("\\\\", "\\")
            elif value.startswith("dword:"):
                value = int(value[6:], 16)
            current[name] = value
    return keys


class WinMachine:
    """A player's Windows under Wine, in the Chinese locale (Wine converts
    paths and arguments by it: /D= with Chinese characters arrives intact)."""

    def __init__(self, locale="zh_CN.UTF-8"):
        if not win_env.locale_available(locale):
            raise RuntimeError(f"locale {locale} is not generated (scripts/lib/packages.sh makes it)")
        self.root = tempfile.mkdtemp(prefix="qz-win-package-")
        self.session = None
        try:
            self.session = win_env.Session(self.root, os.path.join(self.root, "prefix"), locale)
            wine_prefix.copy(PREFIX, self.session.prefix)
            self.session.begin()
            self.user = self._profile_name()
        except BaseException:
            self.cleanup()
            raise

    def _profile_name(self):
        users = os.path.join(self.session.prefix, "drive_c", "users")
        names = [name for name in os.listdir(users) if name.lower() != "public"]
        if len(names) != 1:
            raise RuntimeError(f"expected one user profile in the prefix, found {names}")
        return names[0]

    # Windows paths

    def profile(self, *parts):
        return "\\".join([f"C:\\users\\{self.user}", *parts])

    def local_app_data(self, *parts):
        return self.profile("AppData", "Local", *parts)

    def start_menu(self, *parts):
        return self.profile("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", *parts)

    def unix(self, windows_path):
        """Where a C: path lives on Linux (Wine keeps names as given)."""
        drive, rest = windows_path.split(":", 1)
        assert drive.upper() == "C", windows_path
        return os.path.join(self.session.prefix, "drive_c", *[part for part in rest.split("\\") if part])

    # Running things

    def copy_in(self, path):
        """A copy of a file of the test's where the player may read it."""
        folder = os.path.join(self.root, "given")
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, os.path.basename(path))
        shutil.copyfile(path, target)
        win_env.give_to_player(folder)
        win_env.give_to_player(target)
        return target

    def install(self, installer, folder=None):
        """Runs `installer` silently (into `folder` if given) and waits for
        it; returns its exit code."""
        command = f"{self.windows_path(self.copy_in(installer))} /S"
        if folder is not None:
            # Last and unquoted, spaces and all, as NSIS wants it. Wine would
            # quote an argument with spaces: the command line goes through cmd.
            command += f" /D={folder}"
        self.session.wine("wine", "cmd", "/c", command, timeout=240, check=False)
        return self.session.last_code

    @staticmethod
    def windows_path(unix_path):
        """A Linux path as Wine's Z: drive shows it."""
        return "Z:" + unix_path.replace("/", "\\")

    def run_windows_command(self, command_line, timeout=240):
        """A command line as the registry keeps it: a quoted program, then
        arguments. Returns the exit code."""
        assert command_line.startswith('"'), command_line
        program, _, rest = command_line[1:].partition('"')
        self.session.wine("wine", program, *rest.split(), timeout=timeout, check=False)
        return self.session.last_code

    def registry(self, key):
        """The values of `key` and of every key below it, as
        {key: {name: value}}; None when `key` does not exist."""
        out = os.path.join(self.session.tmp, "export.reg")
        if os.path.exists(out):
            os.remove(out)
        self.session.wine("wine", "reg", "export", key, self.windows_path(out), "/y", check=False)
        if self.session.last_code != 0 or not os.path.exists(out):
            return None
        with open(out, "rb") as f:
            data = f.read()
        text = data.decode("utf-16") if data[:2] in (b"\xff\xfe", b"\xfe\xff") else data.decode("utf-8")
        return parse_reg_export(text)

    def our_entries(self):
        """The installed-programs entries that name our program."""
        keys = self.registry(UNINSTALL_KEY) or {}
        return {key: values for key, values in keys.items() if values.get("DisplayName") == PRODUCT}

    def read(self, *filters, wait_ms=0):
        """Visible top-level windows as our reader reports them
        (tests/windows/reader), narrowed by its options."""
        output = self.session.wine("wine", READER, *filters, "--wait", str(wait_ms), timeout=wait_ms / 1000 + 60,
                                   check=False)
        if self.session.last_code not in (0, 3):
            raise RuntimeError(f"the reader ended with {self.session.last_code}")
        return json.loads(output.decode("utf-8"))["windows"]

    def wait_until_ended(self, *names, timeout=120.0):
        """Waits until no process of this prefix runs a program named in
        `names` (case-insensitive, as Windows names go); whether that came."""
        return win_env.linux.wait_until(
            lambda: not any(self.session.processes(name) for name in names), timeout, 0.2)

    def set_registry_string(self, key, name, value):
        self.session.wine("wine", "reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", value, "/f")

    def cleanup(self):
        if self.session is not None:
            self.session.stop()
        shutil.rmtree(self.root, ignore_errors=True)
