// Where the sequencer finds the General MIDI SoundFont on Linux: the system's standard
// folders. (The game's own files, the MIDI file and the CD folder, are found by the
// layer's one resolver, files/resolve.h.) Called by the sequencer on the game's thread.
#pragma once
#include <string>

namespace tublo::mci {

// The SoundFont to play MIDI with: $TUBLO_SOUNDFONT when set (then only that file), else
// the first of FluidR3_GM.sf2, default-GM.sf2, TimGM6mb.sf2 or any other .sf2 found in
// /usr/share/sounds/sf2 and then /usr/share/soundfonts. Empty when there is none.
std::string find_soundfont();

}  // namespace tublo::mci
