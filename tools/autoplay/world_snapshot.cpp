// The world copy (world_snapshot.h): field by field from and into the game's globals.
#include "world_snapshot.h"

#include <algorithm>
#include <iterator>

namespace autoplay {

// Copies the game's globals into a World and, in restore, back again, so a caller can run ticks on
// the live globals and then rewind them. A field handled in one method must be handled in the
// other, or a rewind misses it. The level grid stays outside: try_to_finish saves dungeon1 itself.
void World::capture() {
    this->player = ::player;
    // Unqualified, the destination is the member array; `::` picks the global.
    std::copy(std::begin(::monsters), std::end(::monsters), monsters);
    std::copy(std::begin(::bullets), std::end(::bullets), bullets);
    std::copy(std::begin(::pickups), std::end(::pickups), pickups);
    std::copy(std::begin(::weapons), std::end(::weapons), weapons);
    tilex = ::tilex;
    tiley = ::tiley;
    xoff = ::xoff;
    yoff = ::yoff;
    level_length = ::LevelLength;
    can_scroll_left = ::can_scroll_left;
    can_scroll_right = ::can_scroll_right;
    timer = ::Timer;
}

void World::restore() const {
    ::player = this->player;
    std::copy(std::begin(monsters), std::end(monsters), ::monsters);
    std::copy(std::begin(bullets), std::end(bullets), ::bullets);
    std::copy(std::begin(pickups), std::end(pickups), ::pickups);
    std::copy(std::begin(weapons), std::end(weapons), ::weapons);
    ::tilex = tilex;
    ::tiley = tiley;
    ::xoff = xoff;
    ::yoff = yoff;
    ::LevelLength = level_length;
    ::can_scroll_left = can_scroll_left;
    ::can_scroll_right = can_scroll_right;
    ::Timer = timer;
}

}  // namespace autoplay
