"""One Wine prefix for one benchmark run, inside a work folder that the run
removes again; TMPDIR points into it too, so Wine's server socket folder
leaves nothing in /tmp.

The prefix is set up as the Windows tests set theirs: Wine draws window frames
itself (Xvfb has no window manager, and the outer window should be what the
program asked for), Chinese text finds a font, no crash dialog, no sound
driver probed."""
import os
import shutil
import signal
import subprocess
import time

DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
CHINESE_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LINKED_FACES = ("Tahoma", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Segoe UI", "Arial")
FONT_LINK = "wqy-microhei.ttc,WenQuanYi Micro Hei"


def multi_string(values):
    data = ("\0".join(values) + "\0\0").encode("utf-16-le")
    return "hex(7):" + ",".join(f"{byte:02x}" for byte in data)


def registry_settings():
    lines = ["Windows Registry Editor Version 5.00", "",
             r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]", '"Decorated"="N"', "",
             r"[HKEY_CURRENT_USER\Software\Wine\WineDbg]", '"ShowCrashDialog"=dword:00000000', "",
             r"[HKEY_CURRENT_USER\Software\Wine\Drivers]", '"Audio"=""', "",
             r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]"]
    lines += [f'"{face}"={multi_string([FONT_LINK])}' for face in LINKED_FACES]
    return "\r\n".join(lines) + "\r\n"


def pick_locale():
    """Chinese where it is generated (the players' own), else C.UTF-8; the
    program and its anchor run under the same one."""
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
    return "zh_CN.UTF-8" if "zh_cn.utf8" in listed else "C.UTF-8"


class WineSession:
    def __init__(self, work):
        self.work = work
        self.prefix = os.path.join(work, "prefix")
        self.locale = pick_locale()
        home, tmp = os.path.join(work, "home"), os.path.join(work, "tmp")
        for folder in (home, tmp):
            os.makedirs(folder, exist_ok=True)
        keep = {name: os.environ[name] for name in ("PATH", "DISPLAY", "XAUTHORITY") if name in os.environ}
        self.env = dict(keep, HOME=home, TMPDIR=tmp, WINEPREFIX=self.prefix, WINEDLLOVERRIDES=DLL_OVERRIDES,
                        WINEDEBUG="-all", WINEARCH="win64", LANG=self.locale, LC_ALL=self.locale)

    def run(self, *argv, timeout=300):
        subprocess.run(argv, env=self.env, cwd=self.work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=timeout, check=True)

    def make_prefix(self):
        """A fresh prefix with our settings; its Wine server is then kept
        running (with the services it starts) until stop(), so that every
        measured start finds the same running session."""
        if not os.path.exists(CHINESE_FONT):
            raise SystemExit(f"{CHINESE_FONT} is missing: install fonts-wqy-microhei")
        self.run("wine", "wineboot", "-i")
        self.run("wineserver", "-w")
        reg = os.path.join(self.work, "settings.reg")
        with open(reg, "w", encoding="utf-16") as f:
            f.write(registry_settings())
        self.run("wine", "regedit", "/S", reg)
        self.run("wineserver", "-w")
        shutil.copyfile(CHINESE_FONT, os.path.join(self.prefix, "drive_c", "windows", "Fonts",
                                                   os.path.basename(CHINESE_FONT)))
        self.run("wineserver", "-p")

    def install(self, source, folder):
        """Copies an executable to C:\\<folder>\\; returns its Unix path."""
        target_folder = os.path.join(self.prefix, "drive_c", folder)
        os.makedirs(target_folder, exist_ok=True)
        return shutil.copy2(source, target_folder)

    def start(self, program):
        return subprocess.Popen(["wine", program], env=self.env, cwd=os.path.dirname(program),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def processes(self):
        """{pid: command line} of every process running in this prefix."""
        marker = b"\0WINEPREFIX=" + os.fsencode(self.prefix) + b"\0"
        found = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if marker not in b"\0" + f.read():
                        continue
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    found[int(entry)] = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            except OSError:
                pass
        return found

    def desktop_running(self):
        return any("explorer.exe" in command for command in self.processes().values())

    def wait_desktop_up(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.desktop_running():
                time.sleep(1.0)  # its own start done before the next one begins
                return True
            time.sleep(0.05)
        return False

    def wait_desktop_closed(self, timeout=15):
        """Waits until the desktop process that a program's start brought up
        has ended, as it does a moment after the last window of the session
        is gone; the next start then brings up its own, as the first did."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.desktop_running():
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        if os.path.isdir(self.prefix):
            subprocess.run(["wineserver", "-k"], env=self.env, cwd=self.work, capture_output=True, timeout=60)
        deadline = time.monotonic() + 15
        while self.processes() and time.monotonic() < deadline:
            time.sleep(0.05)
        for pid in self.processes():  # only ever this prefix's own
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
