"""Reading the kit's frame from the screen: screenshots of one window (the
whole Xvfb screen cut to the window's rectangle), the places of the title
bar's parts as the kit lays them out, and comparison of two pictures region
by region by their mean colour distance.

Used by test_kit.py for the Windows program and for the Linux program beside
it, whose frame the Windows one is drawn to match."""
import os
import re
import subprocess
import sys

import win_env

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from build_tree import build_would_remake  # noqa: E402

# The window's layout, in window pixels: a one-pixel border round a title bar
# of the skin's height (skin 4: 30), the client area below it.
OUTER = (1046, 700)
BORDER = 1
TITLE_HEIGHT = {4: 30}
BUTTON = (24, 22)  # the title bar's buttons, 4 pixels in from each end of the bar

# The client area's controls (left, top, width, height), as the main window
# describes them; the web area above them is left out of every comparison.
CONTROLS = {
    "按钮1": (8, 640, 72, 24), "按钮2": (80, 640, 72, 24), "按钮3": (152, 640, 72, 24),
    "选择框1": (240, 640, 96, 24), "选择框2": (336, 640, 80, 24), "选择框3": (424, 640, 80, 24),
    "选择框4": (528, 640, 96, 24), "标签1": (736, 640, 264, 24),
}
WEB_AREA_HEIGHT = 632


class Picture(win_env.linux.Screenshot):
    """An RGB picture: the screen now, or a file; read as the Linux tests read
    their screenshots."""

    def __init__(self, source=None):
        argv = ["import", "-window", "root"] if source is None else ["convert", source]
        data = subprocess.run([*argv, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end():]
        self.origin = (0, 0)

    def cut(self, x, y, width, height):
        """The part of the picture at (x, y); pixels are then read relative to it."""
        part = Picture.__new__(Picture)
        rows = [self.pixels[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
                for row in range(height)]
        part.width, part.height, part.pixels, part.origin = width, height, b"".join(rows), (0, 0)
        return part

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height) + self.pixels)


def window_picture(rect):
    """The screen cut to a window's rectangle (x, y, width, height)."""
    x, y, width, height = rect
    return Picture().cut(x, y, width, height)


def title_bar(skin=4):
    return (BORDER, BORDER, OUTER[0] - 2 * BORDER, TITLE_HEIGHT[skin])


def close_button(skin=4):
    left, top, width, height = title_bar(skin)
    return (left + width - 4 - BUTTON[0], top + (height - BUTTON[1]) // 2, *BUTTON)


def icon_button(skin=4):
    left, top, _, height = title_bar(skin)
    return (left + 4, top + (height - BUTTON[1]) // 2, *BUTTON)


def client_origin(skin=4):
    return BORDER, BORDER + TITLE_HEIGHT[skin]


def compared_regions(skin=4):
    """Name -> (x, y, width, height) in window pixels: the title bar (and its
    parts), the frame's four edges, the bottom row under the web area, and
    each control's face."""
    cx, cy = client_origin(skin)
    width, height = OUTER
    regions = {
        "title bar": title_bar(skin),
        "title bar's left end": (BORDER, BORDER, 300, TITLE_HEIGHT[skin]),
        "close button": close_button(skin),
        "frame top": (0, 0, width, 1), "frame bottom": (0, height - 1, width, 1),
        "frame left": (0, 0, 1, height), "frame right": (width - 1, 0, 1, height),
        "bottom row": (cx, cy + WEB_AREA_HEIGHT, width - 2 * BORDER, height - BORDER - cy - WEB_AREA_HEIGHT),
    }
    for name, (left, top, w, h) in CONTROLS.items():
        regions[name] = (cx + left, cy + top, w, h)
    return regions


def mean_distance(a, b):
    """The mean over the pixels of the largest channel difference (0-255)."""
    total = sum(max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) for p, q in zip(a, b))
    return total / max(1, len(a))


def mean_colour(pixels):
    return tuple(sum(p[i] for p in pixels) / len(pixels) for i in range(3))


def colour_distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def region_distances(first, second, regions):
    """Per region: the mean pixel distance and the distance of the mean
    colours (text set in another font moves pixels but keeps the mean)."""
    out = {}
    for name, (x, y, w, h) in regions.items():
        a, b = first.region(x, y, w, h), second.region(x, y, w, h)
        out[name] = (mean_distance(a, b), colour_distance(mean_colour(a), mean_colour(b)))
    return out


class LinuxProgram:
    """The Linux program beside the Windows one, started as the Linux
    end-to-end tests start it, for its picture."""

    def __init__(self, path, locale):
        self.harness = win_env.linux
        self.program = self.harness.Program(path, env={"LANG": locale, "LC_ALL": locale})

    def window_rect(self, timeout=60.0):
        self.program.start()
        window = self.harness.find_window(process=self.program.process, timeout=timeout)
        return None if window is None else self.harness.window_geometry(window)

    def cleanup(self):
        self.program.cleanup()


def linux_program():
    """The Linux program's path, and why it cannot be used if it cannot: not
    built, or one its build would make again (its look would not be this
    tree's)."""
    path = os.environ.get("QZ_LINUX_PROGRAM", "")
    if not path:
        return None, "QZ_LINUX_PROGRAM is not set (the build's QZ_LINUX_PROGRAM cache variable)"
    if not os.access(path, os.X_OK):
        return None, f"the Linux program {path} is not built (scripts/test builds it before the Windows tree)"
    stale = build_would_remake(path)
    if stale:
        return None, f"the Linux program {path} is not this tree's: {stale}; build it first"
    return path, ""
