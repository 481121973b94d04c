"""Reads a Windows shortcut (.lnk, the Shell Link format, [MS-SHLLINK]) far
enough to start what it points at as the shell would: its target, working
folder, arguments and icon. Wine's `start` does not open shortcuts, so the
tests follow one themselves."""
import struct
from dataclasses import dataclass

HEADER_SIZE = 0x4C
HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x01, 0x02, 0x04, 0x08
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


@dataclass
class ShellLink:
    target: str
    name: str
    working_dir: str
    arguments: str
    icon_location: str
    icon_index: int
    show_command: int


def c_string(data, offset, encoding):
    end = data.index(b"\0", offset)
    return data[offset:end].decode(encoding)


def utf16_c_string(data, offset):
    end = offset
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[offset:end].decode("utf-16-le")


def read_link_info(data, offset, ansi_code_page):
    """The target's local path: the Unicode one where the link has it,
    otherwise the one in the system's ANSI code page."""
    size, header_size, flags, _, local_base = struct.unpack_from("<5I", data, offset)
    suffix = struct.unpack_from("<I", data, offset + 0x18)[0]
    if not flags & 0x1:
        raise ValueError("the shortcut points at no local file")
    if header_size >= 0x24:
        unicode_base, unicode_suffix = struct.unpack_from("<2I", data, offset + 0x1C)
        path = utf16_c_string(data, offset + unicode_base) + utf16_c_string(data, offset + unicode_suffix)
    else:
        path = c_string(data, offset + local_base, ansi_code_page) + c_string(data, offset + suffix, ansi_code_page)
    return path, offset + size


def read(path, ansi_code_page="gbk"):
    with open(path, "rb") as f:
        data = f.read()
    if struct.unpack_from("<I", data, 0)[0] != HEADER_SIZE:
        raise ValueError(f"{path} is not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    icon_index, show_command = struct.unpack_from("<iI", data, 0x38)
    offset = HEADER_SIZE
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        target, offset = read_link_info(data, offset, ansi_code_page)
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION):
        if flags & flag:
            count = struct.unpack_from("<H", data, offset)[0]
            width = 2 if flags & IS_UNICODE else 1
            raw = data[offset + 2:offset + 2 + count * width]
            # Wine counts the terminating null in, Windows does not.
            strings[flag] = raw.decode("utf-16-le" if width == 2 else ansi_code_page).rstrip("\0")
            offset += 2 + count * width
    return ShellLink(target, strings.get(HAS_NAME, ""), strings.get(HAS_WORKING_DIR, ""),
                     strings.get(HAS_ARGUMENTS, ""), strings.get(HAS_ICON_LOCATION, ""), icon_index, show_command)
