"""The rules that tell the program's own leaks from the system libraries'."""
import io
import os
import tempfile
import textwrap
import unittest

import leak_report

PROGRAM = "/opt/qz/bin/qingzhuan"
SOURCE = "/src/qz"


def frame(function, library, source=""):
    directory, file = os.path.split(source)
    located = f"<dir>{directory}</dir><file>{file}</file>" if source else ""
    return f"<frame><ip>0x1</ip><obj>{library}</obj><fn>{function}</fn>{located}</frame>"


def malloc():
    return frame("malloc", "/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so")


def ours(function, file="runtime/x.cpp"):
    return frame(function, PROGRAM, f"{SOURCE}/{file}")


def lib(function, name):
    return frame(function, f"/usr/lib/x86_64-linux-gnu/{name}")


def error(kind, *frames, size=24):
    return textwrap.dedent(f"""\
        <error><unique>0x1</unique><tid>1</tid><kind>{kind}</kind>
        <xwhat><text>{size} bytes lost</text><leakedbytes>{size}</leakedbytes><leakedblocks>1</leakedblocks></xwhat>
        <stack>{''.join(frames)}</stack></error>""")


def judged(*errors):
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
        f.write("<?xml version=\"1.0\"?>\n<valgrindoutput>" + "".join(errors) + "</valgrindoutput>")
    try:
        reports = leak_report.read_reports(f.name)
    finally:
        os.unlink(f.name)
    judge = leak_report.Judge([PROGRAM], SOURCE)
    return [judge.is_ours_report(r) for r in reports]


GLIB = "libglib-2.0.so.0"
GTK = "libgtk-3.so.0"


class Rules(unittest.TestCase):
    def test_our_new_is_ours(self):
        self.assertEqual(judged(error("Leak_DefinitelyLost",
                                      frame("operator new(unsigned long)", "/usr/lib/libstdc++.so.6"),
                                      ours("rt::Build"), ours("main", "app/main.cpp"))), [True])

    def test_glib_allocation_asked_for_by_us_is_ours(self):
        self.assertEqual(judged(error("Leak_DefinitelyLost", malloc(), lib("g_malloc", GLIB),
                                      lib("g_strdup", GLIB), ours("rt::Title"))), [True])

    def test_object_handed_to_us_by_a_library_call_is_ours(self):
        self.assertEqual(judged(error("Leak_DefinitelyLost", malloc(), lib("g_malloc0", GLIB),
                                      lib("g_type_create_instance", "libgobject-2.0.so.0"),
                                      lib("gtk_label_new", GTK), ours("rt::MakeLabel"))), [True])

    def test_a_library_allocating_for_itself_below_our_call_is_not_ours(self):
        self.assertEqual(judged(error("Leak_DefinitelyLost", malloc(), lib("g_malloc", GLIB),
                                      lib("atk_bridge_adaptor_init", "libatk-bridge-2.0.so.0"), lib("", GTK),
                                      lib("gtk_init_check", GTK), ours("rt::Initialise"))), [False])

    def test_unnamed_library_code_right_above_ours_is_not_ours(self):
        self.assertEqual(judged(error("Leak_PossiblyLost", malloc(), lib("", "libwebkit2gtk-4.1.so.0"),
                                      ours("rt::WebBrowser::Create"))), [False])

    def test_a_bad_read_in_our_code_is_ours(self):
        self.assertEqual(judged(error("InvalidRead", ours("ReadBody"), ours("main", "app/main.cpp"))), [True])

    def test_our_frames_known_by_source_only_count(self):
        self.assertEqual(judged(error("Leak_DefinitelyLost", malloc(),
                                      frame("kit::Load", "/elsewhere/SkinH_EL.dll", f"{SOURCE}/kit/a.cpp"))),
                         [True])

    def test_summary_counts_only_ours(self):
        reports_xml = [error("Leak_DefinitelyLost", malloc(), ours("rt::A")),
                       error("Leak_DefinitelyLost", malloc(), lib("", "libfontconfig.so.1"),
                             lib("pango_layout_get_size", "libpango-1.0.so.0"), ours("main"))]
        with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
            f.write("<valgrindoutput>" + "".join(reports_xml) + "</valgrindoutput>")
        out = io.StringIO()
        try:
            count = leak_report.summarise(leak_report.read_reports(f.name), leak_report.Judge([PROGRAM], SOURCE), out)
        finally:
            os.unlink(f.name)
        self.assertEqual(count, 1)
        self.assertIn("OURS Leak_DefinitelyLost", out.getvalue())
        self.assertIn("not counted: Leak_DefinitelyLost: 1 records", out.getvalue())

    def test_an_unfinished_report_is_refused(self):
        with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
            f.write("<valgrindoutput><error>")
        try:
            with self.assertRaises(ValueError):
                leak_report.read_reports(f.name)
        finally:
            os.unlink(f.name)


if __name__ == "__main__":
    unittest.main()
