"""End-to-end harness: a scripted web server, the program started from a
fresh directory as an ordinary user (the player), and what a person would see
(windows, pixels, keys, clicks) or a screen reader would read (a11y.py).

Runs inside tests/support/isolated: a private network namespace and an Xvfb
display of its own, so servers may take any port."""
import http.server
import os
import re
import shutil
import signal
import socketserver
import subprocess
import tempfile
import threading
import time

TITLE = "青砖夜航修改器"
# How the web view shows in the accessibility tree.
WEB_VIEW_ROLE = "panel"
WEB_VIEW_NAME = "网页"
BUILD = os.environ.get("QZ_BUILD_DIR", "")
PROGRAM = os.environ.get("QZ_PROGRAM", os.path.join(BUILD, "app", "qingzhuan"))
PROBE = os.environ.get("QZ_PROBE", os.path.join(BUILD, "tests", "e2e", "qingzhuan_probe"))
UPDATE_HOST = os.environ.get("QZ_UPDATE_HOST", "127.0.0.1:8113")
PORTAL_HOST = os.environ.get("QZ_PORTAL_HOST", "127.0.0.1:8113")
# The version flag's path as the build asks it.
FLAG_PATH = os.environ.get("QZ_FLAG_PATH", "/yz/0113.txt")
# The Flash player's folder as the build puts it beside the program.
RUFFLE = os.environ.get("QZ_RUFFLE_DIR", os.path.join(BUILD, "app", "ruffle"))
KIT = os.environ.get("QZ_KIT", os.path.join(BUILD, "kit", "SkinH_EL.dll"))
KIT_NAME = "SkinH_EL.dll"

GAME_PAGE = b"<!DOCTYPE html><html><body style='margin:0;background:#203040'>game</body></html>"


class Response:
    def __init__(self, body=b"", status=200, headers=None, delay=0.0):
        self.body = body if isinstance(body, bytes) else body.encode()
        self.status = status
        self.headers = headers or {}
        self.delay = delay


class Site:
    """A loopback web server answering from a table of paths; it records
    every request with its headers and arrival time."""

    def __init__(self, host_port, routes):
        host, _, port = host_port.partition(":")
        self.routes = dict(routes)
        self.requests = []
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                site.requests.append((self.path, dict(self.headers), time.monotonic()))
                response = site.routes.get(self.path.split("?")[0], Response(b"not found", 404))
                if callable(response):
                    response = response(self)
                time.sleep(response.delay)
                self.send_response(response.status)
                for name, value in response.headers.items():
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(response.body)))
                self.end_headers()
                self.wfile.write(response.body)

            def log_message(self, *args):
                pass

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.server = Server((host, int(port or 80)), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()

    def paths(self):
        return [path for path, _, _ in self.requests]

# Host settings no build or release script may take, by what is wrong with them.
BAD_HOSTS = {
    "empty": "",
    "scheme": "http://games.example.com",
    "path": "games.example.com/flash",
    "space": "games example.com",
    "port zero": "games.example.com:0",
    "port too high": "games.example.com:65536",
    "port empty": "games.example.com:",
}
# Version flag paths no build or release script may take.
BAD_FLAG_PATHS = {
    "no leading slash": "yz/0113.txt",
    "space": "/yz/0 113.txt",
    "query": "/yz/0113.txt?v=2",
}


def tree_state(folder):
    """Every entry under `folder` with what a write would change."""
    state = {}
    for base, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(base, name)
            info = os.lstat(path)
            state[path] = (info.st_mode, info.st_size, info.st_mtime_ns, info.st_uid)
    return state



def update_requests(paths):
    """The requests among `paths` that the update check makes: the update
    folder's files, and the build's flag file wherever it is configured."""
    return [path for path in paths if path.startswith("/yz/") or path == FLAG_PATH]


def default_routes(flag=b"1", page_address=b"http://127.0.0.1/download.htm"):
    return {
        "/yz/zxb.txt": Response(page_address),
        FLAG_PATH: Response(flag),
        "/flash/100897.htm": Response(GAME_PAGE, headers={"Content-Type": "text/html"}),
    }


# The player: the program runs as an ordinary user, never as root. When the
# tests run as root they take this user and group id; no account needs to
# exist for it. Run as anyone else, the tests play as themselves.
PLAYER_UID = int(os.environ.get("QZ_PLAYER_UID", "47017"))
PLAYER_GID = int(os.environ.get("QZ_PLAYER_GID", str(PLAYER_UID)))


def playing_as_other_user():
    return os.geteuid() == 0


def player_ids():
    """(uid, gid) the program runs as."""
    return (PLAYER_UID, PLAYER_GID) if playing_as_other_user() else (os.geteuid(), os.getegid())


def as_player(argv):
    """`argv` wrapped to run as the player: same process id (setpriv execs),
    no supplementary groups, no capabilities left."""
    if not playing_as_other_user():
        return list(argv)
    return ["setpriv", f"--reuid={PLAYER_UID}", f"--regid={PLAYER_GID}", "--clear-groups", *argv]


def give_to_player(path):
    """Makes `path` and everything below it the player's."""
    uid, gid = player_ids()
    if not playing_as_other_user():
        return
    os.chown(path, uid, gid, follow_symlinks=False)
    for folder, dirs, files in os.walk(path):
        for name in dirs + files:
            os.chown(os.path.join(folder, name), uid, gid, follow_symlinks=False)


def player_environment(root, home):
    """The environment of a player's session with its home and XDG folders
    under `home` and its runtime folder in `root`; the display and the
    accessibility bus of this test run."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=os.path.join(root, "runtime"))
    try:
        import a11y
        env["AT_SPI_BUS_ADDRESS"] = a11y.bus_address()
    except (ImportError, RuntimeError, OSError):
        env.pop("AT_SPI_BUS_ADDRESS", None)
    if playing_as_other_user():
        env["USER"] = env["LOGNAME"] = "player"
        # The display's key, readable by the player alone.
        if os.environ.get("XAUTHORITY") and os.path.exists(os.environ["XAUTHORITY"]):
            key = os.path.join(root, "Xauthority")
            shutil.copyfile(os.environ["XAUTHORITY"], key)
            os.chmod(key, 0o600)
            os.chown(key, *player_ids())
            env["XAUTHORITY"] = key
    return env


class Program:
    """The program copied into a fresh directory of its own and started from
    another current directory, with its own home for cookies and caches.

    Started as the player (see as_player). Its directory is the player's, so
    the program can write its kit there, unless `read_only`: then the folder
    is an installed program's, the player cannot write in it, and the kit is
    put in place beforehand (`with_kit` says otherwise). The home and every
    file the test puts there before start() become the player's."""

    def __init__(self, executable=None, workdir=None, home=None, env=None, with_ruffle=False,
                 read_only=False, with_kit=None):
        self.root = tempfile.mkdtemp(prefix="qz-e2e-")
        try:
            self._prepare(executable, workdir, home, env, with_ruffle, read_only, with_kit)
        except BaseException:
            shutil.rmtree(self.root, ignore_errors=True)
            raise

    def _prepare(self, executable, workdir, home, env, with_ruffle, read_only, with_kit):
        os.chmod(self.root, 0o755)  # the player passes through, the folders below are its own
        self.dir = workdir or os.path.join(self.root, "bin")
        self.home = home or os.path.join(self.root, "home")
        self.read_only = read_only
        fresh_dir = not os.path.exists(self.dir)
        os.makedirs(self.dir, exist_ok=True)
        os.makedirs(self.home, exist_ok=True)
        os.makedirs(os.path.join(self.root, "runtime"), mode=0o700, exist_ok=True)
        # Where a test puts what the player runs or writes besides the program
        # (stand-ins for desktop commands, their records).
        self.scratch = os.path.join(self.root, "scratch")
        os.makedirs(self.scratch, exist_ok=True)
        source = executable or PROGRAM
        self.path = os.path.join(self.dir, os.path.basename(source))
        if not os.path.exists(self.path):
            shutil.copy2(source, self.path)
        if with_ruffle:
            shutil.copytree(RUFFLE, os.path.join(self.dir, "ruffle"), dirs_exist_ok=True)
        if with_kit if with_kit is not None else read_only:
            shutil.copyfile(KIT, os.path.join(self.dir, KIT_NAME))
        if fresh_dir:
            if read_only:  # root's, as an installed program's; and closed even to its owner
                os.chmod(self.dir, 0o555)
            else:
                give_to_player(self.dir)
        self.env = player_environment(self.root, self.home)
        self.env.update(env or {})
        self.process = None
        self.started = None
        self.stderr_path = os.path.join(self.root, "stderr.txt")

    def command(self):
        return as_player([self.path])

    def start(self, prefix=(), root_prefix=()):
        """Starts the program as the player; `prefix`, run as the player too,
        must end by exec-ing the program so its process id stays the program's.
        `root_prefix` runs before the switch to the player (to prepare a mount
        namespace, say) and must exec the rest likewise."""
        for folder in (self.home, os.path.join(self.root, "runtime"), self.scratch):
            give_to_player(folder)
        self.started = time.monotonic()
        self._stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen([*root_prefix, *as_player([*prefix, self.path])], cwd=self.root, env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=self._stderr)
        return self

    def wait(self, timeout=30):
        try:
            return self.process.wait(timeout)
        finally:
            self._stderr.close()

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if getattr(self, "_stderr", None) is not None:
            self._stderr.close()

    def stub(self, command, script):
        """Puts a shell script named `command` first in the program's PATH
        (a stand-in for a desktop command); returns its path."""
        stubs = os.path.join(self.scratch, "stubs")
        os.makedirs(stubs, exist_ok=True)
        path = os.path.join(stubs, command)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + script)
        os.chmod(path, 0o755)
        if not self.env["PATH"].startswith(stubs + ":"):
            self.env["PATH"] = stubs + ":" + self.env["PATH"]
        return path

    def milestones(self):
        """(name, monotonic time) pairs written by the probe build."""
        with open(self.stderr_path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        return [(m.group(1), float(m.group(2))) for m in re.finditer(r"qz-milestone (\S+) ([0-9.]+)", text)]

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def accessible_tree(self, until=lambda tree: True, timeout=60.0):
        """The program's accessibility tree once `until(tree)` holds (or the
        last one read after `timeout`), read as the player; see a11y.py."""
        import a11y
        return a11y.wait_for(self.process.pid, until, timeout, as_user=as_player)

    def processes(self):
        """Ids of every process still running for this program's player
        session (the program, its web engine's helpers, what they started):
        those whose HOME is this program's home."""
        marker = b"\0HOME=" + os.fsencode(self.home) + b"\0"
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit() and int(entry) != os.getpid():
                try:
                    with open(f"/proc/{entry}/environ", "rb") as f:
                        if marker in b"\0" + f.read():
                            found.append(int(entry))
                except OSError:
                    pass
        return found

    def web_processes(self):
        """Ids of the web engine's page processes among processes()."""
        found = []
        for pid in self.processes():
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if f.read().startswith("WebKitWebProc"):
                        found.append(pid)
            except OSError:
                pass
        return found

    def end_everything(self, timeout=10.0):
        """Ends the program and every process of its session, and waits until
        they are gone: a helper left running would write into the folders
        being removed."""
        self.kill()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            left = self.processes()
            if not left:
                return
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            time.sleep(0.05)

    def cleanup(self):
        self.end_everything()
        # The player's files are removed by us, as root; nothing stays in /tmp.
        if self.read_only and os.path.isdir(self.dir):
            os.chmod(self.dir, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)


# The marks of the shutdown steps, each written by the step itself (the
# program's exit routine, the unload of the libraries it called by name, the
# OLE step), in the order the program must run them. "kit-still-loaded" is
# the probe's own finding that the kit outlived its unload.
SHUTDOWN_MARKS = ("exit-routine", "libraries-unloaded", "kit-still-loaded", "ole-uninitialised")
SHUTDOWN_WITH_EXIT_ROUTINE = ["exit-routine", "libraries-unloaded", "ole-uninitialised"]
SHUTDOWN_WITHOUT_EXIT_ROUTINE = ["libraries-unloaded", "ole-uninitialised"]


def shutdown_marks(program):
    """The shutdown marks the probe `program` wrote, in the order written."""
    return [name for name, _ in program.milestones() if name in SHUTDOWN_MARKS]


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError(f"xdotool {args}: {result.stderr}")
    return result.stdout.strip()


def find_window(name=TITLE, timeout=60.0, process=None):
    """The id of a visible window with this exact name, or None after timeout
    (or as soon as `process` ends). The default is generous: a sanitized
    build on a busy machine takes its time, and a window that shows at once
    is found at once."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = xdotool("search", "--onlyvisible", "--name", f"^{re.escape(name)}$", check=False)
        if out:
            return out.split()[0]
        if process is not None and process.poll() is not None:
            return None
        time.sleep(0.05)
    return None


def window_geometry(window):
    """(x, y, width, height) of a window, from xdotool."""
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


class Screenshot:
    def __init__(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end():]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def region(self, x, y, width, height):
        return [self.pixel(px, py) for py in range(y, y + height) for px in range(x, x + width)]

    def save(self, path):
        subprocess.run(["import", "-window", "root", path], check=True)


def is_red(rgb):
    r, g, b = rgb
    return r > 180 and g < 90 and b < 90


def wait_until(predicate, timeout=10.0, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return False
