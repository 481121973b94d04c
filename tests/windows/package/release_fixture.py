"""The releases the tests take apart and install, built once per test run
from the build's program by the same steps scripts/package-windows takes
(packaging/windows/stage, packaging/windows/release, then
packaging/windows/check_release): the new one signed with a certificate of a
throw-away authority made here, as a maker signs, with the maker's release
check beside it; and an older one to upgrade from, unsigned: version
OLD_VERSION, whose kit differs from the new one's, whose read-me names its
own version, and whose Flash player has a file the new one no longer has
(the player's files carry content hashes in their names, so every new player
version renames them). What the release steps said goes into the manifest
too.

    python3 release_fixture.py make BUILD_DIR OUT_DIR
    python3 release_fixture.py remove BUILD_DIR OUT_DIR

OUT_DIR/releases.json tells the tests where everything is."""
import json
import os
import shutil
import subprocess
import sys

from throwaway_ca import ThrowawayCa

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
STAGE = os.path.join(ROOT, "packaging", "windows", "stage")
RELEASE = os.path.join(ROOT, "packaging", "windows", "release")
CHECK_RELEASE = os.path.join(ROOT, "packaging", "windows", "check_release")
OLD_VERSION = "0.9.0"
OLD_PLAYER_FILE = "core.ruffle.0123456789abcdef0123.js"
MANIFEST = "releases.json"


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.split("=", 1)[1].strip()
    raise RuntimeError(f"no project version in {build}/CMakeCache.txt")


def source_date_epoch():
    """The sources' date, as scripts/package-windows takes it."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return os.environ["SOURCE_DATE_EPOCH"]
    return subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True, text=True,
                          check=True).stdout.strip()


def environment(epoch, signing=None):
    """This run's environment without any certificate of the maker's, with
    `signing`'s, and the sources' date fixed (a test makes them again)."""
    env = {name: value for name, value in os.environ.items() if not name.startswith("QZ_SIGN_")}
    return dict(env, SOURCE_DATE_EPOCH=epoch, **(signing or {}))


def release(stage, version, icon, out, env):
    result = subprocess.run([RELEASE, stage, version, icon, out], env=env, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{RELEASE} failed:\n{result.stderr}")
    zip_file, installer = result.stdout.split()
    return {"version": version, "stage": stage, "zip": zip_file, "installer": installer,
            "checksums": os.path.join(out, "SHA256SUMS"), "said": result.stderr}


def check_release(build, stage, out, env):
    """The maker's check zip, written into the folder of the release it
    checks, as into dist/."""
    result = subprocess.run([CHECK_RELEASE, build, stage, out], env=env, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{CHECK_RELEASE} failed:\n{result.stderr}")
    return {"zip": result.stdout.split()[-1], "said": result.stderr}


def make_older(old_stage, version):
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
    authority = ThrowawayCa(os.path.join(out, "authority"))
    signing = {"QZ_SIGN_PKCS12": authority.leaf("maker"), "QZ_SIGN_PASSWORD_FILE": authority.password_file()}
    stage, old_stage = os.path.join(out, "stage-new"), os.path.join(out, "stage-old")
    epoch = source_date_epoch()
    subprocess.run([STAGE, build, old_stage], env=environment(epoch), check=True)
    make_older(old_stage, version)
    subprocess.run([STAGE, build, stage], env=environment(epoch, signing), check=True)
    manifest = {"new": release(stage, version, icon, os.path.join(out, "new"), environment(epoch, signing)),
                "check": check_release(build, stage, os.path.join(out, "new"), environment(epoch, signing)),
                "old": release(old_stage, OLD_VERSION, icon, os.path.join(out, "old"), environment(epoch)),
                "old_player_file": OLD_PLAYER_FILE, "source_date_epoch": epoch,
                "authority": authority.certificate, "signing": signing}
    with open(os.path.join(out, MANIFEST), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False)


def remove(build, out):
    if os.path.lexists(out):
        shutil.rmtree(out)


if __name__ == "__main__":
    command, build_dir, out_dir = sys.argv[1:4]
    {"make": make, "remove": remove}[command](os.path.abspath(build_dir), os.path.abspath(out_dir))
