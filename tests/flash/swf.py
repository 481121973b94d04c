"""A small Flash movie written byte by byte: an uncompressed SWF whose one
frame shows a solid rectangle on a coloured stage."""
import struct

TWIPS_PER_PIXEL = 20

TAG_END = 0
TAG_SHOW_FRAME = 1
TAG_DEFINE_SHAPE = 2
TAG_SET_BACKGROUND_COLOR = 9
TAG_PLACE_OBJECT2 = 26


class BitWriter:
    """SWF bit fields: most significant bit first, padded to a byte."""

    def __init__(self):
        self.bits = []

    def unsigned(self, value, width):
        assert 0 <= value < (1 << width), (value, width)
        self.bits += [(value >> (width - 1 - i)) & 1 for i in range(width)]

    def signed(self, value, width):
        assert -(1 << (width - 1)) <= value < (1 << (width - 1)), (value, width)
        self.unsigned(value & ((1 << width) - 1), width)

    def bytes(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def signed_width(*values):
    """Bits a signed field needs to hold every one of `values`."""
    return max(max(v.bit_length() if v >= 0 else (~v).bit_length() for v in values) + 1, 2)


def rect(x_min, x_max, y_min, y_max):
    bits = BitWriter()
    width = signed_width(x_min, x_max, y_min, y_max)
    bits.unsigned(width, 5)
    for value in (x_min, x_max, y_min, y_max):
        bits.signed(value, width)
    return bits.bytes()


def tag(code, body=b""):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def rectangle_shape(shape_id, left, top, width, height, rgb):
    """DefineShape: one rectangle (pixels) filled with one solid colour."""
    x0, y0 = left * TWIPS_PER_PIXEL, top * TWIPS_PER_PIXEL
    x1, y1 = (left + width) * TWIPS_PER_PIXEL, (top + height) * TWIPS_PER_PIXEL
    body = struct.pack("<H", shape_id) + rect(x0, x1, y0, y1)
    body += bytes([1, 0x00, *rgb])  # fill styles: one, solid
    body += bytes([0])  # line styles: none
    records = BitWriter()
    records.unsigned(1, 4)  # fill style index bits
    records.unsigned(0, 4)  # line style index bits
    # Style change: move to the top-left corner, fill style 1 on the edges' right.
    move = signed_width(x0, y0)
    records.unsigned(0, 1)
    records.unsigned(0b00101, 5)  # new styles, line, fill 1, fill 0, move to
    records.unsigned(move, 5)
    records.signed(x0, move)
    records.signed(y0, move)
    records.unsigned(1, 1)
    # Four straight edges, each horizontal or vertical, clockwise.
    for dx, dy in ((x1 - x0, 0), (0, y1 - y0), (x0 - x1, 0), (0, y0 - y1)):
        delta = dx or dy
        width_bits = signed_width(delta)
        records.unsigned(0b11, 2)  # edge, straight
        records.unsigned(width_bits - 2, 4)
        records.unsigned(0, 1)  # not a general line
        records.unsigned(1 if dy else 0, 1)  # vertical?
        records.signed(delta, width_bits)
    records.unsigned(0, 6)  # end of shape
    return tag(TAG_DEFINE_SHAPE, body + records.bytes())


def movie(stage, background, rectangle, fill, version=10, frame_rate=24):
    """An uncompressed SWF of one frame: a stage of `stage` = (width, height)
    pixels in `background`, and `rectangle` = (left, top, width, height)
    filled with `fill`."""
    tags = tag(TAG_SET_BACKGROUND_COLOR, bytes(background))
    tags += rectangle_shape(1, *rectangle, fill)
    tags += tag(TAG_PLACE_OBJECT2, bytes([0x02]) + struct.pack("<HH", 1, 1))  # character 1 at depth 1
    tags += tag(TAG_SHOW_FRAME) + tag(TAG_END)
    width, height = stage
    body = rect(0, width * TWIPS_PER_PIXEL, 0, height * TWIPS_PER_PIXEL)
    body += struct.pack("<BBH", 0, frame_rate, 1) + tags  # frame rate 8.8, one frame
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(body)) + body
