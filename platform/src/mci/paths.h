// Where the MCI devices find their files on Linux: the General MIDI SoundFont in the
// system's standard folders, and files named by the game the Windows way (any case).
// Called by the sequencer and the CD drive on the game's thread.
#pragma once
#include <string>

namespace tublo::mci {

// The SoundFont to play MIDI with: $TUBLO_SOUNDFONT when set (then only that file), else
// the first of FluidR3_GM.sf2, default-GM.sf2, TimGM6mb.sf2 or any other .sf2 found in
// /usr/share/sounds/sf2 and then /usr/share/soundfonts. Empty when there is none.
std::string find_soundfont();

// `path` as it exists on disk, matching its last component without regard to case as
// Windows would; empty when no such file exists.
std::string find_file_any_case(const std::string& path);

}  // namespace tublo::mci
