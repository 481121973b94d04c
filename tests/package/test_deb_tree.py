"""What the Debian package records of its tree does not depend on the
machine that builds it (scripts/lib/deb_tree.sh): the same tree written
under any umask gives the same package bytes, and Installed-Size counts the
files' apparent sizes, not the blocks a file system gives them."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LIBRARY = os.path.join(ROOT, "scripts", "lib", "deb_tree.sh")

# A package's tree as scripts/package writes one: folders made by mkdir,
# files by redirection, a program made runnable with chmod +x, a link, and
# the control file; each under the umask the shell runs with.
WRITE_TREE = r"""
set -e
umask "$1"
tree=$2
mkdir -p "$tree/usr/lib/qingzhuan" "$tree/usr/share/doc/qingzhuan" "$tree/usr/bin" "$tree/DEBIAN"
printf '\177ELF a program' >"$tree/usr/lib/qingzhuan/qingzhuan"
chmod +x "$tree/usr/lib/qingzhuan/qingzhuan"
printf 'changes' | gzip -9n >"$tree/usr/share/doc/qingzhuan/changelog.gz"
ln -s ../lib/qingzhuan/qingzhuan "$tree/usr/bin/qingzhuan"
printf 'Package: qingzhuan\nVersion: 1.0.0\nArchitecture: all\nMaintainer: A <a@example.com>\nDescription: d\n d\n' \
  >"$tree/DEBIAN/control"
source "$3"
qz_deb_fix_modes "$tree"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$4" >/dev/null
"""


def installed_size(tree):
    return int(subprocess.run(["bash", "-c", 'source "$1"; qz_deb_installed_size "$2"', "-", LIBRARY, tree],
                              capture_output=True, text=True, check=True).stdout)


class DebTreeTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="qz-deb-tree-test-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def package_under(self, umask):
        tree, deb = os.path.join(self.scratch, f"tree-{umask}"), os.path.join(self.scratch, f"{umask}.deb")
        subprocess.run(["bash", "-c", WRITE_TREE, "-", umask, tree, LIBRARY, deb], check=True,
                       env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000"))
        with open(deb, "rb") as f:
            return f.read(), deb

    def test_the_same_tree_under_any_umask_gives_the_same_package(self):
        usual, deb = self.package_under("022")
        listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
        modes = {line.split()[-1] if "->" not in line else line.split()[-3]: line.split()[0]
                 for line in listing.splitlines()}
        self.assertEqual(modes["./usr/share/doc/qingzhuan/"], "drwxr-xr-x")
        self.assertEqual(modes["./usr/lib/qingzhuan/qingzhuan"], "-rwxr-xr-x")
        self.assertEqual(modes["./usr/share/doc/qingzhuan/changelog.gz"], "-rw-r--r--")
        for umask in ("002", "077", "000"):
            with self.subTest(umask=umask):
                self.assertEqual(self.package_under(umask)[0], usual)

    def test_installed_size_counts_apparent_sizes(self):
        tree = os.path.join(self.scratch, "tree")
        os.makedirs(os.path.join(tree, "usr", "share"))
        os.makedirs(os.path.join(tree, "DEBIAN"))
        sizes = {"empty": 0, "one byte": 1, "one KiB": 1024, "a byte more": 1025}
        for name, size in sizes.items():
            with open(os.path.join(tree, "usr", "share", name), "wb") as f:
                f.write(b"x" * size)
        # A file of 3 MiB with no blocks behind it: du counts none.
        with open(os.path.join(tree, "usr", "share", "sparse"), "wb") as f:
            f.truncate(3 * 1024 * 1024)
        # A second name of a file counts nothing more; a link counts its own size.
        os.link(os.path.join(tree, "usr", "share", "a byte more"), os.path.join(tree, "usr", "share", "again"))
        os.symlink("one KiB", os.path.join(tree, "usr", "share", "link"))
        with open(os.path.join(tree, "DEBIAN", "control"), "wb") as f:
            f.write(b"x" * 4096)
        folders = 3  # the tree itself, usr, usr/share
        files = 0 + 1 + 1 + 2 + 3072
        self.assertEqual(installed_size(tree), folders + files + 1)


if __name__ == "__main__":
    unittest.main()
