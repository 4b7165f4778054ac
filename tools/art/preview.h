// Pictures for people to look at while drawing: a contact sheet of every sheet at 3x
// with its cell grid, and a sample level screen composed the way the game draws a frame.
// Called by main.cpp for "tublo-art sheet" and "tublo-art screen"; nothing here is
// committed or read by the game.
#pragma once
#include <string>

#include "bmp.h"
#include "image.h"

namespace art {

struct Sheets {
    Image tiles, player, monster, pickups, status, font, icon32, icon16;
};

// A 640x480 scene: ground with a gap, a raised platform, palm tree, cloud, bushes, the
// player, two monsters, bullets, pickups, the status bar and a line of text, mapped pixel
// by pixel to the nearest entry of the display palette as the 8-bit display would.
Image sample_screen(const Sheets& s, const ColourTable& display_palette);

// Every sheet at 3x on a grey board with its cell grid, then the sample screen.
Image contact_sheet(const Sheets& s, const ColourTable& display_palette);

// Writes img as an 8-bit RGB PNG, or RGBA with black fully transparent (as the sprites'
// and the icon's transparent colour); throws on failure.
void write_png(const std::string& path, const Image& img, bool black_transparent = false);

}  // namespace art
