// Running the game in-process on the headless host: a scratch working directory with a
// level file and a settings file written by the test, the program's globals put back to
// their start values, start-up through DO_Init and shutdown as the window's destruction.
// Shared by the game tests, the drawing tests and the frame benchmark; no test framework.
#pragma once
#include <filesystem>
#include <string>

namespace world_setup {

// A level file of `count` levels numbered 0 up, each `columns` wide: sky, grass-topped
// ground on row 13, stone on row 14, no monsters or pickups. Level n carries tile code
// n % 10 (scenery) in its top-left cell, so a test can tell which level is loaded.
std::string FlatLevels(int count, int columns = 100);

// A settings file naming every key (values from an earlier file never leak in).
struct Settings {
    int bpp = 32;
    bool sound = false;   // directsound
    bool wav = false;     // wavemusic
    bool midi = false;    // midimusic
    bool pacing = false;  // usetimer
    int mspf = 25;
    std::string text() const;
};

// A fresh temporary folder that is the working directory while it lives.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    void write(const std::string& name, const std::string& bytes) const;
    void remove(const std::string& name) const;
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
};

// Every global of the main module, the settings and the timer back to program start (zero,
// GameState 1), then a fresh headless host.
void ResetProgram();
// DO_Init as WinMain calls it.
bool StartProgram();
// Releases everything and destroys the window, as a close would; safe after a failed start.
void StopProgram();

}  // namespace world_setup
