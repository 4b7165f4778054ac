// tublo-level render: a whole level as one picture, 32 pixels a cell and 15 cells high,
// drawn as the game draws its scene (tiles, the player at the start, monsters, then pickups
// on top) from the game's own sheets, with the level loaded by the game's own loader.
#pragma once
#include <string>

#include "sheets.h"

namespace level_tool {

// Level `number` of `file` (as the game finds it). False, with the reason in `why`, when the
// game cannot load it or its width is no column at all.
bool render_level(const std::string& file, int number, Picture* out, std::string* why);

}  // namespace level_tool
