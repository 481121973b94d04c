"""The player's host answered by the program itself: the stand-in engine
raises WebResourceRequested as the engine would for a table of addresses
(from the top document, from a frame of another origin, from workers, and
addresses that must be refused) and records the status, headers and body
length the program answered. Whether a real engine raises the event for each
of these sources is the engine's part and not seen here; that the program
asks for every source is."""
import os
import unittest

import win_harness as h
from test_kit import folder_of_length

PLAYER = "https://ruffle.qingzhuan.example/"
CHUNK = "core.ruffle.0123456789abcdef0123.js"  # as long as the bundle's own chunks' names
FILES = {"ruffle.js": b"// entry\n" * 3, "core.ruffle.0123abcd.js": b"// part\n" * 5,
         CHUNK: bytes(range(256)) * 40, "0f1e2d3c.wasm": b"\0asm\1\0\0\0" + bytes(range(251)) * 700,
         "LICENSE_MIT": b"licence\n"}
CONTEXT_ALL, CONTEXT_DOCUMENT, CONTEXT_SCRIPT, CONTEXT_FETCH, CONTEXT_OTHER = 0, 1, 6, 8, 16
SOURCE_KINDS_ALL = 0xFFFFFFFF
JS, WASM = "application/javascript", "application/wasm"

# source, resource context, address, expected (status, content type) or None
# for not raised at all.
ADDRESSES = [
    ("top", CONTEXT_SCRIPT, PLAYER + "ruffle.js", (200, JS, "ruffle.js")),
    ("top", CONTEXT_FETCH, PLAYER + "0f1e2d3c.wasm?v=1", (200, WASM, "0f1e2d3c.wasm")),
    ("frame", CONTEXT_SCRIPT, PLAYER + "core.ruffle.0123abcd.js", (200, JS, "core.ruffle.0123abcd.js")),
    ("frame", CONTEXT_FETCH, PLAYER + "0f1e2d3c.wasm", (200, WASM, "0f1e2d3c.wasm")),
    ("worker", CONTEXT_FETCH, PLAYER + "0f1e2d3c.wasm", (200, WASM, "0f1e2d3c.wasm")),
    ("shared-worker", CONTEXT_SCRIPT, PLAYER + "ruffle.js", (200, JS, "ruffle.js")),
    ("service-worker", CONTEXT_FETCH, PLAYER + "0f1e2d3c.wasm", (200, WASM, "0f1e2d3c.wasm")),
    ("top", CONTEXT_OTHER, PLAYER + "LICENSE_MIT", (404, None, None)),
    ("top", CONTEXT_SCRIPT, PLAYER + "missing.js", (404, None, None)),
    ("top", CONTEXT_SCRIPT, PLAYER + "RUFFLE.JS", (404, None, None)),
    ("top", CONTEXT_DOCUMENT, PLAYER, (404, None, None)),
    ("top", CONTEXT_SCRIPT, PLAYER + "..%2fqingzhuan.exe", (404, None, None)),
    ("top", CONTEXT_SCRIPT, PLAYER + "%2e%2e%5cqingzhuan.exe", (404, None, None)),
    ("frame", CONTEXT_SCRIPT, PLAYER + "..\\qingzhuan.exe", (404, None, None)),
    ("top", CONTEXT_SCRIPT, PLAYER + "C:%5Cwindows%5Cwin.ini", (404, None, None)),
    ("top", CONTEXT_SCRIPT, PLAYER + "ruffle.js::$DATA", (404, None, None)),
    ("worker", CONTEXT_SCRIPT, PLAYER + "CON", (404, None, None)),
    ("top", CONTEXT_SCRIPT, PLAYER + "nul.js", (404, None, None)),
    ("top", CONTEXT_SCRIPT, PLAYER + "a" * 300 + ".js", (404, None, None)),
    ("top", CONTEXT_SCRIPT, "https://example.com/ruffle.js", None),
    ("top", CONTEXT_SCRIPT, "https://ruffle.qingzhuan.example.evil.test/ruffle.js", None),
]


def fnv1a(data):
    """The stand-in's digest of a body."""
    digest = 0xcbf29ce484222325
    for byte in data:
        digest = ((digest ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"{digest:016x}"


def events(log, name):
    return [entry for entry in log if entry["event"] == name]


def put_player(program):
    folder = os.path.join(program.dir, "ruffle")
    os.makedirs(folder)
    for name, body in FILES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(body)
    h.win_env.give_to_player(folder)


def headers_of(answer):
    lines = [line for line in answer["headers"].split("\r\n") if line]
    return dict(line.split(": ", 1) for line in lines)


class PlayerHostCase(h.WineTest):
    def answers(self, program, rows):
        self.assertTrue(program.trigger_engine(*(f"resource {source} {context} {uri}" for source, context, uri, _ in rows)),
                        "the stand-in never read the requests")
        log = []

        def all_recorded():
            log[:] = program.engine_log()
            return len(events(log, "resource")) == len(rows)
        self.assertTrue(h.wait_until(all_recorded, 20, 0.1), f"not every request was raised: {log}")
        return log, events(log, "resource")

    def start(self, folder="bin", **env):
        self.site(h.update_routes())
        program = self.program(folder=folder)
        program.session.env.update(env)
        put_player(program)
        self.start_until_window(program)
        return program


class PlayerHostTest(PlayerHostCase):
    def test_every_source_gets_the_players_files_and_nothing_else(self):
        program = self.start()
        log, answers = self.answers(program, ADDRESSES)
        filters = events(log, "resource_filter")
        self.assertEqual([(f["uri"], f["context"], f["source_kinds"]) for f in filters],
                         [(PLAYER + "*", CONTEXT_ALL, SOURCE_KINDS_ALL)])
        names = [e["event"] for e in log]
        self.assertLess(names.index("resource_filter"), names.index("navigate"))
        self.assertIn("WebResourceRequested", [e["name"] for e in events(log, "add_handler")])
        self.assertEqual(events(log, "virtual_host"), [], "the folder is still mapped as well")
        for (source, context, uri, expected), answer in zip(ADDRESSES, answers):
            with self.subTest(source=source, uri=uri[:80]):
                self.assertEqual(answer["uri"], uri)
                if expected is None:
                    self.assertFalse(answer["raised"], "an address of another host was filtered")
                    continue
                self.assertTrue(answer["raised"], "the program's filter does not cover this request")
                self.assertTrue(answer["answered"], "the program left the request to the network")
                status, content_type, file = expected
                self.assertEqual(answer["status"], status)
                self.assertEqual(answer["reason"], "OK" if status == 200 else "Not Found")
                headers = headers_of(answer)
                self.assertEqual(headers.get("Access-Control-Allow-Origin"), "*", headers)
                if status == 200:
                    self.assertEqual(headers.get("Content-Type"), content_type)
                    self.assertEqual(answer["body_length"], len(FILES[file]))
                    self.assertEqual(answer["body_fnv1a"], fnv1a(FILES[file]))
                else:
                    self.assertEqual(answer["body_length"], 0)
        self.assertTrue(program.running())

    def test_a_file_the_program_cannot_read_is_answered_with_an_error(self):
        """A listed file that cannot be read whole gets an error the page's
        player reports, never a part of it passed off as the file, nor "not
        found". Wine reads a range another process locked (its locks bind
        only other locks), so a file the player may not open stands in for a
        read that fails half way; the rule for that is the runtime's test."""
        program = self.start()
        os.chmod(os.path.join(program.dir, "ruffle", "0f1e2d3c.wasm"), 0)
        rows = [("top", CONTEXT_FETCH, PLAYER + "0f1e2d3c.wasm", None), ("top", CONTEXT_SCRIPT, PLAYER + "ruffle.js", None)]
        _, answers = self.answers(program, rows)
        unreadable, readable = answers
        self.assertEqual((unreadable["status"], unreadable["reason"], unreadable["body_length"]),
                         (500, "Internal Server Error", 0))
        self.assertEqual(headers_of(unreadable).get("Access-Control-Allow-Origin"), "*")
        self.assertEqual((readable["status"], readable["body_fnv1a"]), (200, fnv1a(FILES["ruffle.js"])))
        self.assertTrue(program.running())

    def test_an_older_runtime_gets_the_plain_filter_for_the_page_itself(self):
        """Without the interface that takes source kinds the top document is
        still served; frames of other origins and workers are the older
        runtime's gap, which no filter of the program can close."""
        program = self.start(QZ_WEBVIEW2_STANDIN_SOURCE_KINDS="none")
        rows = [ADDRESSES[0], ADDRESSES[2]]
        log, answers = self.answers(program, rows)
        self.assertEqual([(f["uri"], f["context"], f["source_kinds"]) for f in events(log, "resource_filter")],
                         [(PLAYER + "*", CONTEXT_ALL, -1)])
        self.assertEqual(answers[0]["status"], 200)
        self.assertEqual(answers[0]["body_length"], len(FILES["ruffle.js"]))
        self.assertFalse(answers[1]["raised"])


# The player's folder at depths where a file's name carries the whole path
# past the classic limit (259 characters) while the folder stays within it,
# and beyond. Wine opens such paths without the long form as well, so this
# shows the whole road from the program's folder to the answered bytes; that
# the long form is taken where Windows needs it is the runtime's own test
# (player_file_test.cpp).
DEEP_FILES = [(CONTEXT_SCRIPT, "ruffle.js"), (CONTEXT_SCRIPT, CHUNK), (CONTEXT_FETCH, "0f1e2d3c.wasm")]
PLAYER_FOLDER = "\\ruffle"


@h.cases([(f"player_folder_of_{length}_characters", length) for length in (200, 230, 248, 260)])
class DeepFolderTest(PlayerHostCase):
    def check(self, length):
        folder = folder_of_length(length - len(PLAYER_FOLDER))
        program = self.start(folder=folder)
        self.assertEqual(len(h.windows_path(os.path.join(program.dir, "ruffle"))), length)
        rows = [("top", context, PLAYER + name, None) for context, name in DEEP_FILES]
        _, answers = self.answers(program, rows)
        for (context, name), answer in zip(DEEP_FILES, answers):
            with self.subTest(file=name):
                self.assertEqual((answer["status"], answer["body_length"], answer["body_fnv1a"]),
                                 (200, len(FILES[name]), fnv1a(FILES[name])))


if __name__ == "__main__":
    unittest.main()
