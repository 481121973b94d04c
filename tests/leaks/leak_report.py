"""Reads a Valgrind memcheck XML report and tells the program's own leaks and
memory errors from those of the system's libraries.

A report counts as ours when the code that asked for the memory (or made the
bad access) is ours. Reading the stack from the allocation outward:
  - allocator frames (malloc, operator new, strdup, g_malloc ...) and frames in
    GLib, GObject, libstdc++, libc and the dynamic loader are passed over: they
    allocate on their caller's behalf;
  - if the first frame left is ours, it is ours;
  - if it is a named function of a library and the next frame left is ours, it
    is ours too: we called an API that handed us memory, and we lost it
    (gtk_label_new, g_strdup_printf ...);
  - otherwise a library allocated it for itself, deep below our call, and it
    is the library's.
"Ours" is a frame in one of the given binaries (the program, the skin kit) or
in a source file under the given source folder."""
import os
import sys
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field

LEAK_KINDS = {"Leak_DefinitelyLost", "Leak_IndirectlyLost", "Leak_PossiblyLost"}
ALLOCATORS = {
    "malloc", "calloc", "realloc", "memalign", "posix_memalign", "aligned_alloc", "valloc", "reallocarray",
    "strdup", "strndup", "operator new(unsigned long)", "operator new[](unsigned long)",
    "operator new(unsigned long, std::nothrow_t const&)", "operator new(unsigned long, std::align_val_t)",
}
PASS_THROUGH_LIBRARIES = ("vgpreload_", "libglib-2.0.so", "libgobject-2.0.so", "libstdc++.so", "libc.so",
                          "ld-linux")


@dataclass
class Frame:
    function: str
    library: str  # the object file's path
    source: str   # directory/file of the source, when known

    def describe(self):
        where = self.source or os.path.basename(self.library)
        return f"{self.function or '?'} ({where})"


@dataclass
class Report:
    kind: str
    what: str
    bytes: int
    frames: list = field(default_factory=list)


def read_reports(path):
    """Every error record of the report's main process."""
    text = open(path, encoding="utf-8", errors="replace").read()
    end = text.rfind("</valgrindoutput>")
    if end < 0:
        raise ValueError(f"{path}: the report is incomplete (did Valgrind end early?)")
    root = ET.fromstring(text[:end + len("</valgrindoutput>")])
    reports = []
    for error in root.findall("error"):
        xwhat = error.find("xwhat")
        what = xwhat.findtext("text") if xwhat is not None else error.findtext("what", "")
        leaked = int(xwhat.findtext("leakedbytes", "0")) if xwhat is not None else 0
        frames = []
        stack = error.find("stack")
        for frame in (stack.findall("frame") if stack is not None else []):
            directory, file = frame.findtext("dir", ""), frame.findtext("file", "")
            frames.append(Frame(frame.findtext("fn", ""), frame.findtext("obj", ""),
                                os.path.join(directory, file) if file else ""))
        reports.append(Report(error.findtext("kind", ""), what, leaked, frames))
    return reports


class Judge:
    def __init__(self, our_binaries, source_root):
        self.our_binaries = [os.path.realpath(b) for b in our_binaries]
        self.source_root = os.path.realpath(source_root) + os.sep if source_root else None

    def is_ours(self, frame):
        if frame.library and os.path.realpath(frame.library) in self.our_binaries:
            return True
        return bool(self.source_root and frame.source.startswith(self.source_root))

    @staticmethod
    def passes_through(frame):
        if frame.function in ALLOCATORS:
            return True
        name = os.path.basename(frame.library)
        return any(name.startswith(prefix) for prefix in PASS_THROUGH_LIBRARIES)

    def owner_frames(self, report):
        """The frames that decide: the first and second ones not passed over."""
        return [f for f in report.frames if self.is_ours(f) or not self.passes_through(f)][:2]

    def is_ours_report(self, report):
        deciding = self.owner_frames(report)
        if not deciding:
            return False
        if self.is_ours(deciding[0]):
            return True
        named_api = deciding[0].function and not deciding[0].function.startswith(("_", "?"))
        return bool(named_api and len(deciding) > 1 and self.is_ours(deciding[1]))


def summarise(reports, judge, out=sys.stdout):
    """Prints the program's own reports in full and the libraries' in one line
    per kind; returns how many are the program's own."""
    ours = [r for r in reports if judge.is_ours_report(r)]
    theirs = [r for r in reports if not judge.is_ours_report(r)]
    for report in ours:
        print(f"OURS {report.kind}: {report.what}", file=out)
        for frame in report.frames[:25]:
            print(f"    {frame.describe()}", file=out)
    kinds = sorted({r.kind for r in theirs})
    for kind in kinds:
        same = [r for r in theirs if r.kind == kind]
        print(f"system libraries' own, not counted: {kind}: {len(same)} records, "
              f"{sum(r.bytes for r in same)} bytes", file=out)
    leaks = [r for r in ours if r.kind in LEAK_KINDS]
    print(f"ours: {len(leaks)} leak records ({sum(r.bytes for r in leaks)} bytes), "
          f"{len(ours) - len(leaks)} memory errors", file=out)
    return len(ours)


def main():
    import argparse
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("report")
    parser.add_argument("--ours", action="append", default=[], help="a binary of ours (repeatable)")
    parser.add_argument("--source-root", default="")
    args = parser.parse_args()
    count = summarise(read_reports(args.report), Judge(args.ours, args.source_root))
    sys.exit(1 if count else 0)


if __name__ == "__main__":
    main()
