"""Whether a program in a ninja build tree is the tree's latest: asked of
the build system, not read from file times (a note or a CMakeLists.txt newer
than the program makes nothing stale)."""
import os
import subprocess
import tempfile


def build_tree_of(program):
    """The ninja tree that holds `program` (the nearest folder above it with
    a build.ninja), or None."""
    folder = os.path.dirname(os.path.abspath(program))
    while folder != os.path.dirname(folder):
        if os.path.exists(os.path.join(folder, "build.ninja")):
            return folder
        folder = os.path.dirname(folder)
    return None


def build_would_remake(program):
    """Why the build would make `program` again, or "" if it would not:
    ninja's dry run of that one target. The dry run is given a manifest that
    only includes the tree's own: given the tree's own, ninja first plans the
    tree's new configure, which a dry run always plans for a tree that
    checks its globs, and stops there without a word about the target."""
    tree = build_tree_of(program)
    if tree is None:
        return f"no ninja tree holds {program}"
    with tempfile.TemporaryDirectory(prefix="qz-dry-run-") as scratch:
        manifest = os.path.join(scratch, "dry_run.ninja")
        with open(manifest, "w") as f:
            f.write("include build.ninja\n")
        run = subprocess.run(["ninja", "-C", tree, "-f", manifest, "-n", os.path.relpath(program, tree)],
                             capture_output=True, text=True)
    if run.returncode != 0:
        return f"ninja's dry run failed: {(run.stdout + run.stderr).strip()[-500:]}"
    planned = [line for line in run.stdout.splitlines() if line.startswith("[")]
    return f"ninja would make it again ({'; '.join(planned[:3])})" if planned else ""
