"""Where a colour is on a screenshot: its pixel count and bounding box,
found fast enough to poll."""
import re


def find_colour(shot, rgb):
    """(count, (left, top, right, bottom)) of pixels of exactly `rgb`; the box
    is None when there are none."""
    pattern = re.compile(re.escape(bytes(rgb)))
    left = top = right = bottom = None
    count = 0
    position = 0
    while True:
        match = pattern.search(shot.pixels, position)
        if match is None:
            break
        start = match.start()
        if start % 3:
            position = start + 1
            continue
        position = start + 3
        y, x = divmod(start // 3, shot.width)
        count += 1
        left = x if left is None else min(left, x)
        right = x if right is None else max(right, x)
        top = y if top is None else top
        bottom = y
    if count == 0:
        return 0, None
    return count, (left, top, right + 1, bottom + 1)
