"""A certificate authority made for one test run with openssl, and the
code-signing certificates (PKCS#12, as a maker gets them) it issues, good
and bad; and what osslsigncode says of a signed file."""
import os
import subprocess

PASSWORD = "砖-throwaway-pässword 1"


def openssl(*args, cwd, password=""):
    env = dict(os.environ, QZ_TEST_P12_PASSWORD=password)
    subprocess.run(["openssl", *args], cwd=cwd, env=env, check=True, capture_output=True)


class ThrowawayCa:
    """A self-signed authority in `folder`."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.certificate = os.path.join(folder, "ca.pem")
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                "-days", "2", "-subj", "/CN=qingzhuan test authority",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign",
                cwd=folder)

    def leaf(self, name, usage="codeSigning", expired=False, password=PASSWORD):
        """A certificate with its key, as NAME.p12 under this password.
        `usage`: its extended key usage; `expired`: its validity ended a day ago."""
        extensions = os.path.join(self.folder, f"{name}.ext")
        with open(extensions, "w") as f:
            f.write(f"basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage={usage}\n")
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.csr",
                "-subj", f"/CN=qingzhuan test maker {name}", cwd=self.folder)
        openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", f"{name}.pem", "-extfile", extensions, "-days", "-1" if expired else "2", cwd=self.folder)
        openssl("pkcs12", "-export", "-inkey", f"{name}.key", "-in", f"{name}.pem", "-certfile", "ca.pem",
                "-out", f"{name}.p12", "-passout", "env:QZ_TEST_P12_PASSWORD", cwd=self.folder, password=password)
        return os.path.join(self.folder, f"{name}.p12")

    def password_file(self, password=PASSWORD):
        path = os.path.join(self.folder, "password")
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(password + "\n")
        return path


def verify(path, ca):
    """osslsigncode's verdict on `path` against `ca`: (passed, its output)."""
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path], capture_output=True, text=True)
    return result.returncode == 0, result.stdout + result.stderr
