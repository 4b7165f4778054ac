// A copy of everything a game tick reads or writes, except the level grid: taken from the
// game's globals and put back into them. Owned by the autoplay planner (which searches
// over such copies); the frame benchmark puts the same copy back before every frame.
// Touches the live globals, so only between frames, never inside one.
#pragma once
#include "TIMER.h"
#include "tublo.h"

namespace autoplay {

struct World {
    player_info player;
    monster_info monsters[MAX_MONSTERS];
    bullet_info bullets[MAX_BULLETS];
    pickup_info pickups[MAX_PICKUPS];
    weapon_info weapons[MAX_WEAPONS];
    int tilex, tiley, xoff, yoff, level_length;
    bool can_scroll_left, can_scroll_right;
    timer_info timer;

    void capture();        // from the game's globals
    void restore() const;  // into the game's globals
};

}  // namespace autoplay
