"""The accessibility reader against a tree of stand-in objects: an object
that went away while it was read is left out and counted; any other failure
is the reader's failure; and a11y.tree reads again until a read has no hole."""
import importlib
import json
import os
import sys
import types
import unittest
from unittest import mock


class GError(Exception):
    def __init__(self, message):
        super().__init__(message)
        self.message = message


GONE = GError('Method "Get" with signature "ss" on interface "org.freedesktop.DBus.Properties" could not be '
              'processed as object /org/a11y/atspi/accessible/2 does not exist\n')


def load_reader():
    """The reader, over stand-ins for pyatspi and GLib."""
    glib = types.SimpleNamespace(GError=GError)
    repository = types.ModuleType("gi.repository")
    repository.GLib = glib
    gi = types.ModuleType("gi")
    gi.repository = repository
    pyatspi = types.ModuleType("pyatspi")
    pyatspi.DESKTOP_COORDS = 0
    pyatspi.stateToString = str
    with mock.patch.dict(sys.modules, {"gi": gi, "gi.repository": repository, "pyatspi": pyatspi}):
        sys.modules.pop("a11y_reader", None)
        return importlib.import_module("a11y_reader")


class Fake:
    """An accessible object; `fails` maps an attribute to what reading it raises."""

    def __init__(self, role, name, children=(), states=("showing",), fails=None):
        self.role, self._name, self.children, self.states = role, name, list(children), states
        self.fails = fails or {}

    def _check(self, what):
        if what in self.fails:
            raise self.fails[what]

    def getRoleName(self):
        self._check("role")
        return self.role

    @property
    def name(self):
        self._check("name")
        return self._name

    def getState(self):
        self._check("states")
        return types.SimpleNamespace(getStates=lambda: list(self.states))

    def queryComponent(self):
        raise NotImplementedError

    @property
    def childCount(self):
        self._check("children")
        return len(self.children)

    def getChildAtIndex(self, i):
        return self.children[i]


class ReaderTest(unittest.TestCase):
    def setUp(self):
        self.reader = load_reader()

    def read(self, root):
        reading = self.reader.Reading()
        return reading.read(root), reading.dropped

    def test_objects_that_went_away_are_left_out_and_counted(self):
        # (what, the child that went away)
        cases = [("its name", Fake("push button", "B", fails={"name": GONE})),
                 ("its children", Fake("filler", "", fails={"children": GONE})),
                 ("defunct", Fake("label", "L", states=("defunct",))),
                 ("its slot empty", None),
                 ("its application", Fake("label", "L", fails={"role": GError("The application no longer exists")}))]
        for what, gone in cases:
            with self.subTest(what):
                root = Fake("frame", "F", [Fake("label", "kept"), gone])
                tree, dropped = self.read(root)
                self.assertEqual(dropped, 1)
                self.assertEqual([child[1] for child in tree[4]], ["kept"])

    def test_a_whole_tree_drops_nothing(self):
        tree, dropped = self.read(Fake("frame", "F", [Fake("panel", "P", [Fake("label", "deep")])]))
        self.assertEqual(dropped, 0)
        self.assertEqual(tree[4][0][4][0][:2], ["label", "deep"])

    def test_any_other_failure_is_the_readers(self):
        for what, error in [("no reply", GError("org.freedesktop.DBus.Error.NoReply: timed out")),
                            ("a fault of the reader", TypeError("unexpected"))]:
            with self.subTest(what):
                root = Fake("frame", "F", [Fake("label", "L", fails={"name": error})])
                with self.assertRaises(type(error)):
                    self.read(root)


class TreeTest(unittest.TestCase):
    """a11y.tree over a reader whose reads are scripted."""

    def setUp(self):
        import a11y
        self.a11y = a11y
        patcher = mock.patch.object(a11y, "bus_address", return_value="unix:path=/nowhere")
        patcher.start()
        self.addCleanup(patcher.stop)

    def reads(self, *outputs):
        results = iter([mock.Mock(returncode=0, stdout=json.dumps(o).encode()) for o in outputs])
        return mock.patch.object(self.a11y.subprocess, "run", side_effect=lambda *a, **k: next(results))

    def test_reads_again_until_nothing_went_away(self):
        frame = ["frame", "F", ["showing"], None, []]
        with self.reads({"tree": frame, "dropped": 2}, {"tree": frame, "dropped": 1},
                        {"tree": frame, "dropped": 0}) as run, mock.patch.object(self.a11y.time, "sleep"):
            self.assertEqual(self.a11y.tree(1).name, "F")
        self.assertEqual(run.call_count, 3)

    def test_a_tree_that_never_stays_whole_is_an_error(self):
        frame = ["frame", "F", ["showing"], None, []]
        outputs = [{"tree": frame, "dropped": 1}] * self.a11y.MOST_READS
        with self.reads(*outputs), mock.patch.object(self.a11y.time, "sleep"):
            with self.assertRaisesRegex(RuntimeError, "kept changing"):
                self.a11y.tree(1)


if __name__ == "__main__":
    unittest.main()
