// Running the game in-process on the headless host: a settings file written by the test
// (the level file comes from level_writer.h, the working folder from temp_folder.h), the
// program's globals put back to their start values, start-up through DO_Init and shutdown
// as the window's destruction. Shared by the game tests and the frame benchmark; no test
// framework.
#pragma once
#include <string>

namespace world_setup {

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

// Every global of the main module, the settings and the timer back to program start (zero,
// GameState 1), then a fresh headless host.
void ResetProgram();
// DO_Init as WinMain calls it.
bool StartProgram();
// Releases everything and destroys the window, as a close would; safe after a failed start.
void StopProgram();

}  // namespace world_setup
