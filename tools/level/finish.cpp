// Playing a level to its end (see finish.h): a search over the places walking and jumping
// reach, with the monsters gone, then the autoplay planner with the monsters there. Both run
// the game's ticks on its live globals and put them back as they found them.
#include "finish.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_set>

#include "CONFIG.h"
#include "files/views.h"
#include "headless.h"
#include "planner.h"
#include "tublo.h"

namespace level_tool {
namespace {

using autoplay::Keys::Left;
using autoplay::Keys::Right;
using autoplay::Keys::Up;

int world_x() { return tilex * TILE_SIZE + player.x + xoff; }

// The tick ended the level: DetectMisc counted the level up and GameInit loaded level 1.
bool level_ended() { return player.currentlevel != 0; }

// A new game at level 0 of the file, as SPACE starts one (Critical): the world as at program
// start, with no sound or music. An empty level 1 goes before it, so that finishing level 0
// loads a next level (not the closing message, which draws: there is no display here) in a
// few bytes, as the planner's look-ahead finishes the level many times over.
void start_game(const std::string& file) {
    const std::string served = "!1\n" + std::string(45, '\n') + file;
    tublo::files::set_view("levels.dat", [served] { return std::optional<std::string>(served); });
    static const autoplay::World nothing{};  // every table empty, the view at the start
    nothing.restore();
    std::memset(dungeon1, 0, sizeof dungeon1);
    std::memset(&config, 0, sizeof config);
    DS_InitOK = false;
    NumLevels = GetNumberofLevels();  // 1, as DO_Init counts them
    headless::release_all_keys();
    GameInit();
    PlayerInit();
}

// ---- Where walking and jumping reach -------------------------------------------------------------

// What a tick of movement reads and changes, with no monster, bullet or pickup about.
struct Spot {
    int x, y, jumpstate, tilex, xoff;
    bool jumping, scroll_left, scroll_right;
};

Spot here() {
    return Spot{player.x, player.y,       player.jumpstate, tilex,
                xoff,     player.jumping, can_scroll_left,  can_scroll_right};
}

void put(const Spot& s, const player_info& start) {
    player = start;
    player.x = s.x;
    player.y = s.y;
    player.jumpstate = s.jumpstate;
    player.jumping = s.jumping;
    tilex = s.tilex;
    xoff = s.xoff;
    can_scroll_left = s.scroll_left;
    can_scroll_right = s.scroll_right;
}

uint64_t key(const Spot& s) {
    auto field = [](int v, int bits) {
        return static_cast<uint64_t>(v + (1 << (bits - 1))) & ((1ull << bits) - 1);
    };
    return field(s.x, 12) | field(s.y, 12) << 12 | field(s.jumpstate, 6) << 24 | field(s.tilex, 10) << 30 |
           field(s.xoff, 8) << 40 | uint64_t(s.jumping) << 48 | uint64_t(s.scroll_left) << 49 |
           uint64_t(s.scroll_right) << 50;
}

// Breadth first over every place the six movement key patterns reach. A level has a few
// tens of thousands of them; the cap only guards against a search that would never end.
bool way_to_the_end(int* furthest_x) {
    constexpr size_t kMostSpots = 2000000;
    const unsigned kMoves[] = {0, Left, Right, Up, Left | Up, Right | Up};
    for (monster_info& m : monsters) m.active = false;
    for (pickup_info& p : pickups) p.active = false;
    for (bullet_info& b : bullets) b.active = false;
    const player_info start = player;
    std::unordered_set<uint64_t> seen;
    std::deque<Spot> todo{here()};
    seen.insert(key(todo.front()));
    *furthest_x = world_x();
    while (!todo.empty()) {
        const Spot from = todo.front();
        todo.pop_front();
        for (unsigned move : kMoves) {
            put(from, start);
            autoplay::press_keys(move);
            autoplay::simulate_frame();
            if (level_ended()) return true;
            const Spot to = here();
            if (!seen.insert(key(to)).second) continue;
            *furthest_x = std::max(*furthest_x, world_x());
            if (seen.size() > kMostSpots) return true;  // too big to be a dead end
            todo.push_back(to);
        }
    }
    return false;
}

// ---- The planner -----------------------------------------------------------------------------------

struct Search {
    int beam, horizon;  // as tublo-autoplay's --beam and --horizon
};

// The planner plays from the level's start until the level ends, or it has made no progress
// to the right for kStuckFrames, or kMostFrames have gone.
bool planner_finishes(const Search& search, int* furthest_x) {
    // Two seconds of play: on the shipped levels the bot never goes half a second without
    // getting further right.
    constexpr int kStuckFrames = 120;
    constexpr int kMostFrames = 6000;  // a hundred seconds
    int best = world_x(), best_frame = 0;
    for (int frame = 0; frame < kMostFrames && frame - best_frame <= kStuckFrames;) {
        const autoplay::Plan plan = autoplay::choose(search.horizon, search.beam);
        for (int t = 0; t < plan.ticks; ++t, ++frame) {
            autoplay::press_keys(plan.keys | autoplay::weapon_key());
            autoplay::simulate_frame();
            if (level_ended()) return true;
            if (world_x() > best) {
                best = world_x();
                best_frame = frame;
            }
        }
    }
    *furthest_x = std::max(*furthest_x, best);
    return false;
}

}  // namespace

Finish try_to_finish(const std::string& file) {
    start_game(file);
    autoplay::World start;
    start.capture();
    static int grid[LEVEL_ROWS][LEVEL_COLS];
    std::memcpy(grid, dungeon1, sizeof grid);
    auto back_to_start = [&start] {
        start.restore();
        std::memcpy(dungeon1, grid, sizeof grid);
        headless::release_all_keys();
    };

    Finish result;
    int furthest_x = 0;
    result.way = way_to_the_end(&furthest_x);
    back_to_start();
    if (result.way) {
        // A short look ahead finishes an easy level in a blink and most others in a second;
        // the widest (which finishes each shipped level) sees further past the monsters.
        const Search searches[] = {{2, 8}, {4, 12}, {8, 16}};
        furthest_x = 0;
        for (const Search& search : searches) {
            result.finished = planner_finishes(search, &furthest_x);
            back_to_start();
            if (result.finished) break;
        }
    }
    result.furthest_column = furthest_x / TILE_SIZE;
    return result;
}

}  // namespace level_tool
