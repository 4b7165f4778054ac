// A stand-in FluidSynth for one test: a synthesiser that is not up yet, as the browser's is
// while it is still being fetched. Every render fails, rendering silence, until the test
// calls late_fluidsynth_up(); then renders succeed (silence still). Players only say they
// play. Built as libfluidsynth.so.3 in a folder of its own, put first on the loader's path.
#include <fluidsynth.h>

#include <cstring>

struct _fluid_hashtable_t {
    int unused;
};
struct _fluid_synth_t {
    int unused;
};
struct _fluid_player_t {
    int status;
};

namespace {
bool g_up = false;
_fluid_synth_t g_synth;
_fluid_hashtable_t g_settings;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void late_fluidsynth_up() { g_up = true; }

fluid_log_function_t fluid_set_log_function(int, fluid_log_function_t, void*) { return nullptr; }
int fluid_is_soundfont(const char* filename) {
    const size_t n = filename ? std::strlen(filename) : 0;
    return n > 4 && std::strcmp(filename + n - 4, ".sf2") == 0;
}
fluid_settings_t* new_fluid_settings(void) { return &g_settings; }
void delete_fluid_settings(fluid_settings_t*) {}
int fluid_settings_setnum(fluid_settings_t*, const char*, double) { return FLUID_OK; }
int fluid_settings_setint(fluid_settings_t*, const char*, int) { return FLUID_OK; }
int fluid_settings_setstr(fluid_settings_t*, const char*, const char*) { return FLUID_OK; }
fluid_synth_t* new_fluid_synth(fluid_settings_t*) { return &g_synth; }
void delete_fluid_synth(fluid_synth_t*) {}
int fluid_synth_sfload(fluid_synth_t*, const char*, int) { return 1; }
int fluid_synth_system_reset(fluid_synth_t*) { return FLUID_OK; }
int fluid_synth_all_notes_off(fluid_synth_t*, int) { return FLUID_OK; }
int fluid_synth_write_float(fluid_synth_t*, int len, void* lout, int loff, int lincr, void* rout, int roff,
                            int rincr) {
    for (int i = 0; i < len; ++i)
        static_cast<float*>(lout)[loff + i * lincr] = static_cast<float*>(rout)[roff + i * rincr] = 0.0f;
    return g_up ? FLUID_OK : FLUID_FAILED;
}
fluid_player_t* new_fluid_player(fluid_synth_t*) { return new _fluid_player_t{FLUID_PLAYER_READY}; }
void delete_fluid_player(fluid_player_t* player) { delete player; }
int fluid_player_add_mem(fluid_player_t*, const void*, size_t) { return FLUID_OK; }
int fluid_player_play(fluid_player_t* player) {
    player->status = FLUID_PLAYER_PLAYING;
    return FLUID_OK;
}
int fluid_player_stop(fluid_player_t* player) {
    player->status = FLUID_PLAYER_READY;
    return FLUID_OK;
}
int fluid_player_seek(fluid_player_t*, int) { return FLUID_OK; }
int fluid_player_get_status(fluid_player_t* player) { return player->status; }

}  // extern "C"
