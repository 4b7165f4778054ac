// The settings file and program start/stop for in-process runs of the game (the game tests
// and the frame benchmark), on a fresh headless host; see world_setup.h.
#include "world_setup.h"

#include <cstring>

#include <windows.h>

#include "CONFIG.h"
#include "TIMER.h"
#include "fresh_start.h"
#include "headless.h"
#include "tublo.h"

namespace world_setup {

// Prepares and brackets an in-process run: text() gives the settings to be put in a file,
// ResetProgram() clears what an earlier run left in the globals, and StartProgram() and
// StopProgram() open and close the game. Since the state is global, only one run can exist at a
// time.
std::string Settings::text() const {
    auto flag = [](bool on) { return on ? "true" : "false"; };
    return std::string("directsound=") + flag(sound) + "\nmidimusic=" + flag(midi) + "\ncdmusic=false\n" +
           "wavemusic=" + flag(wav) + "\ncdtrack=1\npixeldepth=" + std::to_string(bpp) +
           "\nusetimer=" + flag(pacing) + "\ntargetmspf=" + std::to_string(mspf) + "\n";
}

void ResetProgram() {
    GameState = 1;
    // Only forgets the handle; StopProgram() is what destroys the window, so it has to come before
    // the next reset.
    main_window_handle = NULL;
    std::memset(&player, 0, sizeof player);
    std::memset(monsters, 0, sizeof monsters);
    std::memset(bullets, 0, sizeof bullets);
    std::memset(pickups, 0, sizeof pickups);
    std::memset(weapons, 0, sizeof weapons);
    std::memset(dungeon1, 0, sizeof dungeon1);
    tilex = tiley = xoff = yoff = 0;
    can_scroll_left = can_scroll_right = false;
    LevelLength = NumLevels = 0;
    DS_InitOK = false;
    music_enabled = false;
    std::memset(&config, 0, sizeof config);
    std::memset(&Timer, 0, sizeof Timer);
    tublo_test::fresh_start();
}

bool StartProgram() { return DO_Init(GetModuleHandleA(NULL), SW_SHOW); }

void StopProgram() {
    FiniObjects();
    // After a failed start the handle may be null, and a window already destroyed fails IsWindow.
    if (main_window_handle && IsWindow(main_window_handle)) DestroyWindow(main_window_handle);
    main_window_handle = NULL;
}

}  // namespace world_setup
