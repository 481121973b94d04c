"""The same sources give the same bytes wherever and whenever they are
built: the sources copied to another folder and built in yet another, under
another umask and without the compiler cache, give the same program, its
debug file and the same kit (link time, debug sections, __FILE__ all free of
either folder); the program carries no time in its headers; and the
releases made again later from the staged files in another folder are the
same zip and the same signed installer (signed with the sources' date when
no time-stamp server is named)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import release as r

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import source_copy  # noqa: E402

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
RELEASE = os.path.join(ROOT, "packaging", "windows", "release")
TOOLCHAIN = os.path.join("cmake", "toolchains", "mingw-w64-x86_64.cmake")
# What is built again: the whole program (its debug file named by its own
# checksum inside it) and the kit, everything the player runs of ours; and
# the maker's release check, whose report is only worth keeping beside a
# release if the check is the one its sources make.
TARGETS = {"qingzhuan": [os.path.join("app", "qingzhuan.exe"), os.path.join("app", "qingzhuan.exe.debug")],
           "qz_kit": [os.path.join("kit", "windows", "SkinH_EL.dll")],
           "qingzhuan_check": [os.path.join("runtime", "windows", "check", "qingzhuan-check.exe")]}
# A compiler cache would hand the second build the first one's objects: it
# must compile everything itself.
CACHE_SETTINGS = ("CMAKE_C_COMPILER_LAUNCHER", "CMAKE_CXX_COMPILER_LAUNCHER")


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    return None


def copy_sources(target):
    source_copy.copy_sources(ROOT, target)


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

    def test_built_in_other_folders_under_another_umask_the_program_is_the_same(self):
        sources = os.path.join(self.scratch, "another source folder")
        build = os.path.join(self.scratch, "and-a-build-folder-of-another-length")
        # Another umask than this run's: the sources' copy and all the build writes take it.
        original = os.umask(0o002)
        if original == 0o002:
            os.umask(0o027)
        self.addCleanup(os.umask, original)
        copy_sources(sources)
        settings = [f"-D{name}={cache_value(r.BUILD, name)}" for name in
                    ("CMAKE_BUILD_TYPE", "QZ_UPDATE_SERVER_HOST", "QZ_GAME_PORTAL_HOST", "QZ_VERSION_FLAG_PATH",
                     "QZ_FLASH")]
        # What NuGet and npm restored in this tree, reached through links: the
        # compiler names the web view's headers by their real place, outside
        # the copy, which must not reach the debug file either.
        for restored in (("webview2", "packages"), ("ruffle", "node_modules")):
            os.symlink(os.path.join(ROOT, "third_party", *restored), os.path.join(sources, "third_party", *restored))
        env = {name: value for name, value in os.environ.items()
               if name not in CACHE_SETTINGS and not name.startswith("CCACHE_")}
        configured = subprocess.run(["cmake", "-S", sources, "-B", build, "-G", "Ninja",
                                     f"-DCMAKE_TOOLCHAIN_FILE={os.path.join(sources, TOOLCHAIN)}", *settings,
                                     "-DQZ_BUILD_TESTS=OFF", "-DQZ_BUILD_BENCH=OFF"],
                                    capture_output=True, text=True, env=env)
        self.assertEqual(configured.returncode, 0, configured.stderr[-3000:])
        self.assertNotIn("ccache", cache_value(build, "CMAKE_CXX_COMPILER_LAUNCHER") or "")
        result = subprocess.run(["ninja", "-C", build, "-j2", *TARGETS], capture_output=True, text=True, env=env)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:])
        for target, paths in TARGETS.items():
            for path in paths:
                with self.subTest(file=os.path.basename(path)):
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
