"""Signed releases: with the maker's certificate (here one of a throw-away
authority) every PE file of ours verifies against that authority and fails
once a byte changes, the web view's loader keeps its maker's signature, and
SHA256SUMS checks; without one the release is unsigned and says so; a
certificate that cannot sign stops scripts/package-windows before it builds,
with the reason, writing nothing and showing no password; with a
certificate, the release step takes only a stage signed with it, and a
signing that fails inside the installer's build leaves nothing behind."""
import glob
import os
import shutil
import socket
import subprocess
import tempfile
import unittest
import zipfile

import release as r
import small_stage
import throwaway_ca
from timestamp_server import TimeStampServer

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "package-windows")
SIGN = os.path.join(ROOT, "packaging", "windows", "sign")
RELEASE = os.path.join(ROOT, "packaging", "windows", "release")
CHECKSUMS = os.path.join(ROOT, "scripts", "lib", "checksums.sh")
UNSIGNED_LINE = "No code-signing certificate given (QZ_SIGN_PKCS12): the Windows releases are unsigned."


class SignedReleaseTest(unittest.TestCase):
    needs = "releases"

    @classmethod
    def setUpClass(cls):
        cls.releases = r.manifest()
        cls.authority = cls.releases["authority"]
        cls.scratch = tempfile.mkdtemp(prefix="qz-signing-test-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def unpacked(self, release, member):
        """A zip member of `release` as a file of its own."""
        with zipfile.ZipFile(release["zip"]) as archive:
            data = archive.read(f"qingzhuan-{release['version']}/{member}")
        path = os.path.join(self.scratch, release["version"], member)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def ours(self, release):
        return {"program": self.unpacked(release, r.EXE_NAME), "kit": self.unpacked(release, r.KIT_NAME),
                "installer": release["installer"]}

    def test_every_pe_file_of_ours_verifies_against_the_makers_authority(self):
        for what, path in self.ours(self.releases["new"]).items():
            with self.subTest(what=what):
                signed, said = throwaway_ca.verify(path, self.authority)
                self.assertTrue(signed, said)
                self.assertIn("Message digest algorithm  : SHA256", said)

    def test_one_changed_byte_fails_verification(self):
        for what, path in self.ours(self.releases["new"]).items():
            with self.subTest(what=what):
                changed = os.path.join(self.scratch, "changed-" + os.path.basename(path))
                data = bytearray(r.read_bytes(path))
                data[len(r.unsigned_image(bytes(data))) // 2] ^= 0x01
                with open(changed, "wb") as f:
                    f.write(data)
                signed, said = throwaway_ca.verify(changed, self.authority)
                self.assertFalse(signed, said)

    def test_the_web_view_loader_keeps_its_makers_signature(self):
        loader = self.unpacked(self.releases["new"], r.LOADER_NAME)
        self.assertEqual(subprocess.run(["osslsigncode", "extract-signature", "-in", loader, "-out",
                                         os.path.join(self.scratch, "loader.sig")], capture_output=True).returncode,
                         0, "the loader has no signature")
        signed, said = throwaway_ca.verify(loader, self.authority)
        self.assertFalse(signed, "the loader was signed again with our certificate:\n" + said)

    def test_without_a_certificate_the_release_is_unsigned_and_says_so_once(self):
        old = self.releases["old"]
        self.assertEqual([line for line in old["said"].splitlines() if "unsigned" in line], [UNSIGNED_LINE])
        self.assertNotIn("unsigned", self.releases["new"]["said"])
        for what, path in self.ours(old).items():
            with self.subTest(what=what):
                signed, said = throwaway_ca.verify(path, self.authority)
                self.assertFalse(signed)
                self.assertIn("No signature found", said)

    def written_again(self, release):
        """The release's folder with SHA256SUMS written again after the
        maker's check zip came beside it, as scripts/package writes it into
        dist/ after scripts/package-windows, or a second run does."""
        copy = os.path.join(self.scratch, "written-again")
        shutil.copytree(os.path.dirname(release["checksums"]), copy)
        self.assertIn(os.path.basename(self.releases["check"]["zip"]), os.listdir(copy), "no check zip beside it")
        subprocess.run(["bash", "-c", 'set -euo pipefail; source "$1"; qz_write_checksums "$2"', "-", CHECKSUMS, copy],
                       check=True, capture_output=True)
        return os.path.join(copy, "SHA256SUMS")

    def test_checksums_list_the_releases_as_sha256sum_checks_them(self):
        new, old = self.releases["new"], self.releases["old"]
        table = [
            ("new", new, new["checksums"]),
            ("old", old, old["checksums"]),
            ("written_again_beside_the_check_zip", new, self.written_again(new)),
        ]
        for which, release, checksums in table:
            folder = os.path.dirname(checksums)
            with self.subTest(release=which):
                with open(checksums, encoding="utf-8") as f:
                    names = [line.split("  ", 1)[1] for line in f.read().splitlines()]
                # The players' releases, never the maker's check.
                self.assertEqual(names, sorted(os.path.basename(release[k]) for k in ("zip", "installer")))
                result = subprocess.run(["sha256sum", "-c", "--strict", "SHA256SUMS"], cwd=folder,
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

                copy = os.path.join(self.scratch, "sums-" + which)
                shutil.copytree(folder, copy)
                with open(os.path.join(copy, os.path.basename(release["zip"])), "r+b") as f:
                    f.seek(100)
                    byte = f.read(1)
                    f.seek(100)
                    f.write(bytes([byte[0] ^ 0x01]))
                result = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=copy, capture_output=True, text=True)
                self.assertNotEqual(result.returncode, 0, result.stdout)


class TimeStampTest(unittest.TestCase):
    """With a time-stamp server named, the signature carries its time stamp
    (and stays valid after the certificate expires)."""
    needs = "releases"

    def test_the_signature_is_time_stamped(self):
        with tempfile.TemporaryDirectory(prefix="qz-time-stamp-test-") as folder:
            authority = throwaway_ca.ThrowawayCa(os.path.join(folder, "authority"))
            server = TimeStampServer(authority)
            self.addCleanup(server.close)
            program = os.path.join(folder, r.EXE_NAME)
            shutil.copyfile(os.path.join(r.manifest()["old"]["stage"], r.EXE_NAME), program)
            env = {name: value for name, value in os.environ.items() if not name.startswith("QZ_SIGN_")}
            env.update(QZ_SIGN_PKCS12=authority.leaf("maker"), QZ_SIGN_PASSWORD_FILE=authority.password_file(),
                       QZ_SIGN_TIMESTAMP_URL=server.url)
            result = subprocess.run([SIGN, program], env=env, capture_output=True, text=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr)
            said = subprocess.run(["osslsigncode", "verify", "-CAfile", authority.certificate, "-TSA-CAfile",
                                   authority.certificate, "-in", program], capture_output=True, text=True)
            self.assertEqual(said.returncode, 0, said.stdout + said.stderr)
            self.assertIn("Timestamp Server Signature verification: ok", said.stdout)


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class RefusedCertificateTest(unittest.TestCase):
    """Checked before anything is built: one line with the reason, exit
    status 1, no build folder, no output, no password shown, no private copy
    of it left behind."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="qz-signing-refusals-")
        authority = throwaway_ca.ThrowawayCa(os.path.join(cls.folder, "authority"))
        cls.good = authority.leaf("good")
        cls.expired = authority.leaf("expired", expired=True)
        cls.web_server = authority.leaf("web", usage="serverAuth")
        cls.password_file = authority.password_file()
        wrong = os.path.join(cls.folder, "wrong-password")
        with open(wrong, "w") as f:
            f.write("not the password\n")
        cls.wrong_password_file = wrong

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def cases(self):
        return {
            "wrong_password": ({"QZ_SIGN_PKCS12": self.good, "QZ_SIGN_PASSWORD": "not the password"},
                               "the password does not open the certificate"),
            "wrong_password_file": ({"QZ_SIGN_PKCS12": self.good, "QZ_SIGN_PASSWORD_FILE": self.wrong_password_file},
                                    "the password does not open the certificate"),
            "no_password": ({"QZ_SIGN_PKCS12": self.good}, "neither QZ_SIGN_PASSWORD_FILE nor QZ_SIGN_PASSWORD"),
            "expired": ({"QZ_SIGN_PKCS12": self.expired, "QZ_SIGN_PASSWORD_FILE": self.password_file}, "expired on"),
            "not_for_code_signing": ({"QZ_SIGN_PKCS12": self.web_server, "QZ_SIGN_PASSWORD_FILE": self.password_file},
                                     "is not a code-signing certificate"),
            "time_stamp_server_unreachable": (
                {"QZ_SIGN_PKCS12": self.good, "QZ_SIGN_PASSWORD": throwaway_ca.PASSWORD,
                 "QZ_SIGN_TIMESTAMP_URL": f"http://127.0.0.1:{closed_port()}/"},
                "cannot be reached"),
        }

    def test_each_is_refused_with_its_reason_and_nothing_written(self):
        for what, (signing, reason) in self.cases().items():
            with self.subTest(what=what), tempfile.TemporaryDirectory() as scratch:
                env = {name: value for name, value in os.environ.items() if not name.startswith("QZ_SIGN_")}
                env.update(signing, QZ_PACKAGE_BUILD_DIR=os.path.join(scratch, "build"),
                           QZ_DIST_DIR=os.path.join(scratch, "dist"))
                before = set(glob.glob("/tmp/qz-package-windows-*"))
                result = subprocess.run([SCRIPT, "update.example.com", "games.example.com"], env=env,
                                        capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("scripts/package-windows: "), lines[0])
                self.assertIn(reason, lines[0])
                self.assertTrue(lines[0].endswith("nothing written."), lines[0])
                self.assertNotIn(throwaway_ca.PASSWORD, result.stderr)
                self.assertNotIn("not the password", result.stderr)
                self.assertEqual(os.listdir(scratch), [])
                self.assertEqual(set(glob.glob("/tmp/qz-package-windows-*")) - before, set(),
                                 "the scratch folder with the password's copy was left behind")


# A signing tool that signs the installer but fails on anything else: inside
# the installer's build that is the uninstaller, which makensis hands over
# under a scratch name.
FAILS_BUT_ON_THE_INSTALLER = """#!/bin/sh
if [ "$1" = sign ]; then
  for arg; do case "$arg" in *-setup.exe) exec '{real}' "$@";; esac; done
  echo "Failed to read private key"
  exit 1
fi
exec '{real}' "$@"
"""


class ReleaseStepSigningTest(unittest.TestCase):
    """packaging/windows/release with the maker's certificate, on a small
    stage: it takes only a program and a kit signed with that certificate,
    as they are, and stops when any signing inside the installer's build
    fails; either way one line says why and OUT_DIR is not made."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="qz-release-signing-")
        authority = throwaway_ca.ThrowawayCa(os.path.join(cls.folder, "authority"))
        cls.env = cls.signing_env(authority.leaf("maker"), authority.password_file())
        cls.other_env = cls.signing_env(authority.leaf("other maker"), authority.password_file())
        cls.unsigned, cls.icon = small_stage.make(os.path.join(cls.folder, "small"))
        cls.signed = cls.stage_copy("signed", cls.env)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    @staticmethod
    def signing_env(p12, password_file):
        env = {name: value for name, value in os.environ.items() if not name.startswith("QZ_SIGN_")}
        return dict(env, QZ_SIGN_PKCS12=p12, QZ_SIGN_PASSWORD_FILE=password_file, SOURCE_DATE_EPOCH="1700000000")

    @classmethod
    def stage_copy(cls, name, env=None, *signed_files):
        stage = os.path.join(cls.folder, name)
        shutil.copytree(cls.unsigned, stage)
        if env is not None:
            small_stage.sign(stage, env, *signed_files)
        return stage

    def release(self, stage, env):
        """Runs the release step with a scratch folder of its own, which must
        be empty again after it (the password's copy lives there)."""
        run = tempfile.mkdtemp(dir=self.folder)
        out, scratch = os.path.join(run, "out"), os.path.join(run, "tmp")
        os.mkdir(scratch)
        result = subprocess.run([RELEASE, stage, "1.2.3", self.icon, out], env=dict(env, TMPDIR=scratch),
                                capture_output=True, text=True, timeout=240)
        self.assertEqual(os.listdir(scratch), [], "a scratch folder was left behind")
        return result, out

    def assert_stopped(self, result, out, who, reason):
        self.assertNotEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertFalse(os.path.exists(out), "the release wrote its output folder")
        first = result.stderr.splitlines()[0]
        self.assertTrue(first.startswith(f"{who}: "), result.stderr)
        self.assertIn(reason, first)
        self.assertTrue(first.endswith("nothing written."), first)
        self.assertNotIn(throwaway_ca.PASSWORD, result.stderr)

    def test_a_stage_signed_with_the_certificate_is_released_signed(self):
        result, out = self.release(self.signed, self.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        installer = os.path.join(out, "qingzhuan-1.2.3-windows-x64-setup.exe")
        self.assertEqual(result.stdout.split(), [os.path.join(out, "qingzhuan-1.2.3-windows-x64.zip"), installer])
        self.assertIn("Leaf hash match: ok", self.leaf_check(installer))

    def leaf_check(self, path):
        leaf = subprocess.run(["openssl", "pkcs12", "-in", self.env["QZ_SIGN_PKCS12"], "-passin",
                               f"file:{self.env['QZ_SIGN_PASSWORD_FILE']}", "-nokeys", "-clcerts"],
                              capture_output=True, check=True).stdout
        der = subprocess.run(["openssl", "x509", "-outform", "DER"], input=leaf, capture_output=True,
                             check=True).stdout
        digest = subprocess.run(["sha256sum"], input=der, capture_output=True, check=True).stdout.split()[0]
        return subprocess.run(["osslsigncode", "verify", "-ignore-cdp", "-require-leaf-hash",
                               "sha256:" + digest.decode(), "-in", path], capture_output=True, text=True).stdout

    def test_a_stage_not_signed_with_the_certificate_is_refused(self):
        changed = self.stage_copy("changed after signing", self.env)
        with open(os.path.join(changed, small_stage.KIT), "r+b") as f:
            f.seek(0x400)
            byte = f.read(1)
            f.seek(0x400)
            f.write(bytes([byte[0] ^ 0x01]))
        cases = {
            "staged_without_a_certificate": (self.unsigned, "qingzhuan.exe in the stage is not signed"),
            "program_not_signed": (self.stage_copy("kit only", self.env, small_stage.KIT),
                                   "qingzhuan.exe in the stage is not signed"),
            "kit_not_signed": (self.stage_copy("program only", self.env, small_stage.PROGRAM),
                               "SkinH_EL.dll in the stage is not signed"),
            "signed_with_another_certificate": (self.stage_copy("other", self.other_env),
                                                "qingzhuan.exe in the stage is signed with another certificate"),
            "kit_changed_after_signing": (changed, "SkinH_EL.dll in the stage was changed after it was signed"),
        }
        for what, (stage, reason) in cases.items():
            with self.subTest(what=what):
                result, out = self.release(stage, self.env)
                self.assert_stopped(result, out, "packaging/windows/release", reason)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)

    def test_a_signing_that_fails_inside_the_installers_build_stops_it(self):
        tools = os.path.join(self.folder, "failing tool")
        os.makedirs(tools, exist_ok=True)
        with open(os.path.join(tools, "osslsigncode"), "w") as f:
            f.write(FAILS_BUT_ON_THE_INSTALLER.format(real=shutil.which("osslsigncode")))
        os.chmod(os.path.join(tools, "osslsigncode"), 0o755)
        env = dict(self.env, PATH=os.pathsep.join([tools, self.env.get("PATH", "")]))
        result, out = self.release(self.signed, env)
        self.assert_stopped(result, out, "packaging/windows/sign",
                            "signing uninstall.exe failed: Failed to read private key")


if __name__ == "__main__":
    unittest.main()
