"""Wine as the player runs it: one session is one prefix, one Wine server and
the folders of one player (home, temporary files), all inside one root folder
that the test removes again. Nothing is left in /tmp: Debian's Wine keeps its
server socket folder under TMPDIR, which points into the root.

The player is the Linux end-to-end tests' player (tests/e2e/harness.py): an
ordinary user whom root becomes with setpriv, or the user running the tests."""
import os
import shutil
import subprocess
import sys
import time
import types


def _linux_harness():
    """tests/e2e/harness.py, loaded by its path: that folder's test modules
    bear the same names as ours and must not be found in their place."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e", "harness.py")
    module = types.ModuleType("linux_harness")
    module.__file__ = path
    sys.modules[module.__name__] = module
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), module.__dict__)
    return module


linux = _linux_harness()  # the shared player, web site and X helpers

as_player = linux.as_player
give_to_player = linux.give_to_player
player_ids = linux.player_ids
playing_as_other_user = linux.playing_as_other_user

# No Mono or Gecko installer prompts, no menu entries written for the desktop.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
LOCALES = ("en_US.UTF-8", "zh_CN.UTF-8", "ja_JP.UTF-8")


def locale_available(name):
    wanted = name.lower().replace("utf-8", "utf8")
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
    return wanted in listed


class Session:
    """A player's Wine session in `root` with the prefix `prefix`."""

    def __init__(self, root, prefix, locale="en_US.UTF-8", display_env=True):
        self.root = root
        self.prefix = prefix
        self.home = os.path.join(root, "home")
        self.tmp = os.path.join(root, "tmp")
        for folder in (self.home, self.tmp):
            os.makedirs(folder, exist_ok=True)
        os.chmod(root, 0o755)
        give_to_player(self.home)
        give_to_player(self.tmp)
        self.env = self._environment(locale, display_env)

    def _environment(self, locale, display_env):
        keep = ("PATH", "DISPLAY", "XAUTHORITY") if display_env else ("PATH",)
        env = {name: os.environ[name] for name in keep if name in os.environ}
        env.update(HOME=self.home, TMPDIR=self.tmp, WINEPREFIX=self.prefix, WINEDLLOVERRIDES=DLL_OVERRIDES,
                   WINEDEBUG=os.environ.get("QZ_WINEDEBUG", "-all"), LANG=locale, LC_ALL=locale,
                   USER="player" if playing_as_other_user() else os.environ.get("USER", "player"))
        env["LOGNAME"] = env["USER"]
        if playing_as_other_user() and os.path.exists(env.get("XAUTHORITY", "")):
            # The display's key, readable by the player alone.
            key = os.path.join(self.root, "Xauthority")
            shutil.copyfile(env["XAUTHORITY"], key)
            os.chmod(key, 0o600)
            os.chown(key, *player_ids())
            env["XAUTHORITY"] = key
        return env

    def put_first_on_path(self, folder):
        self.env["PATH"] = folder + ":" + self.env.get("PATH", "/usr/bin:/bin")

    def begin(self):
        """Starts this prefix's Wine server before any program: Wine
        processes that start at once in a fresh prefix race to set up the
        server's socket folder, and the loser fails to start."""
        subprocess.run(as_player(["wineserver", "-p"]), env=self.env, cwd=self.root, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)

    def wine(self, *argv, timeout=180, check=True):
        """Runs a Wine command as the player and waits for it; returns its
        standard output (bytes). Its output goes through files, not pipes:
        the first Wine process of a session starts the prefix's services,
        which keep the descriptors they inherited open until the session
        ends, so a pipe would never see its end."""
        out_path, err_path = (os.path.join(self.root, f"wine.{name}") for name in ("out", "err"))
        with open(out_path, "w+b") as out, open(err_path, "w+b") as err:
            process = subprocess.Popen(as_player(argv), env=self.env, cwd=self.root, stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=err)
            try:
                code = process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise
            out.seek(0)
            err.seek(0)
            output, errors = out.read(), err.read()
        if check and code != 0:
            raise RuntimeError(f"{argv} ended with {code}: {errors.decode(errors='replace')}")
        self.last_code = code
        return output

    def start(self, *argv, cwd=None, stderr=None):
        return subprocess.Popen(as_player(argv), env=self.env, cwd=cwd or self.root, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=stderr or subprocess.DEVNULL)

    def wait_idle(self, timeout=30):
        """Waits until every process of this prefix has ended (the Wine
        server then ends too)."""
        try:
            subprocess.run(as_player(["wineserver", "-w"]), env=self.env, cwd=self.root, timeout=timeout,
                           stdin=subprocess.DEVNULL, capture_output=True)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        """Ends every process of this prefix and its Wine server, and waits
        until they are gone."""
        if not os.path.isdir(self.prefix):
            return
        subprocess.run(as_player(["wineserver", "-k"]), env=self.env, cwd=self.root, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=30)
        self.wait_idle(30)
        deadline = time.monotonic() + 10
        while self.server_running() and time.monotonic() < deadline:
            time.sleep(0.05)

    def server_running(self):
        """Whether a Wine server for this prefix still runs: one whose
        environment names the prefix."""
        return bool(self.processes())

    def processes(self, named=""):
        """Ids of the processes of this prefix (whose environment names it),
        those whose command line holds `named` if given."""
        marker = b"\0WINEPREFIX=" + os.fsencode(self.prefix) + b"\0"
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit() and int(entry) != os.getpid():
                try:
                    with open(f"/proc/{entry}/environ", "rb") as f:
                        if marker not in b"\0" + f.read():
                            continue
                    with open(f"/proc/{entry}/cmdline", "rb") as f:
                        if named.encode().lower() in f.read().lower():
                            found.append(int(entry))
                except OSError:
                    pass
        return found
