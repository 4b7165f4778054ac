// Scratch folders, fixture files and program start/stop for in-process runs of the game.
#include "world_setup.h"

#include <cstring>
#include <fstream>
#include <random>

#include <windows.h>

#include "CONFIG.h"
#include "TIMER.h"
#include "headless.h"
#include "tublo.h"

namespace world_setup {

std::string FlatLevels(int count, int columns) {
    std::string text = "; test levels: flat ground, nothing on it\n";
    const std::string sky(columns, '0');
    for (int n = 0; n < count; ++n) {
        text += "!" + std::to_string(n % 10) + " flat\n";
        std::string marked = sky;
        marked[0] = static_cast<char>('0' + n % 10);
        text += marked + "\n";
        for (int r = 1; r < 13; ++r) text += sky + "\n";
        text += std::string(columns, 'a') + "\n" + std::string(columns, 'b') + "\n";
        for (int r = 0; r < 30; ++r) text += sky + "\n";  // monsters, then pickups
    }
    return text;
}

std::string Settings::text() const {
    auto flag = [](bool on) { return on ? "true" : "false"; };
    return std::string("directsound=") + flag(sound) + "\nmidimusic=" + flag(midi) + "\ncdmusic=false\n" +
           "wavemusic=" + flag(wav) + "\ncdtrack=1\npixeldepth=" + std::to_string(bpp) +
           "\nusetimer=" + flag(pacing) + "\ntargetmspf=" + std::to_string(mspf) + "\n";
}

WorkDir::WorkDir() : old_(std::filesystem::current_path()) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("tublo-game-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
}

WorkDir::~WorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
}

void WorkDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WorkDir::remove(const std::string& name) const { std::filesystem::remove(dir_ / name); }

void ResetProgram() {
    GameState = 1;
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
    headless::reset();
}

bool StartProgram() { return DO_Init(GetModuleHandleA(NULL), SW_SHOW); }

void StopProgram() {
    FiniObjects();
    if (main_window_handle && IsWindow(main_window_handle)) DestroyWindow(main_window_handle);
    main_window_handle = NULL;
}

}  // namespace world_setup
