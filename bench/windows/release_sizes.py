"""The Windows releases' sizes: the installer and the portable zip as a
player downloads them, the zip unpacked, and the program as installed by the
installer (silently, in a fresh Wine prefix), beside the size the installer
records in the list of installed programs.

Usage: release_sizes.py BUILD_DIR
The releases are built from BUILD_DIR's program by packaging/windows/stage
and packaging/windows/release, as scripts/package-windows builds them, in a
work folder that is removed again."""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.realpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import wine_session  # noqa: E402

INSTALL_FOLDER = "C:\\qingzhuan"
UNINSTALL_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\qingzhuan"


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        return next(line.split("=", 1)[1].strip() for line in cache if line.startswith("CMAKE_PROJECT_VERSION:STATIC="))


def build_releases(build, work):
    stage = os.path.join(work, "stage")
    subprocess.run([os.path.join(ROOT, "packaging", "windows", "stage"), build, stage], check=True)
    printed = subprocess.run([os.path.join(ROOT, "packaging", "windows", "release"), stage, project_version(build),
                              os.path.join(build, "app", "qingzhuan.ico"), os.path.join(work, "out")],
                             check=True, capture_output=True, text=True).stdout.split()
    return stage, printed[0], printed[1]


def folder_sizes(folder):
    """(bytes in files, KiB the file system gives them, files)."""
    total, count = 0, 0
    for base, _, files in os.walk(folder):
        for name in files:
            total += os.path.getsize(os.path.join(base, name))
            count += 1
    used = int(subprocess.run(["du", "-sk", folder], capture_output=True, text=True, check=True).stdout.split()[0])
    return total, used, count


def estimated_size(session):
    out = os.path.join(session.work, "entry.reg")
    subprocess.run(["wine", "reg", "export", UNINSTALL_KEY, "Z:" + out.replace("/", "\\"), "/y"], env=session.env,
                   cwd=session.work, capture_output=True, timeout=120)
    if not os.path.exists(out):
        return None
    with open(out, "rb") as f:
        text = f.read().decode("utf-16")
    line = next((line for line in text.splitlines() if line.startswith('"EstimatedSize"=dword:')), None)
    return int(line.split(":", 1)[1], 16) if line else None


def install(installer, work):
    session = wine_session.WineSession(work)
    try:
        session.make_prefix()
        session.run("wine", installer, "/S", f"/D={INSTALL_FOLDER}")
        installed = os.path.join(session.prefix, "drive_c", INSTALL_FOLDER[3:])
        return folder_sizes(installed), estimated_size(session)
    finally:
        session.stop()


def mib(size):
    return f"{size / 1048576:.2f} MiB"


def main():
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="qz-bench-release-")
    try:
        stage, zip_file, installer = build_releases(build, work)
        with zipfile.ZipFile(zip_file) as archive:
            unpacked = sum(info.file_size for info in archive.infolist())
            members = sum(1 for info in archive.infolist() if not info.is_dir())
        (installed, installed_kib, installed_files), recorded_kib = install(installer, work)
        staged, _, staged_files = folder_sizes(stage)
        print(f"Windows releases of {os.path.basename(installer).removesuffix('-setup.exe')}")
        print(f"{'':34} {'bytes':>12} {'':>12} {'files':>6}")
        print(f"{'installer (download)':34} {os.path.getsize(installer):12} {mib(os.path.getsize(installer)):>12}")
        print(f"{'portable zip (download)':34} {os.path.getsize(zip_file):12} {mib(os.path.getsize(zip_file)):>12}")
        print(f"{'zip unpacked':34} {unpacked:12} {mib(unpacked):>12} {members:6}")
        print(f"{'installed (files)':34} {installed:12} {mib(installed):>12} {installed_files:6}")
        print(f"{'installed (on disk, du)':34} {installed_kib * 1024:12} {mib(installed_kib * 1024):>12}")
        print(f"{'  of which the uninstaller':34} {installed - staged:12} {mib(installed - staged):>12}")
        if recorded_kib is not None:
            print(f"{'EstimatedSize in the entry':34} {recorded_kib * 1024:12} {mib(recorded_kib * 1024):>12}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
