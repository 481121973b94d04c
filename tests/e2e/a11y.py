"""The accessibility bus of this test run, and what a screen reader would read
of a running program: every object's role, name, states and place on screen.

One bus per test process (so per Xvfb display). It is a bus of its own, not
a desktop session's: it takes anonymous connections, so the program may run
as a user without an account. Programs find it through AT_SPI_BUS_ADDRESS
(see bus_address). The tree is read by a small reader (a11y_reader.py) run as
the program's user: each application answers on a connection of its own that
admits no other user, not even root."""
import atexit
import json
import os
import shutil
import subprocess
import tempfile
import time

REGISTRY = "org.a11y.atspi.Registry"


def bus_config(kind, listen, auth="<auth>EXTERNAL</auth>"):
    """A dbus-daemon configuration for a test's own bus: its type, where it
    listens, how clients authenticate; everyone may talk and own names."""
    return f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>{kind}</type>
  <listen>{listen}</listen>
  {auth}
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class _Bus:
    """dbus-daemon with the accessibility registry on it. Both die with this
    process (parent-death signal), so a killed test leaves neither behind."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="qz-a11y-")
        os.chmod(self.folder, 0o711)  # the player reaches the socket, lists nothing
        config = os.path.join(self.folder, "bus.conf")
        with open(config, "w") as f:
            f.write(bus_config("accessibility", "unix:path=" + os.path.join(self.folder, "bus"),
                               "<auth>ANONYMOUS</auth>\n  <allow_anonymous/>"))
        self.daemon = subprocess.Popen(
            ["setpriv", "--pdeathsig", "TERM", "dbus-daemon", "--nofork", "--print-address=1",
             f"--config-file={config}"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)  # it cannot raise its file limit here, and says so
        self.address = self.daemon.stdout.readline().decode().strip()
        if not self.address:
            raise RuntimeError("the accessibility bus did not start")
        env = dict(os.environ, AT_SPI_BUS_ADDRESS=self.address)
        self.registry = subprocess.Popen(["setpriv", "--pdeathsig", "TERM", "/usr/libexec/at-spi2-registryd"],
                                         env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        if not self._wait_for_registry():
            self.stop()
            raise RuntimeError("the accessibility registry did not start")

    def _wait_for_registry(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            out = subprocess.run(["dbus-send", f"--bus={self.address}", "--print-reply", "--dest=org.freedesktop.DBus",
                                  "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{REGISTRY}"],
                                 capture_output=True, text=True)
            if "boolean true" in out.stdout:
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        for process in (self.registry, self.daemon):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.daemon.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)


_bus = None


def bus_address():
    """The address of this process's accessibility bus, started on first use.
    Programs started afterwards with AT_SPI_BUS_ADDRESS set to it publish
    their tree there."""
    global _bus
    if _bus is None:
        _bus = _Bus()
        atexit.register(_bus.stop)
        os.environ["AT_SPI_BUS_ADDRESS"] = _bus.address
    return _bus.address


class Node:
    """One object of the tree as it was when read: role (AT-SPI's role name,
    "push button", "check box", ...), name, states (names such as "checked",
    "focusable"), extent on screen (x, y, width, height), children."""

    def __init__(self, role, name, states, extent, children):
        self.role, self.name, self.states, self.extent, self.children = role, name, states, extent, children

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find(self, role=None, name=None):
        """Every node below and including this one with this role and name."""
        return [n for n in self.walk() if (role is None or n.role == role) and (name is None or n.name == name)]

    def one(self, role=None, name=None):
        found = self.find(role, name)
        if len(found) != 1:
            raise AssertionError(f"{len(found)} nodes of role {role!r} named {name!r} in:\n{self.dump()}")
        return found[0]

    def parent_of(self, node):
        for candidate in self.walk():
            if any(child is node for child in candidate.children):
                return candidate
        return None

    def dump(self, depth=0):
        line = f"{'  ' * depth}{self.role} {self.name!r} {self.extent} {sorted(self.states)}\n"
        return line + "".join(child.dump(depth + 1) for child in self.children)

    def __repr__(self):
        return f"Node({self.role!r}, {self.name!r}, {self.extent})"


_READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_reader.py")
# Debian's python has pyatspi; another one in PATH may not.
SYSTEM_PYTHON = "/usr/bin/python3"


def _node(data):
    role, name, states, extent, children = data
    return Node(role, name, set(states), tuple(extent) if extent else None, [_node(c) for c in children])


# Reads of a tree that is changing under the reader, before giving up.
MOST_READS = 20


def read_once(pid, as_user=None):
    """One read by the reader: (the tree's data or None, how many objects
    went away while it was read)."""
    with open(_READER, "rb") as f:
        source = f.read()
    argv = [SYSTEM_PYTHON, "-", str(pid)]
    env = dict(os.environ, AT_SPI_BUS_ADDRESS=bus_address(), PYTHONDONTWRITEBYTECODE="1")
    result = subprocess.run(as_user(argv) if as_user else argv, input=source, capture_output=True, env=env,
                            cwd="/", timeout=60)
    if result.returncode != 0:
        raise RuntimeError("the accessibility reader failed:\n" + result.stderr.decode("utf-8", "replace"))
    data = json.loads(result.stdout.decode("utf-8"))
    return data["tree"], data["dropped"]


def tree(pid, as_user=None):
    """The program's tree as it is now, read afresh and whole, or None if the
    program has published none. A read during which objects went away has
    holes, so it is read again until none do. The reader runs as the
    program's user: `as_user` wraps a command to run as that user
    (harness.as_player)."""
    for _ in range(MOST_READS):
        data, dropped = read_once(pid, as_user)
        if dropped == 0:
            return _node(data) if data else None
        time.sleep(0.1)
    raise RuntimeError(f"the accessibility tree kept changing: {dropped} objects went away in the last of "
                       f"{MOST_READS} reads")


def wait_for(pid, predicate, timeout=20.0, step=0.1, as_user=None):
    """The first tree for which predicate(tree) holds, or the last one read
    (None if none was)."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = tree(pid, as_user) or last
        if last is not None and predicate(last):
            return last
        if time.monotonic() >= deadline:
            return last
        time.sleep(step)


def showing(node):
    return "showing" in node.states


def dialogs(tree):
    """The dialogs and alerts the program shows."""
    return [n for n in tree.walk() if n.role in ("alert", "dialog") and showing(n)]


def reading(box, close_button="关闭"):
    """What a screen reader reads of a message box: its caption (the
    window's name), the title on its title bar, the texts of its other labels
    and the names of its buttons, the title bar's close button aside."""
    closers = [n for n in box.walk() if n.role == "push button" and n.name == close_button]
    bar = box.parent_of(closers[0]) if len(closers) == 1 else None
    in_bar = {id(n) for n in bar.walk()} if bar else set()
    shown = [n for n in box.walk() if showing(n)]
    return {"caption": box.name,
            "title bar": [n.name for n in shown if n.role == "label" and id(n) in in_bar],
            "texts": [n.name for n in shown if n.role == "label" and n.name and id(n) not in in_bar],
            "buttons": [n.name for n in shown if n.role == "push button" and id(n) not in in_bar]}
