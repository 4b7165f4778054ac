// libFuzzer target: the input is levels.dat. The level count, then every level number the
// header digit can name (0 to 9) loaded as GameInit loads it, each followed by a few ticks
// of play with the player walking right, jumping and firing, monsters and pickups at work.
#include <cstring>

#include "CONFIG.h"
#include "fuzz_support.h"
#include "headless.h"
#include "tublo.h"
#include "world_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("levels.dat", data, size);
    world_setup::ResetProgram();
    NumLevels = GetNumberofLevels();
    for (int level = 0; level <= 9; ++level) {
        std::memset(dungeon1, 0, sizeof dungeon1);
        player.currentlevel = level;
        GameInit();
        PlayerInit();
        player.active = true;
        weapons[0].active = true;
        weapons[0].ammo = 50;
        headless::set_key(VK_RIGHT, true);
        for (int tick = 0; tick < 24; ++tick) {
            headless::set_key(VK_SPACE, tick % 2 == 0);
            headless::set_key(VK_UP, tick % 5 == 0);
            GameTick();
            if (GameState != 2 && GameState != 1) break;  // the game was ended by the tick
        }
        headless::release_all_keys();
    }
    return 0;
}
