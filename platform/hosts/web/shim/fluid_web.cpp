// FluidSynth's calls for the browser build, carried out by FluidSynth compiled for the web
// (js-synthesizer's libfluidsynth, its own wasm module with its own memory). The first
// SoundFont load fetches that library and the SoundFont (midi/ beside the page) and waits
// for them, suspending the game through ASYNCIFY; a failed load is remembered and not
// tried again. Settings are kept here and given to the real synthesiser when it is made.
#include <emscripten.h>

#include <cstring>
#include <string>
#include <vector>

#include "fluidsynth.h"

struct _fluid_settings_t {
    struct Entry {
        std::string name;
        int kind;  // 0 a number, 1 an integer, 2 a string
        double number;
        std::string value;
    };
    std::vector<Entry> entries;
};

struct _fluid_synth_t {
    fluid_settings_t* settings;
};

namespace {

int g_loaded = 0;  // 1: the real synthesiser is up; -1: it could not be made

// clang-format off
EM_ASYNC_JS(bool, js_midi_fetch, (const char* soundfont), {
    return await Module.tubloMidi.fetch(UTF8ToString(soundfont));
});
EM_JS(void, js_midi_setting, (const char* name, int kind, double number, const char* value), {
    Module.tubloMidi.setting(UTF8ToString(name), kind, number, UTF8ToString(value));
});
EM_JS(bool, js_midi_make_synth, (), { return Module.tubloMidi.makeSynth(); });
EM_JS(int, js_midi_call, (const char* name, int a, int b), {
    return Module.tubloMidi.call(UTF8ToString(name), a, b);
});
EM_JS(int, js_midi_add_mem, (int player, const void* data, unsigned long length), {
    return Module.tubloMidi.addMem(player, HEAPU8.subarray(data, data + length));
});
EM_JS(void, js_midi_render, (int frames, float* left, int left_step, float* right, int right_step), {
    Module.tubloMidi.render(frames, left, left_step, right, right_step);
});
// clang-format on

int handle(const void* p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }

}  // namespace

fluid_log_function_t fluid_set_log_function(int, fluid_log_function_t, void*) { return nullptr; }

// The SoundFont stands in the file system by name only; its bytes come from the server.
int fluid_is_soundfont(const char* filename) {
    const size_t n = filename ? std::strlen(filename) : 0;
    return n > 4 && strcasecmp(filename + n - 4, ".sf2") == 0;
}

fluid_settings_t* new_fluid_settings() { return new fluid_settings_t; }
void delete_fluid_settings(fluid_settings_t* settings) { delete settings; }

int fluid_settings_setnum(fluid_settings_t* s, const char* name, double value) {
    if (!s || !name) return FLUID_FAILED;
    s->entries.push_back({name, 0, value, {}});
    return FLUID_OK;
}

int fluid_settings_setint(fluid_settings_t* s, const char* name, int value) {
    if (!s || !name) return FLUID_FAILED;
    s->entries.push_back({name, 1, static_cast<double>(value), {}});
    return FLUID_OK;
}

int fluid_settings_setstr(fluid_settings_t* s, const char* name, const char* value) {
    if (!s || !name || !value) return FLUID_FAILED;
    s->entries.push_back({name, 2, 0, value});
    return FLUID_OK;
}

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) {
    return settings ? new fluid_synth_t{settings} : nullptr;
}
void delete_fluid_synth(fluid_synth_t* synth) { delete synth; }

int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int) {
    // One synthesiser with one SoundFont per run, as the sequencer makes it.
    if (!synth || !filename || g_loaded != 0) return FLUID_FAILED;
    const char* slash = std::strrchr(filename, '/');
    g_loaded = -1;
    if (!js_midi_fetch(slash ? slash + 1 : filename)) return FLUID_FAILED;
    for (const auto& e : synth->settings->entries)
        js_midi_setting(e.name.c_str(), e.kind, e.number, e.value.c_str());
    if (!js_midi_make_synth()) return FLUID_FAILED;
    g_loaded = 1;
    return 1;
}

int fluid_synth_system_reset(fluid_synth_t* synth) {
    return synth && g_loaded > 0 ? js_midi_call("_fluid_synth_system_reset", 0, 0) : FLUID_FAILED;
}

int fluid_synth_all_notes_off(fluid_synth_t* synth, int channel) {
    return synth && g_loaded > 0 ? js_midi_call("_fluid_synth_all_notes_off", channel, 0) : FLUID_FAILED;
}

int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout,
                            int roff, int rincr) {
    if (!synth || len <= 0 || !lout || !rout) return FLUID_FAILED;
    float* left = static_cast<float*>(lout) + loff;
    float* right = static_cast<float*>(rout) + roff;
    if (g_loaded <= 0) {
        for (int i = 0; i < len; ++i) left[i * lincr] = right[i * rincr] = 0.0f;
        return FLUID_OK;
    }
    js_midi_render(len, left, lincr, right, rincr);
    return FLUID_OK;
}

fluid_player_t* new_fluid_player(fluid_synth_t* synth) {
    if (!synth || g_loaded <= 0) return nullptr;
    return reinterpret_cast<fluid_player_t*>(static_cast<intptr_t>(js_midi_call("_new_fluid_player", 0, 0)));
}

void delete_fluid_player(fluid_player_t* p) {
    if (p) js_midi_call("_delete_fluid_player", handle(p), 0);
}

int fluid_player_add_mem(fluid_player_t* p, const void* buffer, unsigned long len) {
    return p && buffer ? js_midi_add_mem(handle(p), buffer, len) : FLUID_FAILED;
}

int fluid_player_play(fluid_player_t* p) {
    return p ? js_midi_call("_fluid_player_play", handle(p), 0) : FLUID_FAILED;
}
int fluid_player_stop(fluid_player_t* p) {
    return p ? js_midi_call("_fluid_player_stop", handle(p), 0) : FLUID_FAILED;
}
int fluid_player_seek(fluid_player_t* p, int ticks) {
    return p ? js_midi_call("_fluid_player_seek", handle(p), ticks) : FLUID_FAILED;
}
int fluid_player_get_status(fluid_player_t* p) {
    return p ? js_midi_call("_fluid_player_get_status", handle(p), 0) : FLUID_PLAYER_DONE;
}
