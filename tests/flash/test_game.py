"""Our demo game, played in the real program as a player meets it: it moves
by itself, answers the arrow keys and the mouse, keeps its best score in the
player's data folder, makes its sound without a sound device, and a broken
movie shows the player's own error while the program goes on."""
import os
import shutil
import time

import harness as h
import pages
import screen
from game import BEST, GAMES, SCORE, View, site_routes, wait_for_view
from test_flash import FlashTestCase, PLAYER_TIMEOUT

GAME_TIMEOUT = 90.0  # a first start under software rendering compiles its shaders


class GameTestCase(FlashTestCase):
    def start_game(self, program=None):
        """Starts the program on the demo site and waits for the game's first
        readable score board."""
        if not hasattr(self, "site"):
            self.site = self.serve(site_routes())
        self.program = program or h.Program(h.PROBE, with_ruffle=True)
        self.addCleanup(self.program.cleanup)
        self.program.start()
        self.window = h.find_window(process=self.program.process)
        self.assertIsNotNone(self.window, "the main window never appeared:\n" + self.program.stderr())
        view = wait_for_view(GAME_TIMEOUT, lambda v: None not in v.board())
        self.assertIsNotNone(view, "the game never showed its score board:\n" + self.program.stderr())
        return view

    def close_program(self):
        """Closes the window with its close button; the program ends well,
        and so do the web engine's helpers, which may still be writing the
        player's storage for a moment after the program has gone."""
        x, y, width, _ = h.window_geometry(self.window)
        h.xdotool("mousemove", x + width - 16, y + 15, "click", 1)
        self.assertEqual(self.program.wait(20), 0, self.program.stderr())
        deadline = time.monotonic() + 20
        while self.program.processes() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.program.processes(), [], "the web engine's helpers outlive the program")


class GamePlayTest(GameTestCase):
    def test_plays_at_once_with_every_layer_drawn(self):
        first = self.start_game()
        score, best, games = first.board()
        self.assertEqual(games, 1, "a first start is the first game")
        self.assertEqual(best, score, "nothing was kept yet, so the best score is this game's")
        # The playfield comes from a bitmap the game draws its scene into.
        walls, bricks = first.playfield_colours()
        self.assertGreater(walls, 300, "no walls on the playfield")
        self.assertGreater(bricks, 40, "no bricks on the playfield")
        self.assertIsNotNone(first.paddle_centre(), "no paddle on the playfield")
        # The sky behind it comes from the GPU: dark above, lighter below.
        top, bottom = first.sky()
        self.assertGreater(bottom[2] - top[2], 40, f"no sky gradient (top {top}, bottom {bottom})")
        # It moves with nobody touching it.
        time.sleep(1.0)
        second = View.find()
        self.assertIsNotNone(second, "the game left the screen")
        self.assertEqual((second.x, second.y), (first.x, first.y))
        self.assertNotEqual(first.region(), second.region(), "the game stands still")

    def test_arrow_keys_and_mouse_move_the_paddle_after_one_click(self):
        view = self.start_game()
        h.xdotool("mousemove", *view.on_screen(320, 18), "click", 1)  # on the score board
        self.assertTrue(h.wait_until(lambda: abs((View.find().paddle_centre() or 0) - 320) <= 4, 10),
                        "the paddle did not follow the mouse to the click")

        def hold(key, sign):
            """Holds the key until the paddle has gone 30 px its way (a slow
            machine draws fewer frames a second, so no fixed time), at most
            10 s; the distance it went."""
            before = View.find().paddle_centre()
            h.xdotool("keydown", key)
            try:
                h.wait_until(lambda: sign * ((View.find().paddle_centre() or before) - before) > 30, 10)
            finally:
                h.xdotool("keyup", key)
            return (View.find().paddle_centre() or before) - before

        self.assertGreater(hold("Right", 1), 30, "the right arrow did not move the paddle right")
        self.assertLess(hold("Left", -1), -30, "the left arrow did not move the paddle left")
        for target in (120, 500):
            h.xdotool("mousemove", *view.on_screen(target, 200))
            self.assertTrue(h.wait_until(lambda: abs((View.find().paddle_centre() or 0) - target) <= 4, 10),
                            f"the paddle did not follow the mouse to {target}")

    def test_hit_sound_plays_out_without_a_sound_device(self):
        # No sound server and an empty sound library setup: no device at all.
        program = h.Program(h.PROBE, with_ruffle=True)
        nothing = os.path.join(program.root, "no-sound.conf")
        open(nothing, "w").close()
        program.env.update(PULSE_SERVER="unix:/nonexistent", ALSA_CONFIG_PATH=nothing)
        self.start_game(program)
        # The note on the board lights at a hit and goes out once its sound has
        # been played to the end; a player whose sound never ran keeps it lit.
        seen = []

        def lit_then_out():
            view = View.find()
            if view is not None:
                seen.append(view.note_lit())
            return True in seen and seen[-1] is False and seen.index(True) < len(seen) - 1

        self.assertTrue(h.wait_until(lit_then_out, 60, step=0.1),
                        f"no hit sound played out (note lit in {seen.count(True)} of {len(seen)} looks)")
        before = View.find().region()
        time.sleep(1.0)
        self.assertNotEqual(View.find().region(), before, "the game stopped after its sound")
        self.close_program()


class SavedScoreTest(GameTestCase):
    def test_best_score_and_games_kept_in_the_data_folder(self):
        first = h.Program(h.PROBE, with_ruffle=True)
        self.start_game(first)
        # The ball scores by itself: wait for a best of two or more.
        view = wait_for_view(120, lambda v: (v.number(BEST) or 0) >= 2)
        self.assertIsNotNone(view, "the game never scored twice")
        best, games = view.number(BEST), view.number(GAMES)
        self.close_program()
        data = os.path.join(first.env["XDG_DATA_HOME"], "qingzhuan")
        self.assertTrue(os.path.isdir(data), "the program keeps nothing in its data folder")

        # A new start shows what the last one reached before its ball scores.
        again = h.Program(h.PROBE, workdir=first.dir, home=first.home, with_ruffle=True)
        score, kept_best, kept_games = self.start_game(again).board()
        self.assertGreaterEqual(kept_best, best)
        self.assertGreater(kept_best, score, "the best score shown is only this game's")
        self.assertGreater(kept_games, games)
        self.close_program()

        # Without the data folder the game starts from nothing, and plays.
        shutil.rmtree(data)
        fresh = h.Program(h.PROBE, workdir=first.dir, home=first.home, with_ruffle=True)
        score, best, games = self.start_game(fresh).board()
        self.assertEqual(games, 1)
        self.assertEqual(best, score)
        self.assertNotIn("CRITICAL", fresh.stderr())
        self.close_program()


class BrokenMovieTest(FlashTestCase):
    """A page whose movie cannot be played shows the player's error in the
    movie's box, and the program goes on and closes normally."""

    CASES = {
        "missing": None,  # answered 404
        "not_a_movie": h.Response(b"<html><body>moved</body></html>",
                                  headers={"Content-Type": "application/x-shockwave-flash"}),
    }

    def check(self, case):
        routes = pages.routes("embed", movie_address="/flash/broken.swf")
        if self.CASES[case] is not None:
            routes["/flash/broken.swf"] = self.CASES[case]
        self.serve(routes)
        window = self.start()
        left, top = self.client_origin(window)
        width, height = pages.STAGE

        def error_shown():
            shot = h.Screenshot()
            upper, lower = shot.pixel(left + 5, top + 5), shot.pixel(left + 5, top + height - 5)
            return (upper[0] > 200 and upper[1] < 110 and upper[2] < 110
                    and lower[0] > 200 and 120 < lower[1] < 200 and lower[2] < 110)

        self.assertTrue(h.wait_until(error_shown, PLAYER_TIMEOUT, step=0.25),
                        "the player's error never showed in the movie's box:\n" + self.program.stderr())
        count, _ = screen.find_colour(h.Screenshot(), pages.PAGE_COLOUR)
        self.assertGreater(count, 100000, "the rest of the page is gone")
        time.sleep(2.0)
        self.assertIsNone(self.program.process.poll(), "the program ended:\n" + self.program.stderr())
        x, y, width, _ = h.window_geometry(window)
        h.xdotool("mousemove", x + width - 16, y + 15, "click", 1)
        self.assertEqual(self.program.wait(20), 0, self.program.stderr())


for _case in BrokenMovieTest.CASES:
    setattr(BrokenMovieTest, f"test_{_case}", lambda self, case=_case: self.check(case))


if __name__ == "__main__":
    import unittest
    unittest.main()
