"""End-to-end harness for the Windows program under Wine: the program copied
into a fresh folder and started as the player in a copy of the run's Wine
prefix, its update site on loopback, a stand-in for the desktop's opener, and
what a person sees read from outside the program: its windows through our
reader (tests/windows/reader, a Windows console program run in the same
prefix, reading as an accessibility client does), key presses and clicks as
real X events on the Xvfb display, and a screenshot when a test fails.

No WebView2 engine runs under Wine: the program gets our stand-in for the
engine's loader beside it (tests/windows/webview2_standin), which records
what the program asks of the engine and paints its web area in one colour.
Page rendering on Windows is not tested here.

Runs inside tests/support/isolated: a private network namespace and an Xvfb
display of its own, so the update site may take its port."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import win_env
import wine_prefix

linux = win_env.linux
Site, Response, xdotool, wait_until = linux.Site, linux.Response, linux.xdotool, linux.wait_until
update_requests = linux.update_requests

TITLE = "青砖夜航修改器"
ERROR_CAPTION = "青砖夜航修改器 - 错误"
NOTICE_TEXT = "发现官网出新版本啦！点击确定下载最新版！"
OK_BUTTON = {"en_US.UTF-8": "OK", "zh_CN.UTF-8": "确定", "ja_JP.UTF-8": "OK"}
EXE_NAME = "qingzhuan.exe"
KIT_NAME = "SkinH_EL.dll"
LOADER_NAME = "WebView2Loader.dll"
EXIT_FATAL = 255  # ExitProcess(-1) as the Linux parent sees it
BUILD = os.environ.get("QZ_BUILD_DIR", "")
PROGRAM = os.environ.get("QZ_WIN_PROGRAM", os.path.join(BUILD, "app", EXE_NAME))
READER = os.environ.get("QZ_WIN_READER", os.path.join(BUILD, "tests", "windows", "reader", "qz_win_reader.exe"))
KIT = os.environ.get("QZ_WIN_KIT", os.path.join(BUILD, "kit", "windows", KIT_NAME))
PREFIX = os.environ.get("QZ_WINE_PREFIX", os.path.join(BUILD, "wine", "e2e-prefix"))
SHOTS = os.environ.get("QZ_WIN_SHOTS", os.path.join(BUILD, "tests", "windows", "e2e", "screenshots"))
UPDATE_HOST = os.environ.get("QZ_UPDATE_HOST", "127.0.0.1:8113")
# The page address's file, and the flag file this build asks (QZ_FLAG_PATH).
PAGE_PATH, FLAG_PATH = "/yz/zxb.txt", linux.FLAG_PATH
STANDIN_LOADER = os.environ.get("QZ_WIN_WEBVIEW2_LOADER",
                                os.path.join(BUILD, "tests", "windows", "webview2_standin", LOADER_NAME))


# Each read of the program's windows starts a Wine process: a condition read
# that way is looked at twice a second, not more.
READER_POLL = 0.5
# How long one reader waits inside for a window to come before another is
# started (each start costs a Wine process).
READER_PATIENCE_S = 10.0


def screen_size():
    width, height = os.environ.get("QZ_SCREEN", "1280x800x24").split("x")[:2]
    return int(width), int(height)


def centred_place():
    """Where the window's top-left corner belongs: (screen - size) / 2, each
    division truncated toward zero."""
    width, height = screen_size()
    return int((width - 1046) / 2), int((height - 700) / 2)


def update_routes(flag=b"1", page=b"http://127.0.0.1/download.htm"):
    return {PAGE_PATH: Response(page), FLAG_PATH: Response(flag)}


class WinProgram:
    """The program in a fresh folder of its own, with its own copy of the
    prefix and its own player's session.

    `folder` names the program's folder (any characters); `read_only` makes
    it root's and closed to the player, as an installed program's; `kit`
    puts something in the kit's place before the start: bytes (a file) or
    the string "folder". `loader` is the web view's loader put beside the
    program: the stand-in by default, another file's path, or None for none;
    `engine` sets the stand-in's behaviour ("normal", "never",
    "no-runtime", "environment-fails", "controller-fails") and
    `engine_delay_ms` how long it takes to hand over its first controller (a
    cold start; one made again comes at once). `screen`
    sets the player's display: "dpi" (the LogPixels a player picks as the
    display scale: 120 for 125 %, 144 for 150 %) and "work_area" (x, y, width,
    height: what a taskbar leaves free, as a desktop announces it to X)."""

    def __init__(self, locale="zh_CN.UTF-8", folder="bin", read_only=False, kit=None, loader=STANDIN_LOADER,
                 engine="normal", engine_delay_ms=0, screen=None, program=None):
        if not win_env.locale_available(locale):
            # Wine would pass every non-ASCII path and argument garbled.
            raise RuntimeError(f"locale {locale} is not generated (scripts/lib/packages.sh makes it)")
        self.root = tempfile.mkdtemp(prefix="qz-win-e2e-")
        self.process = None
        self.session = None
        self.read_only = read_only
        self.screen = screen or {}
        try:
            self._prepare(locale, folder, kit, program or PROGRAM)
            self._prepare_engine(loader, engine, engine_delay_ms)
        except BaseException:
            self.cleanup()
            raise

    def _prepare(self, locale, folder, kit, program):
        self.locale = locale
        self.session = win_env.Session(self.root, os.path.join(self.root, "prefix"), locale)
        wine_prefix.copy(PREFIX, self.session.prefix)
        self.dir = os.path.join(self.root, folder)
        os.makedirs(self.dir)
        self.path = os.path.join(self.dir, EXE_NAME)
        shutil.copyfile(program, self.path)
        os.chmod(self.path, 0o755)
        self.kit = os.path.join(self.dir, KIT_NAME)
        if kit == "folder":
            os.mkdir(self.kit)
        elif kit is not None:
            with open(self.kit, "wb") as f:
                f.write(kit)
        records = os.path.join(self.root, "records")
        os.makedirs(records)
        win_env.give_to_player(records)
        self.records = records
        self.opened_path = os.path.join(records, "opened")
        self._stub_opener()

    def _prepare_engine(self, loader, engine, delay_ms):
        if loader is not None:
            shutil.copyfile(loader, os.path.join(self.dir, LOADER_NAME))
        self.engine_log_path = os.path.join(self.records, "webview.jsonl")
        self.trigger_path = os.path.join(self.records, "webview.trigger")
        self.session.env.update(QZ_WEBVIEW2_STANDIN_LOG=windows_path(self.engine_log_path),
                                QZ_WEBVIEW2_STANDIN_TRIGGER=windows_path(self.trigger_path),
                                QZ_WEBVIEW2_STANDIN_MODE=engine, QZ_WEBVIEW2_STANDIN_DELAY_MS=str(delay_ms))
        if self.read_only:  # root's, as an installed program's; closed even to its owner
            os.chmod(self.dir, 0o555)
        else:
            win_env.give_to_player(self.dir)

    def engine_log(self):
        """What the program asked of the stand-in engine so far: one dict a
        request, in order."""
        if not os.path.exists(self.engine_log_path):
            return []
        with open(self.engine_log_path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def trigger_engine(self, *lines):
        """Has the stand-in engine raise events ("new-window ADDRESS",
        "scripted-window ADDRESS", "process-failed KIND",
        "navigation-completed 1|0", "move-focus-requested REASON",
        "web-message TEXT"); it reads the file within a tenth of a second
        and removes it."""
        partial = self.trigger_path + ".new"
        with open(partial, "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in lines))
        win_env.give_to_player(partial)
        os.rename(partial, self.trigger_path)
        return wait_until(lambda: not os.path.exists(self.trigger_path), 10, 0.05)

    def _stub_opener(self):
        """Wine hands a web address to the desktop through xdg-open: this one
        records its arguments (their count, and the first exactly)."""
        stubs = os.path.join(self.root, "stubs")
        os.makedirs(stubs)
        stub = os.path.join(stubs, "xdg-open")
        with open(stub, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s" "$#" > "{self.opened_path}.count"\nprintf "%s" "$1" > "{self.opened_path}"\n')
        os.chmod(stub, 0o755)
        win_env.give_to_player(stubs)
        self.session.put_first_on_path(stubs)

    def _set_up_screen(self):
        if "work_area" in self.screen:
            # Wine takes the work area from the root window's _NET_WORKAREA
            # as its session starts.
            subprocess.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                            ",".join(str(n) for n in self.screen["work_area"])], check=True)
        self.session.begin()
        if "dpi" in self.screen:
            self.session.wine("wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                              "REG_DWORD", "/d", str(self.screen["dpi"]), "/f")

    def start(self):
        self._set_up_screen()
        self.started = time.monotonic()
        self._stderr = open(os.path.join(self.root, "stderr.txt"), "wb")
        # Started from another folder than its own: the program finds itself.
        self.process = self.session.start("wine", self.path, cwd=self.root, stderr=self._stderr)
        self.ended_at = None
        self._waiter = threading.Thread(target=self._note_end, daemon=True)
        self._waiter.start()
        return self

    def _note_end(self):
        self.process.wait()
        self.ended_at = time.monotonic()

    def wait(self, timeout=30):
        """The exit status (0, or 255 for -1); the moment of the end is kept
        in `ended_at`."""
        self._waiter.join(timeout)
        if self._waiter.is_alive():
            raise subprocess.TimeoutExpired(self.path, timeout)
        return self.process.returncode

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stderr(self):
        path = os.path.join(self.root, "stderr.txt")
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")[-3000:]

    def read(self, *filters, wait_ms=0):
        """The program's visible top-level windows as the reader reports
        them (see tests/windows/reader), narrowed by reader options."""
        args = ["--exe", EXE_NAME, *filters, "--wait", str(wait_ms)]
        output = self.session.wine("wine", READER, *args, timeout=wait_ms / 1000 + 60, check=False)
        if self.session.last_code not in (0, 3):
            raise RuntimeError(f"the reader ended with {self.session.last_code}")
        return json.loads(output.decode("utf-8"))["windows"]

    def find(self, *filters, timeout=60.0):
        """The first window matching the reader's `filters`, looked for until
        `timeout` or until the program ends; None if none came."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            windows = self.read(*filters, wait_ms=int(max(0.0, min(left, READER_PATIENCE_S)) * 1000))
            if windows:
                return windows[0]
            if left <= 0 or not self.running():
                return None

    def main_window(self, timeout=60.0):
        return self.find("--title", TITLE, timeout=timeout)

    def dialog(self, timeout=60.0):
        """A message box of the program (the notice or the error box)."""
        return self.find("--class", "#32770", timeout=timeout)

    def describe(self):
        """What the program shows and whether it still runs: for a failure's
        message."""
        state = "running" if self.running() else f"ended with {self.process.poll()}" if self.process else "not started"
        try:
            windows = [(w["class"], w["title"], w["rect"], [c["text"] for c in w["children"]]) for w in self.read()]
        except (RuntimeError, ValueError, OSError) as error:
            windows = f"unreadable: {error}"
        return f"program {state}; its windows: {windows}\nits messages:\n{self.stderr()}"

    def opened(self):
        """What the desktop was asked to open, or None."""
        if not os.path.exists(self.opened_path):
            return None
        with open(self.opened_path, "rb") as f:
            return f.read()

    def opened_count(self):
        with open(self.opened_path + ".count") as f:
            return int(f.read())

    def browser_done(self, timeout=20.0):
        """Waits until no Wine browser started by the program runs any more:
        what it hands on to the desktop has been handed on then."""
        return wait_until(lambda: not self.session.processes("winebrowser"), timeout, 0.1)

    def screenshot(self, name):
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, re.sub(r"[^\w.-]", "_", name) + ".png")
        subprocess.run(["import", "-window", "root", path], capture_output=True)
        return path

    def stop(self):
        """Ends the program and every process of its session; its folders
        stay for another start."""
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if getattr(self, "_stderr", None) is not None:
            self._stderr.close()
            self._stderr = None
        if self.session is not None:
            self.session.stop()

    def cleanup(self):
        self.stop()
        if "work_area" in self.screen:
            subprocess.run(["xprop", "-root", "-remove", "_NET_WORKAREA"], capture_output=True)
        if self.read_only and os.path.isdir(getattr(self, "dir", "")):
            os.chmod(self.dir, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)


def windows_path(path):
    """A Linux path as the program under Wine names it."""
    return "Z:" + path.replace("/", "\\")


def screen_point(window, control):
    """The centre of a child control on the screen."""
    x, y = window["client"][:2]
    left, top, width, height = control["rect"]
    return x + left + width // 2, y + top + height // 2


def click(x, y):
    xdotool("mousemove", x, y, "click", 1)


def close_button_point(window):
    """The centre of the title bar's close button: the last of the caption
    buttons at the bar's right end."""
    left, top, width, height = window["titlebar"]
    button_width, _ = window["caption_button_size"]
    return left + width - button_width // 2 - 1, top + height // 2


class VisibleWatch:
    """Watches the X display from start to stop for a visible window named
    `title`: whether the program ever showed it. Looked for twice a second:
    a window the program shows by mistake stays up for longer than that."""

    def __init__(self, title=TITLE):
        self.pattern = f"^{re.escape(title)}$"
        self.seen = False
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        while not self._stop.is_set() and not self.seen:
            out = xdotool("search", "--onlyvisible", "--name", self.pattern, check=False)
            self.seen = bool(out)
            self._stop.wait(0.5)

    def stop(self):
        self._stop.set()
        self._thread.join()
        return self.seen


class WineTest(unittest.TestCase):
    """A test with programs under Wine: each is cleaned up after the test,
    and a screenshot of the display is kept when the test failed."""

    def program(self, **options):
        program = WinProgram(**options)
        self.addCleanup(program.cleanup)
        self.addCleanup(self._shoot_if_failed, program)
        return program

    def site(self, routes):
        site = Site(UPDATE_HOST, routes).__enter__()
        self.addCleanup(site.__exit__)
        return site

    def _shoot_if_failed(self, program):
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is not None and any(test is self for test, _ in result.failures + result.errors):
            path = program.screenshot(self.id())
            print(f"\nscreenshot: {path}\nprogram's messages:\n{program.stderr() if program.process else ''}")

    def start_until_window(self, program):
        program.start()
        window = program.main_window()
        self.assertIsNotNone(window, "the main window never appeared\n" + program.describe())
        return window


def cases(table):
    """A class decorator: one test method per row of `table`, a list of
    (name, case); the decorated class's `check(case)` runs a row."""
    def decorate(cls):
        for name, case in table:
            def test(self, case=case):
                self.check(case)
            test.__name__ = f"test_{name}"
            test.__doc__ = f"{cls.__name__}: {name}"
            setattr(cls, test.__name__, test)
        return cls
    return decorate
