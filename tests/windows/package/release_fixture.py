"""The releases the tests take apart and install, built once per test run
from the build's program by the same two steps scripts/package-windows
takes (packaging/windows/stage, then packaging/windows/release), plus an
older release to upgrade from: version OLD_VERSION, whose kit differs from
the new one's, whose read-me names its own version, and whose Flash player
has a file the new one no longer has (the player's files carry content
hashes in their names, so every new player version renames them).

    python3 release_fixture.py make BUILD_DIR OUT_DIR
    python3 release_fixture.py remove BUILD_DIR OUT_DIR

OUT_DIR/releases.json tells the tests where everything is."""
import json
import os
import shutil
import subprocess
import sys

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
STAGE = os.path.join(ROOT, "packaging", "windows", "stage")
RELEASE = os.path.join(ROOT, "packaging", "windows", "release")
OLD_VERSION = "0.9.0"
OLD_PLAYER_FILE = "core.ruffle.0123456789abcdef0123.js"
MANIFEST = "releases.json"


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.split("=", 1)[1].strip()
    raise RuntimeError(f"no project version in {build}/CMakeCache.txt")


def release(stage, version, icon, out):
    printed = subprocess.run([RELEASE, stage, version, icon, out], check=True, capture_output=True,
                             text=True).stdout.split()
    zip_file, installer = printed
    return {"version": version, "stage": stage, "zip": zip_file, "installer": installer}


def make_older(stage, old_stage, version):
    shutil.copytree(stage, old_stage)
    readme = os.path.join(old_stage, "readme.txt")
    with open(readme, encoding="utf-8-sig", newline="") as f:
        text = f.read()
    with open(readme, "w", encoding="utf-8-sig", newline="") as f:
        f.write(text.replace(version, OLD_VERSION))
    with open(os.path.join(old_stage, "SkinH_EL.dll"), "ab") as f:
        f.write(b"an older kit")
    with open(os.path.join(old_stage, "ruffle", OLD_PLAYER_FILE), "w") as f:
        f.write("// an older player's part\n")


def make(build, out):
    remove(build, out)
    os.makedirs(out)
    version = project_version(build)
    icon = os.path.join(build, "app", "qingzhuan.ico")
    stage, old_stage = os.path.join(out, "stage-new"), os.path.join(out, "stage-old")
    subprocess.run([STAGE, build, stage], check=True)
    make_older(stage, old_stage, version)
    manifest = {"new": release(stage, version, icon, os.path.join(out, "new")),
                "old": release(old_stage, OLD_VERSION, icon, os.path.join(out, "old")),
                "old_player_file": OLD_PLAYER_FILE}
    with open(os.path.join(out, MANIFEST), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False)


def remove(build, out):
    if os.path.lexists(out):
        shutil.rmtree(out)


if __name__ == "__main__":
    command, build_dir, out_dir = sys.argv[1:4]
    {"make": make, "remove": remove}[command](os.path.abspath(build_dir), os.path.abspath(out_dir))
