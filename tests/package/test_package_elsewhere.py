"""The Debian package is the same bytes wherever it is built: the sources
copied to another folder and packaged there, in a build folder of another
length, under another umask, from files dated long before the last commit
and without the compiler cache, give the very package scripts/package writes
from this tree. Both builds take the
sources' date from the last commit (SOURCE_DATE_EPOCH), as a maker's clone
of the same commit does.

The first package comes from the build folder the install test uses, so a
run after it only packages again; the second compiles the whole program."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.environ.get("QZ_BUILD_DIR", os.path.join(ROOT, "build"))
HOSTS = ["update.example.com", "games.example.com:8080"]
# A compiler cache would hand the second build the first one's objects.
CACHE_SETTINGS = ("CMAKE_C_COMPILER_LAUNCHER", "CMAKE_CXX_COMPILER_LAUNCHER")

sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from source_copy import copy_sources  # noqa: E402


def without_cache(env):
    return {name: value for name, value in env.items()
            if name not in CACHE_SETTINGS and not name.startswith("CCACHE_")}


def package(sources, build, dist, epoch):
    env = dict(without_cache(os.environ), QZ_PACKAGE_BUILD_DIR=build, QZ_DIST_DIR=dist,
               SOURCE_DATE_EPOCH=epoch)
    result = subprocess.run([os.path.join(sources, "scripts", "package"), *HOSTS],
                            capture_output=True, text=True, env=env)
    if result.returncode != 0:
        raise AssertionError(f"scripts/package in {sources} failed:\n{result.stderr[-3000:]}")
    return result.stdout.strip().splitlines()[-1]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class PackagedElsewhereTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="qz-package-elsewhere-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def test_another_folder_and_umask_give_the_same_package(self):
        epoch = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"],
                               capture_output=True, text=True, check=True).stdout.strip()
        first = package(ROOT, os.path.join(BUILD, "package", "build"),
                        os.path.join(self.scratch, "dist"), epoch)

        sources = os.path.join(self.scratch, "another source folder")
        original = os.umask(0o002)
        if original == 0o002:
            os.umask(0o027)
        self.addCleanup(os.umask, original)
        copy_sources(ROOT, sources)
        # Sources untouched since a clone made long before the last commit:
        # older than the sources' date, which must not let their own times in.
        older = int(epoch) - 30 * 86400
        for base, _, files in os.walk(sources):
            for name in files:
                os.utime(os.path.join(base, name), (older, older))
        # The player's files as npm restored them here, where a clone restores them.
        os.symlink(os.path.join(ROOT, "third_party", "ruffle", "node_modules"),
                   os.path.join(sources, "third_party", "ruffle", "node_modules"))
        second = package(sources, os.path.join(self.scratch, "and-a-build-folder-of-another-length"),
                         os.path.join(self.scratch, "dist-elsewhere"), epoch)

        self.assertEqual(os.path.basename(second), os.path.basename(first))
        if read_bytes(first) != read_bytes(second):
            listing = [subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True).stdout
                       for deb in (first, second)]
            control = [subprocess.run(["dpkg-deb", "-f", deb], capture_output=True, text=True).stdout
                       for deb in (first, second)]
            self.fail("the packages differ\n" + "\n".join(
                line for line in set(listing[0].splitlines()) ^ set(listing[1].splitlines())) +
                "\n" + "\n".join(set(control[0].splitlines()) ^ set(control[1].splitlines())))


if __name__ == "__main__":
    unittest.main()
