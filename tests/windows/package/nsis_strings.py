"""The texts inside a compiled NSIS installer (Unicode, solid LZMA), as its
dialogs show them: the string table of its own header and of the uninstaller
packed inside it.
Variables stay as the installer keeps them, "{V:n}" (a variable), "{S:n}" (a
shell folder such as $LOCALAPPDATA, expanded at run time) and "{L:n}" (a
language string), so a literal "%LOCALAPPDATA%" is told apart from one
Windows expands."""
import lzma
import struct

SIGNATURE = b"\xef\xbe\xad\xdeNullsoftInst"
BLOCK_STRINGS, BLOCK_LANGTABLES = 3, 4
# The string table's special code units (Unicode NSIS) and what follows them.
CODES = {1: "L", 2: "S", 3: "V"}
SKIP = 4


def _stream(exe):
    at = exe.find(SIGNATURE) - 4
    if at < 0:
        raise ValueError("not an NSIS installer")
    body = exe[at + 28:]
    # The data is one raw LZMA stream after its five property bytes; the
    # "alone" format wants a size after them, and "unknown" will do.
    return lzma.LZMADecompressor(format=lzma.FORMAT_ALONE).decompress(body[:5] + b"\xff" * 8 + body[5:])


def _entries(stream):
    at = 0
    while at + 4 <= len(stream):
        size = struct.unpack_from("<I", stream, at)[0] & 0x7FFFFFFF
        yield stream[at + 4:at + 4 + size]
        at += 4 + size


def _blocks(header):
    # flags, then eight blocks of a 64-bit offset and a 32-bit count.
    return [struct.unpack_from("<qi", header, 4 + 12 * k) for k in range(8)]


def _strings(header):
    blocks = _blocks(header)
    start, end = blocks[BLOCK_STRINGS][0], blocks[BLOCK_LANGTABLES][0]
    units = struct.unpack_from(f"<{(end - start) // 2}H", header, start)
    found, current, i = [], [], 0
    while i < len(units):
        unit = units[i]
        if unit == 0:
            found.append("".join(current))
            current = []
        elif unit in CODES and i + 1 < len(units):
            i += 1
            current.append(f"{{{CODES[unit]}:{units[i]}}}")
        elif unit == SKIP and i + 1 < len(units):
            i += 1
            current.append(chr(units[i]))
        else:
            current.append(chr(unit))
        i += 1
    return found


def texts(exe):
    """Every string of the installer and of the installers inside it."""
    entries = list(_entries(_stream(exe)))
    found = _strings(entries[0])
    for entry in entries[1:]:
        # A signed uninstaller is packed as the whole program; an unsigned
        # one as NSIS keeps it, its own first header and data.
        if (entry[:2] == b"MZ" and SIGNATURE in entry) or entry[4:4 + len(SIGNATURE)] == SIGNATURE:
            found += texts(entry)
    return found
