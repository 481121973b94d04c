"""Prints, as JSON, the accessibility tree of the program with the process id
given as the first argument: [role, name, states, extent, children] for each
object. Run by a11y.py as the program's own user (an application's tree is
read over its own connection, which only that user may open), with Debian's
python, which has pyatspi. Prints null if the program has no tree (yet)."""
import json
import sys

import pyatspi

# The page is another process's tree, plugged into the web view; the view is
# what the window shows, its page's own objects are the page's business.
LEAF_ROLES = {"document web", "document frame"}


def extent(accessible):
    try:
        e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        return None


def read(accessible, depth=0):
    try:
        role = accessible.getRoleName()
        node = [role, accessible.name or "",
                sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()),
                extent(accessible), []]
        if role not in LEAF_ROLES and depth < 40:
            for i in range(accessible.childCount):
                child = accessible.getChildAtIndex(i)
                if child is not None:
                    read_child = read(child, depth + 1)
                    if read_child is not None:
                        node[4].append(read_child)
        return node
    except Exception:  # an object that went away while it was read
        return None


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def main():
    app = application(int(sys.argv[1]))
    json.dump(read(app) if app is not None else None, sys.stdout, ensure_ascii=False)


main()
