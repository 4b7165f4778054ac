// The autoplay bot's search: from the live world it tries every key pattern for a short
// segment, keeps the most promising few states (a beam) and repeats to a fixed horizon,
// judging states by progress, hit points, kills and rounds left. Deterministic: the same
// world always gives the same keys. The game's globals are restored before it returns.
#include "planner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "headless.h"

namespace autoplay {

unsigned weapon_key() {
    for (int w = kWeapons - 1; w >= 0; --w)
        if (weapons[w].active && weapons[w].ammo > 0)
            return w == player.currentweapon ? 0 : Keys::Weapon1 << w;
    return 0;
}

void press_keys(unsigned keys) {
    headless::set_key(VK_RIGHT, keys & Keys::Right);
    headless::set_key(VK_LEFT, keys & Keys::Left);
    headless::set_key(VK_UP, keys & Keys::Up);
    headless::set_key(VK_SPACE, keys & Keys::Fire);
    for (int w = 0; w < kWeapons; ++w) headless::set_key('1' + w, keys & (Keys::Weapon1 << w));
}

void simulate_frame() {
    bool sound = DS_InitOK;
    DS_InitOK = false;  // the search must not be heard
    GameTick();
    // DrawPlayer's clamp, which the real frame applies before its second DetectMisc.
    player.x = std::clamp(player.x, 0, 608);
    player.y = std::clamp(player.y, 0, 448);
    DetectMisc();
    DS_InitOK = sound;
}

namespace {

constexpr int kSegmentTicks = 2;

// The key patterns tried for each segment. Order breaks ties: going right comes first.
const unsigned kActions[] = {
    Keys::Right,
    Keys::Right | Keys::Up,
    Keys::Right | Keys::Fire,
    Keys::Right | Keys::Up | Keys::Fire,
    Keys::Fire,
    0,
    Keys::Up,
    Keys::Up | Keys::Fire,
    Keys::Left,
    Keys::Left | Keys::Up,
    Keys::Left | Keys::Fire,
    Keys::Left | Keys::Up | Keys::Fire,
};
constexpr int kActionCount = sizeof kActions / sizeof kActions[0];

struct Node {
    World world;
    double score = 0;
    int first = 0;      // index of the action this line of play began with
    bool done = false;  // died or finished the level: not expanded further
};

int world_x(const World& w) { return w.tilex * 32 + w.player.x + w.xoff; }

// Damage the player has done to monsters since `root`, counting the bullets still in flight
// that will meet a monster on their row before a wall, so that a shot from afar is worth
// firing before it lands. Kills count extra.
double damage_value(const World& w, const World& root) {
    int pending[MAX_MONSTERS] = {};
    for (const bullet_info& b : w.bullets) {
        if (!b.active) continue;
        int best = -1;
        for (int i = 0; i < MAX_MONSTERS; ++i) {
            const monster_info& m = w.monsters[i];
            if (!m.active || !(m.y < b.y && b.y < m.y + 32)) continue;
            bool ahead = b.direction == 1 ? m.x + 32 > b.x : m.x < b.x;
            if (!ahead) continue;
            if (best < 0 || (b.direction == 1 ? m.x < w.monsters[best].x : m.x > w.monsters[best].x))
                best = i;
        }
        if (best < 0) continue;
        const monster_info& m = w.monsters[best];
        bool clear = true;
        int from = b.x / 32, to = (b.direction == 1 ? m.x : m.x + 31) / 32;
        for (int c = std::min(from, to); c <= std::max(from, to) && clear; ++c)
            clear = !CellSolid(b.y / 32, c);
        if (clear) pending[best] += w.weapons[b.type].damage;
    }
    double value = 0;
    for (int i = 0; i < MAX_MONSTERS; ++i) {
        const monster_info& was = root.monsters[i];
        const monster_info& m = w.monsters[i];
        if (!was.active) continue;
        int hp_left = m.active ? std::max(0, m.hp - pending[i]) : 0;
        value += 60.0 * (was.hp - hp_left) + (hp_left == 0 ? 100.0 : 0.0);
    }
    return value;
}

// What the bot wants: alive, then the level's end (sooner is better), then hit points,
// distance to the right, damage done and rounds kept (the heavy gun's are rarest).
double judge(const World& w, const World& root, int ticks) {
    if (!w.player.active) return -1e9;
    double score = 1000.0 * w.player.hp;
    bool finished = w.player.currentlevel != root.player.currentlevel || w.player.x > 600;
    score += finished ? 100000.0 - 8.0 * ticks : world_x(w);
    score += damage_value(w, root);
    score += 3.0 * w.weapons[0].ammo + 30.0 * w.weapons[1].ammo + 4.0 * w.weapons[2].ammo;
    if (!finished) {
        // A monster at the player's side when the horizon ends is a hit about to happen.
        int p = world_x(w);
        for (const monster_info& m : w.monsters)
            if (m.active && m.x + 40 >= p && m.x <= p + 40 && m.y >= w.player.y - 8 && m.y <= w.player.y + 32)
                score -= 300.0;
    }
    return score;
}

// Lines of play that reach the same situation are kept once.
uint64_t situation(const World& w) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](long long v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
    mix(world_x(w));
    mix(w.player.y);
    mix(w.player.hp);
    mix(w.player.direction);
    mix(w.player.jumping * 16 + w.player.jumpstate);
    mix(w.player.lastshot);
    mix(w.player.invonerablestate);
    mix(w.player.currentlevel);
    for (const weapon_info& weapon : w.weapons) mix(weapon.ammo);
    for (const monster_info& m : w.monsters)
        if (m.active) {
            mix(m.x);
            mix(m.y);
            mix(m.hp);
        }
    return h;
}

}  // namespace

Plan choose(int horizon_segments, int beam_width) {
    static int grid[LEVEL_ROWS][LEVEL_COLS];
    std::memcpy(grid, dungeon1, sizeof grid);
    bool grid_changed = false;  // a simulated level end loaded the next level's grid

    static std::vector<Node> beam, children;
    beam.assign(1, Node());
    beam[0].world.capture();
    const World root = beam[0].world;

    static std::vector<size_t> order;
    static std::vector<uint64_t> seen;
    for (int depth = 0; depth < horizon_segments; ++depth) {
        children.clear();
        for (const Node& node : beam) {
            if (node.done) {
                children.push_back(node);
                continue;
            }
            for (int a = 0; a < kActionCount; ++a) {
                node.world.restore();
                if (grid_changed) {
                    std::memcpy(dungeon1, grid, sizeof grid);
                    grid_changed = false;
                }
                bool done = false;
                for (int t = 0; t < kSegmentTicks && !done; ++t) {
                    press_keys(kActions[a] | weapon_key());
                    simulate_frame();
                    done =
                        !player.active || player.currentlevel != root.player.currentlevel || player.x > 600;
                }
                grid_changed = grid_changed || player.currentlevel != root.player.currentlevel;
                Node& child = children.emplace_back();
                child.first = depth == 0 ? a : node.first;
                child.done = done;
                child.world.capture();
                child.score = judge(child.world, root, (depth + 1) * kSegmentTicks);
            }
        }
        // Sorted by index: the nodes are large. Ties keep the order of the actions.
        order.resize(children.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [](size_t a, size_t b) { return children[a].score > children[b].score; });
        beam.clear();
        seen.clear();
        for (size_t i : order) {
            if (static_cast<int>(beam.size()) >= beam_width) break;
            uint64_t key = situation(children[i].world);
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            beam.push_back(children[i]);
        }
    }

    root.restore();
    if (grid_changed) std::memcpy(dungeon1, grid, sizeof grid);
    return Plan{kActions[beam[0].first], kSegmentTicks};
}

}  // namespace autoplay
