"""Prints, as JSON, the accessibility tree of the program with the process id
given as the first argument: {"tree": [role, name, states, extent, children]
for each object, or null if the program has no tree (yet); "dropped": how many
objects went away while they were read}. Run by a11y.py as the program's own
user (an application's tree is read over its own connection, which only that
user may open), with Debian's python, which has pyatspi.

Only an object that went away is left out, and counted, so that the caller
can read again; any other failure ends the reader with its error."""
import json
import sys

import pyatspi
from gi.repository import GLib

# The page is another process's tree, plugged into the web view; the view is
# what the window shows, its page's own objects are the page's business.
LEAF_ROLES = {"document web", "document frame"}

# How the accessibility library says that an object, or its whole
# application, is gone.
GONE_MESSAGES = ("does not exist", "no longer exists", "org.freedesktop.DBus.Error.UnknownObject",
                 "org.freedesktop.DBus.Error.ServiceUnknown")


class WentAway(Exception):
    pass


def went_away(error):
    return isinstance(error, GLib.GError) and any(text in (error.message or "") for text in GONE_MESSAGES)


def extent(accessible):
    try:
        e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        return None


class Reading:
    def __init__(self):
        self.dropped = 0

    def read(self, accessible, depth=0):
        """The node of `accessible` and its children, or None (counted) if
        it went away meanwhile."""
        try:
            return self._node(accessible, depth)
        except (GLib.GError, WentAway) as error:
            if isinstance(error, GLib.GError) and not went_away(error):
                raise
            self.dropped += 1
            return None

    def _node(self, accessible, depth):
        role = accessible.getRoleName()
        states = sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates())
        if "defunct" in states:
            raise WentAway()
        node = [role, accessible.name or "", states, extent(accessible), []]
        if role in LEAF_ROLES or depth >= 40:
            return node
        for i in range(accessible.childCount):
            child = accessible.getChildAtIndex(i)
            read_child = self.read(child, depth + 1) if child is not None else None
            if child is None:
                self.dropped += 1
            elif read_child is not None:
                node[4].append(read_child)
        return node


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.GError as error:  # an application that ended while the desktop was listed
            if not went_away(error):
                raise
    return None


def main():
    app = application(int(sys.argv[1]))
    reading = Reading()
    tree = reading.read(app) if app is not None else None
    json.dump({"tree": tree, "dropped": reading.dropped}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
