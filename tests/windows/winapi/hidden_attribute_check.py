#!/usr/bin/env python3
"""Checks how Wine stores the hidden mark: the file's DOS attributes kept in
the extended attribute user.DOSATTRIB must be hidden alone (0x2), with no
archive, read-only or system attribute beside it.

usage: hidden_attribute_check.py EMULATOR... PROBE WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    *emulator, probe, work_folder = sys.argv[1:]
    os.makedirs(work_folder, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="hidden-", dir=work_folder)
    try:
        path = os.path.join(folder, "SkinH_EL.dll")
        windows_path = "Z:" + path.replace("/", "\\")
        subprocess.run([*emulator, probe, windows_path], check=True, timeout=240)
        value = os.getxattr(path, "user.DOSATTRIB").rstrip(b"\0")
        if value != b"0x2":
            print(f"user.DOSATTRIB is {value!r}, not b'0x2'")
            return 1
        print("user.DOSATTRIB is 0x2: hidden alone")
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
