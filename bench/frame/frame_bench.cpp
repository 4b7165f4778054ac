// One whole game frame, as the message loop runs it: one tick with 20 monsters, 30 bullets
// and 30 pickups active, the full scene, the status bar, the frame-rate text and the flip
// with its conversion to RGB, at 8, 16, 24 and 32 bits per pixel. Target: under 300 us.
// The world is put back before every frame so each one does the same work.
#include <benchmark/benchmark.h>

#include <cstring>

#include <windows.h>

#include "headless.h"
#include "level_writer.h"
#include "temp_folder.h"
#include "tublo.h"
#include "world_setup.h"

namespace {

struct World {
    player_info player;
    monster_info monsters[MAX_MONSTERS];
    bullet_info bullets[MAX_BULLETS];
    pickup_info pickups[MAX_PICKUPS];
    weapon_info weapons[MAX_WEAPONS];
    int tilex, xoff;
    bool can_scroll_left, can_scroll_right;
};

void Save(World& w) {
    w.player = player;
    std::memcpy(w.monsters, monsters, sizeof monsters);
    std::memcpy(w.bullets, bullets, sizeof bullets);
    std::memcpy(w.pickups, pickups, sizeof pickups);
    std::memcpy(w.weapons, weapons, sizeof weapons);
    w.tilex = tilex;
    w.xoff = xoff;
    w.can_scroll_left = can_scroll_left;
    w.can_scroll_right = can_scroll_right;
}

void Restore(const World& w) {
    player = w.player;
    std::memcpy(monsters, w.monsters, sizeof monsters);
    std::memcpy(bullets, w.bullets, sizeof bullets);
    std::memcpy(pickups, w.pickups, sizeof pickups);
    std::memcpy(weapons, w.weapons, sizeof weapons);
    tilex = w.tilex;
    xoff = w.xoff;
    can_scroll_left = w.can_scroll_left;
    can_scroll_right = w.can_scroll_right;
}

void BM_GameFrame(benchmark::State& state) {
    tublo_test::WorkingFolder dir;
    dir.write("levels.dat", tublo_test::FlatLevels(3));
    world_setup::Settings s;
    s.bpp = static_cast<int>(state.range(0));
    dir.write("tublo.ini", s.text());
    world_setup::ResetProgram();
    headless::set_audio_capture(false);
    if (!world_setup::StartProgram()) {
        state.SkipWithError("start-up failed");
        return;
    }
    GameState = 2;
    GameInit();
    PlayerInit();
    // Mid-level, the view scrolling, scenery in every column.
    for (int c = 0; c < LEVEL_COLS; ++c) dungeon1[10][c] = 1 + c % 9;
    tilex = 30;
    xoff = 12;
    can_scroll_left = true;
    player.x = 328;
    player.hp = 12;
    const int left = tilex * 32 + xoff;
    for (int i = 0; i < 20; ++i)
        monsters[i] =
            monster_info{4, left + 20 + 30 * i, 384 - 64 * (i % 3), i % 2, i % 2, 0, false, true, true};
    for (int i = 0; i < 30; ++i)
        bullets[i] = bullet_info{left + 10 + 20 * i, 120 + 8 * i, i % 3, i % 2, true};
    for (int i = 0; i < 30; ++i) pickups[i] = pickup_info{left + 20 * i, 32 + 32 * (i % 12), i % 7, true};
    for (int i = 0; i < 3; ++i) {
        weapons[i].active = true;
        weapons[i].ammo = 500;
    }
    headless::set_key(VK_RIGHT, true);
    World start;
    Save(start);
    for (auto _ : state) {
        Restore(start);
        GameUpdateScreen();
        benchmark::ClobberMemory();
    }
    headless::set_key(VK_RIGHT, false);
    world_setup::StopProgram();
}

BENCHMARK(BM_GameFrame)->ArgName("bpp")->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
