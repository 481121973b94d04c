"""The start-up update check of the Windows program under Wine, seen from
outside: the two requests as the server receives them, the window or the
notice, the download page handed to the desktop, the end, and servers that
are down, redirect, never answer, stall or trickle."""
import os
import time
import unittest

import raw_site
import win_harness as h

PAGE_REQUEST, FLAG_REQUEST = h.PAGE_PATH, h.FLAG_PATH
NOTICE_TIMEOUT, PAUSE = 5.0, 0.5
# How late the end may come after its time, as the Linux program is held to.
END_SLACK = 3.0
RECEIVE_TIMEOUT = 18.0  # each phase of a request: connect, send, receive
BARE_SCREEN = (0, 0, 0)  # Xvfb's root window


def case(flag, page, opened=None, window=False, locale="zh_CN.UTF-8"):
    return {"flag": flag, "page": page, "opened": opened, "window": window, "locale": locale}


class UpdateCheck(h.WineTest):
    """Runs the program against a site until its end and checks what a
    player would have seen."""

    def expect_window(self, program, site):
        window = program.main_window()
        self.assertIsNotNone(window, "the main window never appeared\n" + program.describe())
        self.assertEqual(site.paths()[:2], [PAGE_REQUEST, FLAG_REQUEST])
        self.assertEqual(program.read("--class", "#32770"), [], "a notice is shown with the window")
        h.xdotool("key", "alt+F4")
        self.assertEqual(program.wait(15), 0)
        self.assertTrue(program.browser_done())
        self.assertIsNone(program.opened(), "something was handed to the desktop")
        # With the stand-in engine nothing else asks the site for anything.
        self.assertEqual(site.paths(), [PAGE_REQUEST, FLAG_REQUEST])

    def expect_notice(self, program, locale):
        """The notice as a player reads it: no caption, the message, one OK
        button; never the main window. Also the moment it was seen, no
        earlier than it appeared."""
        notice = program.dialog(timeout=120)
        seen = time.monotonic()
        self.assertIsNotNone(notice, "no notice appeared\n" + program.describe())
        self.assertEqual(notice["dialog"], {"caption": "", "texts": [h.NOTICE_TEXT], "buttons": [h.OK_BUTTON[locale]]})
        self.assertEqual(program.read("--title", h.TITLE), [], "the main window is visible behind the notice")
        return notice, seen

    def expect_end(self, program, watch, opened):
        self.assertEqual(program.wait(60), 0)
        self.assertFalse(watch.stop(), "the main window was shown")
        self.assertTrue(program.browser_done(), "the browser never finished")
        if opened is None:
            self.assertIsNone(program.opened(), "something was handed to the desktop")
        else:
            self.assertEqual(program.opened(), opened)
            self.assertEqual(program.opened_count(), 1)


@h.cases([
    ("flag_one_shows_the_window", case(b"1", b"", window=True)),
    ("flag_one_then_a_zero_byte_counts_as_one", case(b"1\x00trailing", b"http://elsewhere.example/", window=True)),
    ("flag_zero_opens_the_page", case(b"0", b"http://downloads.example/qz?v=2",
                                      opened=b"http://downloads.example/qz?v=2")),
    ("flag_zero_under_a_western_code_page", case(b"0", b"http://downloads.example/", opened=b"http://downloads.example/",
                                                 locale="en_US.UTF-8")),
    # The address goes to the shell as fetched, line break included; Wine's
    # browser hands it on in canonical form: scheme in lower case, the line
    # break escaped.
    ("flag_with_a_line_break_opens_a_capital_https_page_as_fetched",
     case(b"1\r\n", b"HTTPS://downloads.example/qz\r\n", opened=b"https://downloads.example/qz%0D%0A")),
    ("empty_flag_and_a_file_address_open_nothing", case(b"", b"file:///etc/passwd")),
    ("flag_after_a_space_and_a_program_path_open_nothing", case(b" 1", b"/usr/bin/xterm")),
    ("flag_after_a_byte_order_mark", case(b"\xef\xbb\xbf1", b"")),
    ("full_width_one_under_a_western_code_page", case("１".encode("gbk"), b"", locale="en_US.UTF-8")),
])
class TableTest(UpdateCheck):
    def check(self, case):
        site = self.site(h.update_routes(case["flag"], case["page"]))
        program = self.program(locale=case["locale"])
        if case["window"]:
            program.start()
            self.expect_window(program, site)
            return
        watch = h.VisibleWatch()
        program.start()
        _, seen = self.expect_notice(program, case["locale"])
        self.expect_end(program, watch, case["opened"])
        self.assertEqual(site.paths(), [PAGE_REQUEST, FLAG_REQUEST])
        flag_asked = [at for path, _, at in site.requests if path == FLAG_REQUEST][0]
        # Left alone, the notice closes itself 5 s after it appeared; the
        # pause follows. It appeared after the flag was asked for and before
        # the test saw it.
        self.assertGreater(program.ended_at - flag_asked, NOTICE_TIMEOUT + PAUSE - 0.1, "the notice ended early")
        self.assertLess(program.ended_at - seen, NOTICE_TIMEOUT + PAUSE + END_SLACK, "the notice stayed too long")


class NoticeTest(UpdateCheck):
    def test_pressing_ok_ends_half_a_second_later(self):
        # A page that is not a web address: nothing is handed to the shell,
        # whose call could itself take longer than the pause.
        self.site(h.update_routes(b"0", b"file:///etc/passwd"))
        program = self.program()
        watch = h.VisibleWatch()
        program.start()
        notice, _ = self.expect_notice(program, program.locale)
        ok = next(c for c in notice["children"] if c["kind"].endswith("push button") and c["visible"])
        # Wine may report the box before the display shows it; a click on the
        # bare screen would be lost.
        x, y = notice["client"][:2]
        left, top, width, height = ok["rect"]
        shown = lambda: sum(p != BARE_SCREEN for p in h.linux.Screenshot().region(x + left, y + top, width, height)) \
            > width * height // 2
        self.assertTrue(h.wait_until(shown, NOTICE_TIMEOUT, 0.1), "the notice never reached the screen")
        pressed = time.monotonic()
        h.click(*h.screen_point(notice, ok))
        # The press closes the box at once, not its own time later (the
        # reader's start takes about a second).
        self.assertEqual(program.read("--class", "#32770"), [], "the press did not close the notice")
        self.expect_end(program, watch, None)
        self.assertGreaterEqual(program.ended_at - pressed, PAUSE, "no pause after the press")
        # The end includes Wine's own ending of the process, which takes a
        # second or two on a busy machine.
        self.assertLess(program.ended_at - pressed, PAUSE + END_SLACK)

    def test_server_down_shows_the_notice_and_opens_nothing(self):
        program = self.program()  # nothing listens on the update port
        watch = h.VisibleWatch()
        program.start()
        self.expect_notice(program, program.locale)
        self.expect_end(program, watch, None)

    def test_redirects_are_followed_for_both_files(self):
        moved = {"Location": f"http://{h.UPDATE_HOST}/yz/moved-page.txt"}
        routes = {PAGE_REQUEST: h.Response(b"", 302, moved),
                  FLAG_REQUEST: h.Response(b"", 301, {"Location": "/yz/moved-flag.txt"}),
                  "/yz/moved-page.txt": h.Response(b"http://moved.example/"),
                  "/yz/moved-flag.txt": h.Response(b"0")}
        site = self.site(routes)
        program = self.program()
        watch = h.VisibleWatch()
        program.start()
        self.expect_notice(program, program.locale)
        self.expect_end(program, watch, b"http://moved.example/")
        self.assertEqual(site.paths(), [PAGE_REQUEST, "/yz/moved-page.txt", FLAG_REQUEST, "/yz/moved-flag.txt"])


class SlowServerTest(UpdateCheck):
    """Servers that hold the program up: each request ends within its
    time-outs, so the program always comes to its end."""

    def raw_site(self, routes):
        site = raw_site.RawSite(h.UPDATE_HOST, routes).__enter__()
        self.addCleanup(site.__exit__)
        return site

    def test_a_server_that_never_answers_costs_one_receive_time_out_per_request(self):
        site = self.raw_site({PAGE_REQUEST: raw_site.never_answer, FLAG_REQUEST: raw_site.never_answer})
        program = self.program()
        watch = h.VisibleWatch()
        program.start()
        self.expect_notice(program, program.locale)
        self.expect_end(program, watch, None)
        self.assertEqual(site.paths(), [PAGE_REQUEST, FLAG_REQUEST])
        (_, page_asked), (_, flag_asked) = site.requests
        self.assertGreater(flag_asked - page_asked, RECEIVE_TIMEOUT - 1, "the first request gave up early")
        self.assertLess(flag_asked - page_asked, RECEIVE_TIMEOUT + 15, "the first request outlived its time-out")
        self.assertGreater(program.ended_at - flag_asked, RECEIVE_TIMEOUT + NOTICE_TIMEOUT - 1)
        self.assertLess(program.ended_at - flag_asked, RECEIVE_TIMEOUT + NOTICE_TIMEOUT + PAUSE + 20)

    def test_a_body_that_stalls_keeps_what_arrived(self):
        # "1" of a promised two bytes, then silence: the read that waits for
        # the rest times out, and the "1" that came counts.
        site = self.raw_site({PAGE_REQUEST: raw_site.answer(b""), FLAG_REQUEST: raw_site.stall_after(b"1", 2)})
        program = self.program()
        program.start()
        self.assertIsNotNone(program.main_window(timeout=RECEIVE_TIMEOUT + 60), program.describe())
        shown = time.monotonic()
        flag_asked = site.requests[1][1]
        self.assertGreater(shown - flag_asked, RECEIVE_TIMEOUT - 1, "the stalled read did not wait for its time-out")
        h.xdotool("key", "alt+F4")
        self.assertEqual(program.wait(15), 0)

    def test_a_body_that_trickles_arrives_whole(self):
        page = b"http://trickle.example/a"
        interval = 0.25
        site = self.raw_site({PAGE_REQUEST: raw_site.trickle(page, interval), FLAG_REQUEST: raw_site.answer(b"0")})
        program = self.program()
        watch = h.VisibleWatch()
        program.start()
        self.expect_notice(program, program.locale)
        self.expect_end(program, watch, page)
        page_asked = site.requests[0][1]
        self.assertLess(program.ended_at - page_asked, len(page) * interval + NOTICE_TIMEOUT + PAUSE + 20)


USER_AGENT = b"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"
ACCEPT = (b"image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
          b"application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*")


def expected_request(path):
    """The request as the server receives it: the program's header block in
    its order (Accept, Referer, Accept-Language) after what WinINet puts
    first itself: the host and the user agent."""
    host = h.UPDATE_HOST.encode()
    return (b"GET " + path.encode() + b" HTTP/1.1\r\n" +
            b"Host: " + host + b"\r\n" +
            b"User-Agent: " + USER_AGENT + b"\r\n" +
            b"Accept: " + ACCEPT + b"\r\n" +
            b"Referer: http://" + host + path.encode() + b"\r\n" +
            b"Accept-Language: zh-cn\r\n" +
            b"\r\n")


class RequestTest(UpdateCheck):
    def test_each_request_arrives_exactly_as_designed(self):
        site = raw_site.RawSite(h.UPDATE_HOST, {PAGE_REQUEST: raw_site.answer(b""),
                                                FLAG_REQUEST: raw_site.answer(b"1")}).__enter__()
        self.addCleanup(site.__exit__)
        program = self.program()
        program.start()
        self.assertIsNotNone(program.main_window(), program.describe())
        self.assertEqual([head for head, _ in site.requests],
                         [expected_request(PAGE_REQUEST), expected_request(FLAG_REQUEST)])
        h.xdotool("key", "alt+F4")
        self.assertEqual(program.wait(15), 0)


class RetiringOneReleaseTest(UpdateCheck):
    """Two releases built with flag paths of their own, on one update site:
    the maker retires the older by changing only its file."""

    NEXT_PROGRAM = os.environ.get("QZ_WIN_PROGRAM_NEXT_RELEASE", "")
    NEXT_FLAG = os.environ.get("QZ_NEXT_RELEASE_FLAG_PATH", "/yz/2.0.0.txt")

    def setUp(self):
        # The build always makes the second release: its absence is a fault.
        self.assertTrue(self.NEXT_PROGRAM, "no program built with another flag path (QZ_WIN_PROGRAM_NEXT_RELEASE)")
        routes = h.update_routes(b"0", b"http://downloads.example/")
        routes[self.NEXT_FLAG] = h.Response(b"1")
        self.served = self.site(routes)

    def test_the_next_release_asks_its_own_path_and_keeps_running(self):
        program = self.program(program=self.NEXT_PROGRAM)
        program.start()
        self.assertIsNotNone(program.main_window(), "the next release ended\n" + program.describe())
        self.assertEqual(self.served.paths(), [PAGE_REQUEST, self.NEXT_FLAG])
        h.xdotool("key", "alt+F4")
        self.assertEqual(program.wait(15), 0)

    def test_the_retired_release_ends_on_the_same_site(self):
        program = self.program()
        watch = h.VisibleWatch()
        program.start()
        self.expect_notice(program, program.locale)
        self.expect_end(program, watch, b"http://downloads.example/")
        self.assertEqual(self.served.paths(), [PAGE_REQUEST, FLAG_REQUEST])


if __name__ == "__main__":
    unittest.main()
