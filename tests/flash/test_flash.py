"""Flash content in the game page, seen on screen: the bundled player draws
the movie where the movie puts its rectangle, however the page embeds it,
and a program without the player shows its pages as before."""
import time
import unittest

import harness as h
import pages
import screen

PLAYER_TIMEOUT = 40.0


class Portal:
    """The update host and the game portal, one server when they share a host."""

    def __init__(self, routes):
        self.sites = [h.Site(h.UPDATE_HOST, routes)]
        if h.PORTAL_HOST != h.UPDATE_HOST:
            self.sites.append(h.Site(h.PORTAL_HOST, routes))
        for site in self.sites:
            site.__enter__()

    @property
    def portal(self):
        return self.sites[-1]

    def close(self):
        for site in self.sites:
            site.__exit__()


class FlashTestCase(unittest.TestCase):
    with_ruffle = True

    def serve(self, routes):
        portal = Portal(routes)
        self.addCleanup(portal.close)
        return portal.portal

    def start(self):
        program = h.Program(h.PROBE, with_ruffle=self.with_ruffle)
        self.addCleanup(program.cleanup)
        program.start()
        window = h.find_window(process=program.process)
        self.assertIsNotNone(window, "the main window never appeared:\n" + program.stderr())
        self.program = program
        return window

    def client_origin(self, window):
        """Top-left corner of the page on screen: left of the window's frame
        plus one, and the first row under the title bar in the page's colour
        (the movies sit in the page's top-left corner, 400 pixels wide)."""
        x, y, _, _ = h.window_geometry(window)
        found = []

        def page_row():
            shot = h.Screenshot()
            found[:] = [row for row in range(y + 10, y + 80) if shot.pixel(x + 500, row) == pages.PAGE_COLOUR][:1]
            return bool(found)

        self.assertTrue(h.wait_until(page_row, 20), "the page never showed:\n" + self.program.stderr())
        return x + 1, found[0]

    def wait_for_movie(self):
        """The screenshot, and the boxes of the stage and of the rectangle,
        once the whole rectangle is on screen."""
        left, top, width, height = pages.RECTANGLE
        result = {}

        def drawn():
            shot = h.Screenshot()
            count, box = screen.find_colour(shot, pages.FILL)
            result.update(shot=shot, count=count, box=box)
            return count >= width * height

        h.wait_until(drawn, PLAYER_TIMEOUT, step=0.25)
        self.assertGreaterEqual(result["count"], width * height,
                                f"the movie's rectangle never showed whole ({result['count']} pixels):\n"
                                + self.program.stderr())
        _, stage = screen.find_colour(result["shot"], pages.BACKGROUND)
        return result["shot"], stage, result["box"]

    def assert_movie_at(self, origin, tolerance=2):
        """The stage fills a 400 x 300 box at `origin` and the rectangle sits
        where the movie places it on the stage."""
        _, stage, box = self.wait_for_movie()
        left, top, width, height = pages.RECTANGLE
        stage_width, stage_height = pages.STAGE
        expected_stage = (origin[0], origin[1], origin[0] + stage_width, origin[1] + stage_height)
        expected_box = (origin[0] + left, origin[1] + top, origin[0] + left + width, origin[1] + top + height)
        for got, want in zip(stage, expected_stage):
            self.assertLessEqual(abs(got - want), tolerance, f"stage at {stage}, expected {expected_stage}")
        for got, want in zip(box, expected_box):
            self.assertLessEqual(abs(got - want), tolerance, f"rectangle at {box}, expected {expected_box}")

    def wait_for_report(self, site):
        self.assertTrue(h.wait_until(lambda: pages.reports(site), 20), "the page never reported")
        return pages.reports(site)[0]


class EmbeddedMovieTest(FlashTestCase):
    """Every way an old page embeds a movie ends with the movie on screen,
    unscaled, at the embedding box. One test per page of the table; a plain
    <embed> is what the demo game's page uses (test_game)."""

    PAGES = ["object_data", "object_classid", "plugin_check", "iframe"]

    def check_page(self, page):
        self.serve(pages.routes(page))
        window = self.start()
        self.assert_movie_at(self.client_origin(window))


for _page in EmbeddedMovieTest.PAGES:
    setattr(EmbeddedMovieTest, f"test_{_page}", lambda self, page=_page: self.check_page(page))


class StrictPolicyTest(FlashTestCase):
    def test_movie_drawn_under_a_policy_allowing_only_the_pages_origin(self):
        site = self.serve(pages.routes("embed", policy=pages.STRICT_POLICY))
        window = self.start()
        self.assert_movie_at(self.client_origin(window))
        self.assertNotIn("/somewhere/else/", " ".join(site.paths()))

    def test_movie_in_a_frame_drawn_under_the_policy(self):
        self.serve(pages.routes("iframe", policy=pages.STRICT_POLICY))
        window = self.start()
        self.assert_movie_at(self.client_origin(window))


class CrossOriginMovieTest(FlashTestCase):
    def test_movie_from_another_origin_without_cors_headers(self):
        host, _, port = h.PORTAL_HOST.partition(":")
        other = f"127.0.0.2:{int(port or 80) + 1}"
        movie_site = h.Site(other, {"/games/movie.swf": h.Response(pages.MOVIE, headers={"Content-Type": pages.FLASH_TYPE})})
        movie_site.__enter__()
        self.addCleanup(movie_site.__exit__)
        self.serve(pages.routes("embed", movie_address=f"http://{other}/games/movie.swf?v=3"))
        window = self.start()
        self.assert_movie_at(self.client_origin(window))
        self.assertIn("/games/movie.swf?v=3", movie_site.paths())


class PageConfigTest(FlashTestCase):
    def test_page_settings_kept_and_the_bundle_address_wins(self):
        site = self.serve(pages.routes("page_config"))
        window = self.start()
        self.assert_movie_at(self.client_origin(window))
        config = self.wait_for_report(site)["config"]
        self.assertEqual(config["publicPath"], "qz-ruffle://ruffle/")
        self.assertEqual(config["letterbox"], "on")
        self.assertEqual(config["contextMenu"], "off")
        self.assertEqual(config["quality"], "low")
        self.assertEqual(config["autoplay"], "on")
        self.assertEqual(config["unmuteOverlay"], "hidden")
        self.assertFalse(any(path.startswith(("/somewhere/", "/elsewhere/")) for path in site.paths()))


class PageWithoutFlashTest(FlashTestCase):
    def test_plugin_shown_but_player_not_loaded(self):
        site = self.serve(pages.routes("plain"))
        self.start()
        seen = self.wait_for_report(site)
        self.assertRegex(seen["plugin"] or "", r"^Shockwave Flash \d+")
        self.assertFalse(seen["playerLoaded"])
        self.assertEqual(seen["elements"], 2)


class WithoutPlayerTest(FlashTestCase):
    """A program copied without the player's folder shows pages as before."""

    with_ruffle = False

    def test_plain_page_loads_untouched(self):
        site = self.serve(pages.routes("plain"))
        window = self.start()
        self.client_origin(window)
        seen = self.wait_for_report(site)
        self.assertIsNone(seen["plugin"])
        self.assertIsNone(seen["config"])
        self.assert_quiet()

    def test_flash_page_shows_no_movie_and_nothing_fails(self):
        self.serve(pages.routes("embed"))
        window = self.start()
        self.client_origin(window)
        time.sleep(3)
        count, _ = screen.find_colour(h.Screenshot(), pages.FILL)
        self.assertEqual(count, 0)
        self.assertIsNone(self.program.process.poll())
        self.assert_quiet()

    def assert_quiet(self):
        self.assertIsNone(self.program.process.poll(), "the program ended:\n" + self.program.stderr())
        for marker in ("CRITICAL", "ERROR", "qz-ruffle"):
            self.assertNotIn(marker, self.program.stderr())


if __name__ == "__main__":
    unittest.main()
