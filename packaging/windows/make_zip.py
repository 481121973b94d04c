"""Writes the portable zip from a staged release folder:

    python3 make_zip.py STAGE_DIR TOP_FOLDER ZIP_FILE

Every file goes under TOP_FOLDER/ (a player unpacks one folder, not a heap
of files). Names are plain ASCII, which every unpacker reads alike. Dates
follow SOURCE_DATE_EPOCH when it is set, so the same sources give the same
zip. The kit keeps the hidden attribute the program would give it."""
import os
import sys
import time
import zipfile

HIDDEN = {"SkinH_EL.dll"}
DOS_HIDDEN, DOS_ARCHIVE, DOS_DIRECTORY = 0x02, 0x20, 0x10


def date_time():
    stamp = int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))
    # The zip format cannot hold a date before 1980.
    return time.gmtime(max(stamp, 315532800))[:6]


def entry(name, is_dir):
    info = zipfile.ZipInfo(name + ("/" if is_dir else ""), date_time())
    info.create_system = 0  # MS-DOS attributes, read by Windows
    mode = 0o40755 if is_dir else 0o100644
    dos = DOS_DIRECTORY if is_dir else DOS_ARCHIVE | (DOS_HIDDEN if os.path.basename(name) in HIDDEN else 0)
    info.external_attr = (mode << 16) | dos
    info.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
    return info


def write(stage, top, target):
    partial = target + ".part"
    with zipfile.ZipFile(partial, "w", compresslevel=9) as archive:
        archive.writestr(entry(top, True), b"")
        for folder, dirs, files in os.walk(stage):
            dirs.sort()
            relative = os.path.relpath(folder, stage)
            inside = top if relative == "." else f"{top}/{relative}"
            for name in dirs:
                archive.writestr(entry(f"{inside}/{name}", True), b"")
            for name in sorted(files):
                with open(os.path.join(folder, name), "rb") as f:
                    archive.writestr(entry(f"{inside}/{name}", False), f.read())
    os.replace(partial, target)


if __name__ == "__main__":
    write(*sys.argv[1:4])
