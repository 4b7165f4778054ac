// tublo-autoplay: plays the game on the headless host from the title screen through every
// level to the closing message, then restarts, and writes what it pressed as a tublo-replay
// script with state and shot checkpoints. Needs a game folder whose levels can be finished
// by walking, jumping and shooting; gives up (exit 1) when it stops making progress.
// Usage: tublo-autoplay [--dir DIR] [--beam N] [--horizon SEGMENTS] OUT.txt
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include "CONFIG.h"
#include "headless.h"
#include "layer.h"
#include "planner.h"
#include "tublo.h"

namespace {

using autoplay::Keys::Fire;
constexpr unsigned kRestart = autoplay::Keys::FirstFree;  // the R key, pressed once on the closing screen

// Script key names for the key bits, in the order they are written.
const struct {
    unsigned bit;
    const char* name;
} kKeyNames[] = {{autoplay::Keys::Right, "RIGHT"}, {autoplay::Keys::Left, "LEFT"},
                 {autoplay::Keys::Up, "UP"},       {autoplay::Keys::Fire, "SPACE"},
                 {autoplay::Keys::Weapon1, "1"},   {autoplay::Keys::Weapon2, "2"},
                 {autoplay::Keys::Weapon3, "3"},   {kRestart, "R"}};

// Frames of no progress (or in all) after which the bot gives up.
constexpr uint64_t kStuckFrames = 2000;
constexpr uint64_t kMaxFrames = 40000;
// Frames the closing message shows before the checkpoint, and after R before the last one.
constexpr int kClosingFrames = 30;
constexpr int kRestartFrames = 10;

struct Event {
    uint64_t frame;  // the command runs before this frame (1 = the first)
    std::string line;
};

struct Bot {
    int horizon = 24, beam = 24;
    std::vector<Event> events;
    uint64_t frame = 0;  // frames started so far
    uint32_t step = 16;
    unsigned down = 0;  // key bits the script holds down
    autoplay::Plan plan{0, 0};
    int plan_left = 0;
    int level = 0;
    bool level_end_seen = false;
    std::vector<bool> level_shot;
    int closing = 0;  // frames since the closing message came up
    int best_x = -1;
    uint64_t best_frame = 0;
    std::string failure;
    bool finished = false;
};

void add(Bot& bot, uint64_t frame, const std::string& line) { bot.events.push_back({frame, line}); }

// Holds `keys` from this frame on, writing the changes as release/press lines.
void hold(Bot& bot, unsigned keys) {
    std::string released, pressed;
    for (const auto& k : kKeyNames) {
        if ((bot.down & k.bit) && !(keys & k.bit)) released += std::string(" ") + k.name;
        if (!(bot.down & k.bit) && (keys & k.bit)) pressed += std::string(" ") + k.name;
    }
    if (!released.empty()) add(bot, bot.frame, "release" + released);
    if (!pressed.empty()) add(bot, bot.frame, "press" + pressed);
    bot.down = keys;
    autoplay::press_keys(keys);
    headless::set_key('R', keys & kRestart);
}

int world_x() { return tilex * 32 + player.x + xoff; }

// A frame worth a golden image: the view scrolled into the level, a bullet in the air, a
// monster and a pickup on screen, and the status bar showing a weapon.
bool busy_frame() {
    int view = tilex * 32 + xoff, shown_bullets = 0, shown_monsters = 0, shown_pickups = 0;
    for (const bullet_info& b : bullets) shown_bullets += b.active && b.x - view >= 0 && b.x - view < 638;
    for (const monster_info& m : monsters) shown_monsters += m.active && m.x - view >= 0 && m.x - view <= 608;
    for (const pickup_info& p : pickups)
        shown_pickups += p.active && p.type < 7 && p.x - view >= 0 && p.x - view <= 608;
    bool armed = false;
    for (int w = 0; w < autoplay::kWeapons; ++w) armed = armed || weapons[w].active;
    return view > 0 && shown_bullets >= 1 && shown_monsters >= 1 && shown_pickups >= 1 && armed;
}

// The closing message, a last checkpoint, R, and the new game's first checkpoint.
void close_out(Bot& bot) {
    ++bot.closing;
    if (bot.closing == kClosingFrames) {
        add(bot, bot.frame, "state closing.json");
        add(bot, bot.frame, "shot play-closing.png");
        hold(bot, kRestart);
    } else if (bot.closing == kClosingFrames + 1) {
        hold(bot, 0);
    } else if (bot.closing == kClosingFrames + 1 + kRestartFrames) {
        add(bot, bot.frame, "state restart.json");
        bot.finished = true;
    } else if (bot.closing == 1) {
        hold(bot, 0);
    }
}

void play(Bot& bot) {
    if (player.currentlevel != bot.level) {
        if (!bot.level_end_seen) {
            // Just before and just after the first level end: what the player carries over.
            add(bot, bot.frame - 1, "state level-end-before.json");
            add(bot, bot.frame, "state level-end-after.json");
            bot.level_end_seen = true;
        }
        bot.level = player.currentlevel;
        bot.best_x = -1;
        bot.plan_left = 0;
    }
    if (bot.level >= 0 && bot.level < static_cast<int>(bot.level_shot.size()) && !bot.level_shot[bot.level] &&
        busy_frame()) {
        bot.level_shot[bot.level] = true;
        add(bot, bot.frame, "shot play-level" + std::to_string(bot.level) + ".png");
    }
    if (world_x() > bot.best_x) {
        bot.best_x = world_x();
        bot.best_frame = bot.frame;
    } else if (bot.frame - bot.best_frame > kStuckFrames) {
        bot.failure = "no progress in level " + std::to_string(bot.level) + " past world x " +
                      std::to_string(bot.best_x);
        return;
    }
    if (bot.plan_left == 0) {
        bot.plan = autoplay::choose(bot.horizon, bot.beam);
        bot.plan_left = bot.plan.ticks;
    }
    --bot.plan_left;
    hold(bot, bot.plan.keys | autoplay::weapon_key());
}

// The headless host's idle hook: one call per frame, as tublo-replay's are.
void on_idle(void* user) {
    Bot& bot = *static_cast<Bot*>(user);
    if (bot.finished || !bot.failure.empty() || bot.frame >= kMaxFrames) {
        if (bot.failure.empty() && !bot.finished) bot.failure = "too many frames";
        headless::set_idle_hook(nullptr, nullptr);
        PostMessageA(main_window_handle, WM_CLOSE, 0, 0);
        return;
    }
    ++bot.frame;
    if (bot.frame == 1) {
        // One tick per frame: the clock moves by exactly one pacing period.
        if (config.usetimer) bot.step = static_cast<uint32_t>(config.mspf);
        add(bot, 1, "step " + std::to_string(bot.step));
        bot.level_shot.assign(NumLevels + 1, false);
    }
    if (GameState == 1) {
        hold(bot, bot.frame >= 3 ? Fire : 0);  // two title frames, then SPACE
    } else if (bot.closing > 0 || (player.currentlevel == NumLevels && player.x > 600)) {
        close_out(bot);
    } else {
        play(bot);
    }
    headless::advance_clock(bot.step);
}

const char* kHeader =
    "# A whole game of Tublo, recorded: from the title screen through levels 0, 1 and 2 of the\n"
    "# shipped data/levels.dat to the closing message, then R for a new game. One game tick runs\n"
    "# per frame (step = targetmspf of data/tublo.ini). tests/tools/replay/play_test.cpp replays it and\n"
    "# checks its state checkpoints and its shots against tests/tools/replay/golden/play-*.png.\n"
    "# Written by tools/autoplay (see its README.md); when the levels change, regenerate it from\n"
    "# the project root and then the golden images:\n"
    "#   <build>/tools/autoplay/tublo-autoplay --dir data tests/tools/replay/playthrough.txt\n"
    "#   TUBLO_UPDATE_GOLDEN=1 <build>/tests/tools/replay/replay_tests --gtest_filter='Playthrough*'\n";

bool write_script(const Bot& bot, const std::string& path) {
    std::vector<Event> events = bot.events;
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    std::string out = kHeader;
    out += "# " + std::to_string(bot.frame) + " frames.\n";
    uint64_t at = 1;
    for (const Event& e : events) {
        if (e.frame > at) out += "frames " + std::to_string(e.frame - at) + "\n";
        at = std::max(at, e.frame);
        out += e.line + "\n";
    }
    if (bot.frame + 1 > at) out += "frames " + std::to_string(bot.frame + 1 - at) + "\n";
    std::ofstream file(path, std::ios::binary);
    file << out;
    return static_cast<bool>(file);
}

int usage() {
    std::fprintf(stderr, "usage: tublo-autoplay [--dir DIR] [--beam N] [--horizon SEGMENTS] OUT.txt\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Bot bot;
    std::string dir, out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--dir" || arg == "--beam" || arg == "--horizon") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--dir") dir = value;
            if (arg == "--beam") bot.beam = std::max(1, std::atoi(value.c_str()));
            if (arg == "--horizon") bot.horizon = std::max(1, std::atoi(value.c_str()));
        } else if (out.empty() && !(arg.size() > 1 && arg[0] == '-')) {
            out = arg;
        } else {
            return usage();
        }
    }
    if (out.empty()) return usage();
    if (out[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return 2;
        out = std::string(cwd) + "/" + out;
    }
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "tublo-autoplay: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
        return 2;
    }

    headless::reset();
    tublo::reset_layer();
    headless::set_audio_capture(false);
    headless::set_idle_hook(on_idle, &bot);
    char command_line[] = "";
    WinMain(GetModuleHandleA(nullptr), nullptr, command_line, SW_SHOWDEFAULT);

    // Written also when the bot gave up: replaying it shows where it got stuck.
    if (!write_script(bot, out)) {
        std::fprintf(stderr, "tublo-autoplay: cannot write %s\n", out.c_str());
        return 2;
    }
    if (!bot.failure.empty() || !bot.finished) {
        std::fprintf(stderr, "tublo-autoplay: gave up after %llu frames: %s\n",
                     static_cast<unsigned long long>(bot.frame),
                     bot.failure.empty() ? "the game ended early" : bot.failure.c_str());
        return 1;
    }
    std::printf("tublo-autoplay: %llu frames written to %s\n", static_cast<unsigned long long>(bot.frame),
                out.c_str());
    return 0;
}
