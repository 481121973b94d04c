"""The same sources give the same bytes wherever and whenever they are
built: the sources copied to another folder and built in yet another give
the same kit and the same core library (link time, debug sections, __FILE__
all free of either folder); the program carries no time in its headers; and
the releases made again later from the staged files in another folder are
the same zip and the same signed installer (signed with the sources' date
when no time-stamp server is named)."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import release as r

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
RELEASE = os.path.join(ROOT, "packaging", "windows", "release")
TOOLCHAIN = os.path.join("cmake", "toolchains", "mingw-w64-x86_64.cmake")
# What is built again: the kit (a whole PE file) and a library with debug
# sections; the program is made of the same compiler and linker settings.
TARGETS = {"qz_kit": os.path.join("kit", "windows", "SkinH_EL.dll"), "qz_core": os.path.join("core", "libqz_core.a")}


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    return None


def copy_sources(target):
    """The tracked sources, as a fresh clone would have them."""
    listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], capture_output=True, check=True).stdout
    for name in filter(None, listed.decode("utf-8").split("\0")):
        source = os.path.join(ROOT, name)
        if os.path.isfile(source):
            os.makedirs(os.path.join(target, os.path.dirname(name)), exist_ok=True)
            shutil.copy2(source, os.path.join(target, name))


def pe_time_stamp(path):
    data = r.read_bytes(path)
    header = int.from_bytes(data[0x3C:0x40], "little")
    return int.from_bytes(data[header + 8:header + 12], "little")


class NoTimeStampTest(unittest.TestCase):
    """The program and its debug file as built: no time in their headers
    (the linker writes none, and neither may objcopy, which splits them)."""

    def test_the_program_and_the_kit_carry_no_time(self):
        for path in (("app", "qingzhuan.exe"), ("app", "qingzhuan.exe.debug"), ("kit", "windows", "SkinH_EL.dll")):
            with self.subTest(file=path[-1]):
                self.assertEqual(pe_time_stamp(os.path.join(r.BUILD, *path)), 0)


class ReproducibleTest(unittest.TestCase):
    needs = "rebuild"

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="qz-reproducible-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def test_built_in_other_folders_the_kit_and_the_core_are_the_same(self):
        sources = os.path.join(self.scratch, "another source folder")
        build = os.path.join(self.scratch, "and-a-build-folder-of-another-length")
        copy_sources(sources)
        settings = [f"-D{name}={cache_value(r.BUILD, name)}" for name in
                    ("CMAKE_BUILD_TYPE", "QZ_UPDATE_SERVER_HOST", "QZ_GAME_PORTAL_HOST")]
        settings.append(f"-DQZ_WEBVIEW2_SDK={r.webview2_sdk()}")  # restored in this tree only
        subprocess.run(["cmake", "-S", sources, "-B", build, "-G", "Ninja",
                        f"-DCMAKE_TOOLCHAIN_FILE={os.path.join(sources, TOOLCHAIN)}", *settings,
                        "-DQZ_FLASH=OFF", "-DQZ_BUILD_TESTS=OFF", "-DQZ_BUILD_BENCH=OFF"],
                       check=True, capture_output=True)
        result = subprocess.run(["ninja", "-C", build, "-j2", *TARGETS], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:])
        for target, path in TARGETS.items():
            with self.subTest(target=target):
                self.assertEqual(r.read_bytes(os.path.join(build, path)), r.read_bytes(os.path.join(r.BUILD, path)))

    def test_the_releases_made_again_later_elsewhere_are_the_same(self):
        releases = r.manifest()
        new = releases["new"]
        stage = os.path.join(self.scratch, "暂存 elsewhere")
        shutil.copytree(new["stage"], stage)
        later = time.time() + 86400
        for base, _, files in os.walk(stage):
            for name in files:
                os.utime(os.path.join(base, name), (later, later))
        env = {name: value for name, value in os.environ.items() if not name.startswith("QZ_SIGN_")}
        env.update(releases["signing"], SOURCE_DATE_EPOCH=releases["source_date_epoch"])
        out = os.path.join(self.scratch, "out")
        result = subprocess.run([RELEASE, stage, new["version"], os.path.join(r.BUILD, "app", "qingzhuan.ico"), out],
                                env=env, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        for kind in ("zip", "installer", "checksums"):
            with self.subTest(kind=kind):
                again = os.path.join(out, os.path.basename(new[kind]))
                self.assertEqual(r.read_bytes(again), r.read_bytes(new[kind]))


if __name__ == "__main__":
    unittest.main()
