"""The start-up update check against servers that would never let a fetch
end: one that sends without end and one that drips a byte every few
seconds. Each answer is "1"s without a zero byte (a zero byte would decide
the flag on its arrival): bounded, the fetch fails as a server that never
answers does, and the program shows the notice and ends, opening nothing.
A fetch that waited for the end would show it too, only far later: the
time each answer takes is what tells."""
import time
import unittest

import raw_site
import win_harness as h

PAGE_REQUEST, FLAG_REQUEST = h.PAGE_PATH, h.FLAG_PATH
WHOLE_FETCH = 72.0  # the built-in bound of one fetch
NOTICE_TIMEOUT = 5.0
OPEN_ENDED_HEAD = b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n"


def endless(site, connection):
    """"1", then more "1"s until the site stops, 64 MiB at most."""
    connection.sendall(OPEN_ENDED_HEAD + b"1")
    block = b"1" * (64 * 1024)
    for _ in range(1024):
        if site.stopped.is_set():
            return
        try:
            connection.sendall(block)
        except OSError:
            return


def dripping(interval, longest):
    """"1", then one more "1" every `interval` seconds for `longest`
    seconds."""
    def send(site, connection):
        connection.sendall(OPEN_ENDED_HEAD + b"1")
        until = time.monotonic() + longest
        while time.monotonic() < until and not site.stopped.wait(interval):
            try:
                connection.sendall(b"1")
            except OSError:
                return
    return send


class BoundedFetchTest(h.WineTest):
    def raw_site(self, routes):
        site = raw_site.RawSite(h.UPDATE_HOST, routes).__enter__()
        self.addCleanup(site.__exit__)
        return site

    def expect_notice_and_end(self, program, watch):
        notice = program.dialog(timeout=WHOLE_FETCH + 90)
        self.assertIsNotNone(notice, "no notice appeared\n" + program.describe())
        self.assertEqual(notice["dialog"]["texts"], [h.NOTICE_TEXT])
        self.assertEqual(program.wait(60), 0)
        self.assertFalse(watch.stop(), "the main window was shown")
        self.assertIsNone(program.opened(), "something was handed to the desktop")

    def test_an_endless_flag_ends_at_the_size_bound(self):
        site = self.raw_site({PAGE_REQUEST: raw_site.answer(b""), FLAG_REQUEST: endless})
        program = self.program()
        watch = h.VisibleWatch()
        program.start()
        self.expect_notice_and_end(program, watch)
        flag_asked = site.requests[1][1]
        self.assertLess(program.ended_at - flag_asked, WHOLE_FETCH, "the endless answer was not cut at its size")

    def test_a_dripping_flag_ends_at_the_time_bound(self):
        site = self.raw_site({PAGE_REQUEST: raw_site.answer(b""), FLAG_REQUEST: dripping(3.0, WHOLE_FETCH + 60)})
        program = self.program()
        watch = h.VisibleWatch()
        program.start()
        self.expect_notice_and_end(program, watch)
        flag_asked = site.requests[1][1]
        self.assertGreater(program.ended_at - flag_asked, WHOLE_FETCH + NOTICE_TIMEOUT - 5)
        self.assertLess(program.ended_at - flag_asked, WHOLE_FETCH + NOTICE_TIMEOUT + 30, "the fetch outlived its bound")


if __name__ == "__main__":
    unittest.main()
