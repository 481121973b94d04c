"""The Wine prefix the Windows tests run in: made once per test run (the
`make` command, a ctest fixture) and copied for each test, so tests run side
by side without sharing a Wine server, a registry or a desktop.

The prefix is the player's (Wine refuses a prefix its user does not own) and
is made as the player. What a fresh prefix lacks for our tests is set once:
Wine draws window frames itself (Xvfb has no window manager, and without
frames there is no caption and no close button to click), Chinese text finds
a font, crashes end the process instead of opening the debugger, and no sound
driver is probed.

    python3 wine_prefix.py make PREFIX
    python3 wine_prefix.py remove PREFIX
    python3 wine_prefix.py settle PREFIX REG_FILE

`settle` is for a prefix Wine has just made as the user running the tests
(the unit tests'): it puts the Chinese font in place and writes the settings
to REG_FILE, for `wine regedit /S REG_FILE` to apply.
"""
import os
import shutil
import sys
import tempfile

import win_env

CHINESE_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
# The faces Windows controls and message boxes ask for; each falls back to
# the Chinese font for the characters it lacks.
LINKED_FACES = ("Tahoma", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Segoe UI", "Arial")
FONT_LINK = "wqy-microhei.ttc,WenQuanYi Micro Hei"

# Files Wine only ever reads (program images, tables, fonts): each copy of
# the prefix links them instead of copying 600 MB per test. They are made
# read-only so that a test cannot change another's.
SHARED_SUFFIXES = (".dll", ".exe", ".drv", ".sys", ".ocx", ".acm", ".cpl", ".tlb", ".nls", ".ax", ".ds", ".ttf",
                   ".ttc", ".fon", ".mui", ".com", ".msstyles", ".vxd")


def multi_string(values):
    """A REG_MULTI_SZ value as a .reg file writes it."""
    data = ("\0".join(values) + "\0\0").encode("utf-16-le")
    return "hex(7):" + ",".join(f"{byte:02x}" for byte in data)


def settings():
    lines = ["Windows Registry Editor Version 5.00", "",
             r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]", '"Decorated"="N"', "",
             r"[HKEY_CURRENT_USER\Software\Wine\WineDbg]", '"ShowCrashDialog"=dword:00000000', "",
             r"[HKEY_CURRENT_USER\Software\Wine\Drivers]", '"Audio"=""', "",
             r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]"]
    lines += [f'"{face}"={multi_string([FONT_LINK])}' for face in LINKED_FACES]
    return "\r\n".join(lines) + "\r\n"


def is_shared(path):
    return path.lower().endswith(SHARED_SUFFIXES) and os.path.isfile(path) and not os.path.islink(path)


def make(prefix):
    """A fresh prefix at `prefix`, owned by the player, with our settings."""
    if not os.path.exists(CHINESE_FONT):
        raise SystemExit(f"{CHINESE_FONT} is missing: install fonts-wqy-microhei")
    remove(prefix)
    os.makedirs(prefix)
    win_env.give_to_player(prefix)
    with tempfile.TemporaryDirectory(prefix="qz-wine-prefix-") as work:
        session = win_env.Session(work, prefix)
        session.wine("wineboot", "-i")
        reg = os.path.join(work, "settings.reg")
        with open(reg, "w", encoding="utf-16") as f:
            f.write(settings())
        win_env.give_to_player(reg)
        session.wine("wine", "regedit", "/S", reg)
        session.stop()
    put_font(prefix)
    # Where this Wine server kept its socket folder; each copy gets its own.
    forget_server(prefix)
    for folder, _, files in os.walk(prefix):
        for name in files:
            path = os.path.join(folder, name)
            if is_shared(path):
                os.chmod(path, os.stat(path).st_mode & ~0o222)
    win_env.give_to_player(prefix)


def put_font(prefix):
    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    shutil.copyfile(CHINESE_FONT, os.path.join(fonts, os.path.basename(CHINESE_FONT)))


def settle(prefix, reg):
    put_font(prefix)
    with open(reg, "w", encoding="utf-16") as f:
        f.write(settings())


def forget_server(prefix):
    try:
        os.remove(os.path.join(prefix, "wineserver"))
    except FileNotFoundError:
        pass


def copy(template, prefix):
    """A copy of `template` at `prefix` for one test: what Wine may write is
    copied, what it only reads is linked (copied where links cannot be made)."""
    def link_or_copy(source, target):
        if is_shared(source):
            try:
                os.link(source, target)
                return target
            except OSError:
                pass
        return shutil.copy2(source, target)

    if not os.path.isfile(os.path.join(template, "system.reg")):
        raise RuntimeError(f"no Wine prefix at {template}: run the fixture (ctest -R windows.e2e.prefix)")
    shutil.copytree(template, prefix, symlinks=True, copy_function=link_or_copy)
    forget_server(prefix)
    win_env.give_to_player(prefix)


def remove(prefix):
    if os.path.lexists(prefix):
        shutil.rmtree(prefix)


if __name__ == "__main__":
    command, path, *rest = sys.argv[1:]
    {"make": make, "remove": remove, "settle": settle}[command](os.path.abspath(path), *rest)
