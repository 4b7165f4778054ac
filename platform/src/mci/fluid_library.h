// FluidSynth, loaded the first time the sequencer needs it rather than at program start:
// linking it pulls in some sixty libraries, which every run of every program paid for in
// start-up time. The table holds the functions the sequencer and the SoundFont search call,
// with the header's own types. The browser build fills it from its stand-in directly.
#pragma once
#include <fluidsynth.h>

namespace tublo::mci {

#define TUBLO_FLUID_FUNCTIONS(X) \
    X(fluid_set_log_function)    \
    X(fluid_is_soundfont)        \
    X(new_fluid_settings)        \
    X(delete_fluid_settings)     \
    X(fluid_settings_setnum)     \
    X(fluid_settings_setint)     \
    X(fluid_settings_setstr)     \
    X(new_fluid_synth)           \
    X(delete_fluid_synth)        \
    X(fluid_synth_sfload)        \
    X(fluid_synth_system_reset)  \
    X(fluid_synth_all_notes_off) \
    X(fluid_synth_write_float)   \
    X(new_fluid_player)          \
    X(delete_fluid_player)       \
    X(fluid_player_add_mem)      \
    X(fluid_player_play)         \
    X(fluid_player_stop)         \
    X(fluid_player_seek)         \
    X(fluid_player_get_status)

struct FluidSynth {
#define TUBLO_FLUID_MEMBER(name) decltype(&::name) name;
    TUBLO_FLUID_FUNCTIONS(TUBLO_FLUID_MEMBER)
#undef TUBLO_FLUID_MEMBER
};

// The library, loaded on the first call (from the game's thread: the sequencer's open)
// and kept; null when it cannot be loaded or lacks a function, said once on the debug
// output. Safe to read from the audio thread once a sequencer is open.
const FluidSynth* fluidsynth();

}  // namespace tublo::mci
