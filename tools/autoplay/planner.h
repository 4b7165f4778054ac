// The autoplay bot's brain: copies of the game's world state, a forward simulation of game
// ticks on those copies, and a beam search over short key patterns that picks the keys for
// the next ticks. Works on the live globals of the game linked into the same program, so
// it must only run between frames (from the headless host's idle hook), never inside one.
#pragma once
#include <vector>

#include "tublo.h"
#include "world_snapshot.h"  // World, the copies the search works on

namespace autoplay {

// The game's weapons, entries 0 to kWeapons - 1 of its weapon table (which holds MAX_WEAPONS).
constexpr int kWeapons = 3;

// Keys held during one tick (bits of Keys::*), including the weapon key the bot chose:
// weapon w's key ('1' + w) is the bit Weapon1 << w.
namespace Keys {
constexpr unsigned Right = 1, Left = 2, Up = 4, Fire = 8;
constexpr unsigned Weapon1 = 16, Weapon2 = Weapon1 << 1, Weapon3 = Weapon1 << 2;
constexpr unsigned FirstFree = Weapon1 << kWeapons;  // the lowest bit the planner never sets
}  // namespace Keys

// The weapon key (Keys::Weapon1 << w, or 0) the bot holds now: the strongest owned weapon
// with rounds, when it is not the one selected. Rapid-fire first, then the heavy gun.
unsigned weapon_key();

// Sets the host's key states for one tick's key bits.
void press_keys(unsigned keys);

// One frame as the game runs it at one tick per frame, minus the drawing: the tick, the
// clamp of the player into the screen and the frame's second level-end check. Sound is
// silenced meanwhile. Call with the keys already pressed.
void simulate_frame();

// Chooses the keys for the next `ticks` ticks from the live state (which it leaves as it
// found it). Horizon and beam width trade time for foresight.
struct Plan {
    unsigned keys;  // movement and fire bits; the weapon key is added per tick
    int ticks;
};
Plan choose(int horizon_segments, int beam_width);

}  // namespace autoplay
