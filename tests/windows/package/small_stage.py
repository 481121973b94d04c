"""A release stage small enough to build in seconds: a tiny program and kit
cross-built with mingw-w64, a read-me and a licence, and an icon of its own;
for the release step's checks, which do not need the real program."""
import os
import struct
import subprocess

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
SIGN = os.path.join(ROOT, "packaging", "windows", "sign")
COMPILER = "x86_64-w64-mingw32-gcc"
PROGRAM, KIT = "qingzhuan.exe", "SkinH_EL.dll"


def write_icon(path):
    """A 16 x 16 icon of one colour (32 bits a pixel, no mask needed)."""
    size = 16
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"\x40\x80\xc0\xff" * (size * size)
    mask = b"\0" * (4 * size)
    image = header + pixels + mask
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1))
        f.write(struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16))
        f.write(image)


def make(folder):
    """Writes the stage to FOLDER/stage and the icon to FOLDER/icon.ico;
    returns both paths."""
    stage = os.path.join(folder, "stage")
    os.makedirs(os.path.join(stage, "licences"))
    source = os.path.join(folder, "tiny.c")
    with open(source, "w") as f:
        f.write("int main(void) { return 0; }\n__declspec(dllexport) int qz_tiny(void) { return 1; }\n")
    subprocess.run([COMPILER, "-O2", "-s", "-o", os.path.join(stage, PROGRAM), source], check=True)
    subprocess.run([COMPILER, "-O2", "-s", "-shared", "-o", os.path.join(stage, KIT), source], check=True)
    with open(os.path.join(stage, "readme.txt"), "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write("青砖夜航修改器\n")
    with open(os.path.join(stage, "licences", "qingzhuan.txt"), "w", newline="\r\n") as f:
        f.write("MIT\n")
    icon = os.path.join(folder, "icon.ico")
    write_icon(icon)
    return stage, icon


def sign(stage, env, *names):
    """Signs the stage's NAMES (the program and the kit by default) as
    packaging/windows/stage does, with the certificate `env` names."""
    files = [os.path.join(stage, name) for name in (names or (PROGRAM, KIT))]
    subprocess.run([SIGN, *files], env=env, check=True, capture_output=True)
