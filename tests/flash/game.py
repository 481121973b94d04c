"""Our demo game as the tests see it on screen: where its stage is, what its
score board reads, where its paddle stands, whether its sky and its sound
note show. The layout is the game's own (site/flash/bricks/Bricks.hx)."""
import mimetypes
import os
import re

import harness as h

SITE = os.environ.get("QZ_SITE_DIR", os.path.join(h.BUILD, "site"))
MOVIE_PATH = "/flash/bricks.swf"
STAGE = (640, 360)

BOARD = (0x1E, 0x3D, 0x4F)
BOARD_HEIGHT = 36
DIGITS_Y = 8
CELL = 4
DIGIT_COUNT = 4
SCORE = (40, (0xF2, 0xEA, 0xD0))  # left edge, colour
BEST = (260, (0xFF, 0xD2, 0x4A))
GAMES = (460, (0x7F, 0xE0, 0xD8))
NOTE = (609, 12)  # a point on the note's stem
PADDLE = (0xFF, 0x9D, 0x2E)
PADDLE_ROW = BOARD_HEIGHT + 300 + 5
PADDLE_WIDTH = 80
WALL = (0x6E, 0x8B, 0x8F)
BRICKS = [(0x3F, 0x76, 0x70), (0x4D, 0x8A, 0x83), (0x5C, 0x9E, 0x96), (0x6C, 0xB2, 0xA9), (0x7C, 0xC6, 0xBC)]
SKY_COLUMN = 14  # between the left wall and the bricks

FONT = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
        "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]


def site_routes():
    """Every file of the built demo site, as the harness's web server serves it."""
    routes = {}
    for folder, _, names in os.walk(SITE):
        for name in names:
            path = os.path.join(folder, name)
            kind = "application/x-shockwave-flash" if name.endswith(".swf") else (
                mimetypes.guess_type(name)[0] or "application/octet-stream")
            if kind.startswith("text/"):
                kind += "; charset=utf-8"
            with open(path, "rb") as f:
                routes["/" + os.path.relpath(path, SITE)] = h.Response(f.read(), headers={"Content-Type": kind})
    return routes


def close(a, b, tolerance=24):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class View:
    """One screenshot read as the game: None from `find` while the game's
    score board is not on screen."""

    def __init__(self, shot, origin):
        self.shot = shot
        self.x, self.y = origin

    @classmethod
    def find(cls, shot=None):
        shot = shot or h.Screenshot()
        # The board's top row is a full stage width of its colour, alone.
        run = re.compile(re.escape(bytes(BOARD) * STAGE[0]))
        position = 0
        while True:
            match = run.search(shot.pixels, position)
            if match is None:
                return None
            if match.start() % 3 == 0:
                y, x = divmod(match.start() // 3, shot.width)
                return cls(shot, (x, y))
            position = match.start() + 1

    def pixel(self, x, y):
        """The colour at stage coordinates."""
        return self.shot.pixel(self.x + x, self.y + y)

    def number(self, field):
        """The number a score field shows, or None when it reads as no number."""
        left, colour = field
        value = 0
        for digit in range(DIGIT_COUNT):
            cells = ""
            for cell in range(15):
                x = left + digit * 4 * CELL + (cell % 3) * CELL + CELL // 2
                y = DIGITS_Y + (cell // 3) * CELL + CELL // 2
                cells += "1" if close(self.pixel(x, y), colour, 60) else "0"
            if cells not in FONT:
                return None
            value = value * 10 + FONT.index(cells)
        return value

    def board(self):
        """(score, best, games)."""
        return self.number(SCORE), self.number(BEST), self.number(GAMES)

    def paddle_centre(self):
        """Stage x of the paddle's centre, or None when no paddle shows."""
        xs = [x for x in range(STAGE[0]) if close(self.pixel(x, PADDLE_ROW), PADDLE, 8)]
        return (xs[0] + xs[-1] + 1) / 2 if xs else None

    def note_lit(self):
        return not close(self.pixel(*NOTE), BOARD, 8)

    def sky(self):
        """The sky's colour near the top and near the bottom of the playfield."""
        return self.pixel(SKY_COLUMN, BOARD_HEIGHT + 14), self.pixel(SKY_COLUMN, STAGE[1] - 4)

    def playfield_colours(self):
        """How many pixels of the walls' and of the bricks' colours show in
        a column through the walls and the bricks."""
        column = [self.pixel(x, y) for x in (4, 50) for y in range(BOARD_HEIGHT, STAGE[1])]
        walls = sum(close(p, WALL, 6) for p in column)
        bricks = sum(any(close(p, brick, 6) for brick in BRICKS) for p in column)
        return walls, bricks

    def region(self):
        """The stage's pixels below the board, row after row."""
        rows = []
        for y in range(self.y + BOARD_HEIGHT, self.y + STAGE[1]):
            start = (y * self.shot.width + self.x) * 3
            rows.append(self.shot.pixels[start:start + STAGE[0] * 3])
        return b"".join(rows)

    def on_screen(self, x, y):
        return self.x + x, self.y + y


def wait_for_view(timeout=60.0, predicate=lambda view: True):
    """The first view of the game on screen that satisfies `predicate`."""
    found = []

    def seen():
        view = View.find()
        if view is not None and predicate(view):
            found.append(view)
            return True
        return False

    h.wait_until(seen, timeout, step=0.2)
    return found[0] if found else None
