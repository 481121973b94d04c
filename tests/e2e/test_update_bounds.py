"""The start-up update check against servers that would never let a fetch
end: one that sends without end and one that drips a byte every few
seconds. Each answer is "1"s without a zero byte (a zero byte would decide
the flag on its arrival): bounded, the fetch fails as a server that never
answers does, and the program shows the notice and ends, opening nothing.
A fetch that waited for the end would show it too, only far later: the
time each answer takes is what tells."""
import os
import socket
import threading
import time
import unittest

import harness as h

WHOLE_FETCH = 72.0  # the built-in bound of one fetch
NOTICE_TIMEOUT = 5.0
OPEN_ENDED_HEAD = b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n"
EMPTY_ANSWER = b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
NOT_FOUND = b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"


def endless(stopped, connection):
    """"1", then more "1"s until the site stops, 64 MiB at most."""
    connection.sendall(OPEN_ENDED_HEAD + b"1")
    block = b"1" * (64 * 1024)
    for _ in range(1024):
        if stopped.is_set():
            return
        connection.sendall(block)


def dripping(interval, longest):
    """"1", then one more "1" every `interval` seconds for `longest`
    seconds."""
    def send(stopped, connection):
        connection.sendall(OPEN_ENDED_HEAD + b"1")
        until = time.monotonic() + longest
        while time.monotonic() < until and not stopped.wait(interval):
            connection.sendall(b"1")
    return send


class RawSite:
    """Answers the download page file with an empty body, the flag file as
    `flag` sends it, anything else (the game page) with 404; notes when the
    flag was asked for."""

    def __init__(self, flag):
        host, _, port = h.UPDATE_HOST.partition(":")
        self.flag = flag
        self.flag_asked = None
        self.stopped = threading.Event()
        self.listener = socket.create_server((host, int(port or 80)))
        threading.Thread(target=self._accept, daemon=True).start()

    def stop(self):
        self.stopped.set()
        self.listener.shutdown(socket.SHUT_RDWR)  # wakes the accepting thread; close alone would not
        self.listener.close()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        with connection:
            try:
                head = b""
                while b"\r\n\r\n" not in head:
                    more = connection.recv(4096)
                    if not more:
                        return
                    head += more
                path = head.split(b" ")[1]
                if path == h.FLAG_PATH.encode():
                    self.flag_asked = time.monotonic()
                    self.flag(self.stopped, connection)
                else:
                    connection.sendall(EMPTY_ANSWER if path == b"/yz/zxb.txt" else NOT_FOUND)
            except OSError:
                pass  # the program hung up


class BoundedFetchTest(unittest.TestCase):
    def setUp(self):
        self.program = h.Program(h.PROBE)
        self.addCleanup(self.program.cleanup)
        self.opened = os.path.join(self.program.scratch, "opened")
        self.program.stub("xdg-open", f'printf "%s" "$1" > "{self.opened}"\n')

    def notice_appears(self, timeout):
        def find():
            ids = h.xdotool("search", "--onlyvisible", "--pid", self.program.process.pid, check=False).split()
            found[:] = [w for w in ids if h.xdotool("getwindowname", w, check=False) == ""]
            return bool(found) or self.program.process.poll() is not None
        found = []
        h.wait_until(find, timeout)
        return bool(found)

    def run_against(self, flag):
        site = RawSite(flag)
        self.addCleanup(site.stop)
        self.program.start()
        self.assertTrue(self.notice_appears(WHOLE_FETCH + 60), "no notice appeared:\n" + self.program.stderr())
        self.assertEqual(self.program.wait(20), 0)
        ended = time.monotonic()
        self.assertNotIn("shown", [name for name, _ in self.program.milestones()], "the main window was shown")
        self.assertFalse(os.path.exists(self.opened), "something was handed to the desktop")
        return ended - site.flag_asked

    def test_an_endless_flag_ends_at_the_size_bound(self):
        took = self.run_against(endless)
        self.assertLess(took, WHOLE_FETCH, "the endless answer was not cut at its size")

    def test_a_dripping_flag_ends_at_the_time_bound(self):
        took = self.run_against(dripping(3.0, WHOLE_FETCH + 60))
        self.assertGreater(took, WHOLE_FETCH + NOTICE_TIMEOUT - 5)
        self.assertLess(took, WHOLE_FETCH + NOTICE_TIMEOUT + 30, "the fetch outlived its bound")


if __name__ == "__main__":
    unittest.main()
