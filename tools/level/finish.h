// Whether a level can be finished, found by playing it with the game's own code (GameTick
// and the frame's level-end check, as the autoplay bot runs them): first every place the
// player can walk and jump to with the monsters gone, which shows at once a level with no
// way to its right end; then the autoplay planner (tools/autoplay) playing it for real, with
// a narrow search first and wider ones when it gets stuck. Works on the game's
// globals and the layer's made-up levels.dat, so one level at a time on the game's thread.
#pragma once
#include <string>

namespace level_tool {

struct Finish {
    bool way = false;         // some walking and jumping reaches the right end
    bool finished = false;    // the planner reached it past the monsters
    int furthest_column = 0;  // the column the player got to, when not finished
};

// Plays level 0 of `file` (a level file holding the level alone as its level 0) from a fresh
// start, as SPACE starts a game: PlayerInit and GameInit.
Finish try_to_finish(const std::string& file);

}  // namespace level_tool
