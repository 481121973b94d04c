#pragma once
// A picture judged by its pixels, as the tests judge their screenshots: how
// many pixels are exactly one colour, and whether the demo game's board is
// on it.
#include <string>

namespace check {

// The demo game's board colour (site/flash/bricks/Bricks.hx), and how many
// of its pixels make a drawn frame: as the page-side tests judge theirs.
inline constexpr unsigned char kBoardColour[] = {0x1e, 0x3d, 0x4f};
inline constexpr long kBoardPixels = 1000;

// Pixels of `png` that are exactly (red, green, blue); -1 if the bytes are
// no picture the system can read.
long CountColour(const std::string& png, unsigned char red, unsigned char green, unsigned char blue);

// Pixels of `png` in the board's colour; -1 as above.
long BoardPixels(const std::string& png);

// Whether a picture with `board_pixels` of the board's colour shows the game.
inline bool ShowsBoard(long board_pixels) { return board_pixels > kBoardPixels; }

}  // namespace check
