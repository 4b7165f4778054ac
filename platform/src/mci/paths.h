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

// The synthesiser's gain for a SoundFont: General MIDI SoundFonts play the same notes some
// 8 dB apart, so each one the package may bring has its own, which makes the shipped tune
// peak near -6 dBFS, level with the effects' peaks. Another SoundFont gets one between them.
// The file's own name counts, through symbolic links (default-GM.sf2 is one).
double soundfont_gain(const std::string& path);

}  // namespace tublo::mci
