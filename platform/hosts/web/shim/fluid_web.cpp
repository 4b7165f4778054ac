// FluidSynth's calls for the browser build, carried out by FluidSynth compiled for the web
// (js-synthesizer's libfluidsynth, its own wasm module with its own memory), which the page
// fetches with the SoundFont in the background and makes when the SoundFont is first loaded
// here (page.js), so its memory is taken only once the game plays MIDI music. The SoundFont load never waits
// for them: it succeeds unless they have already failed to come, and the synthesiser is
// made when they are in. Until then the players only note what they are asked (their MIDI
// file, play, stop, seek) and rendering fails, so the sequencer holds the piece at its
// start; then the real players are made as noted. Settings are kept here and given to the
// real synthesiser when it is made. One synthesiser per run, as the sequencer makes it.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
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

// A player: the real one once the synthesiser is made, and until then what was asked of it.
struct _fluid_player_t {
    int real = 0;  // the library's player; 0 while the synthesiser is on its way
    std::vector<unsigned char> file;
    bool playing = false;
    int seek_ticks = -1;  // -1: no seek asked for
};

namespace {

enum class Synth { None, Coming, Up, Failed };
Synth g_synth = Synth::None;
fluid_synth_t* g_coming = nullptr;       // the synthesiser whose SoundFont load succeeded
std::vector<fluid_player_t*> g_players;  // players made while it was on its way

// clang-format off
// 2: the library and the SoundFont are in; 1: on their way; -1: they will not come.
EM_JS(int, js_midi_state, (), { return Module.tubloMidi.state; });
EM_JS(bool, js_midi_request, (const char* soundfont), {
    return Module.tubloMidi.request(UTF8ToString(soundfont));
});
EM_JS(void, js_midi_setting, (const char* name, int kind, double number, const char* value), {
    Module.tubloMidi.setting(UTF8ToString(name), kind, number, UTF8ToString(value));
});
EM_JS(bool, js_midi_make_synth, (), { return Module.tubloMidi.makeSynth(); });
EM_JS(void, js_midi_made, (), { Module.tubloPage.hold(); });  // loading the SoundFont took a while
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

// The real player for p, in the state p noted: its file loaded (one frame rendered, as the
// sequencer does after play), then the seek, then stopped if it was.
void make_real_player(fluid_player_t* p) {
    p->real = js_midi_call("_new_fluid_player", 0, 0);
    if (!p->real) return;
    if (!p->file.empty()) js_midi_add_mem(p->real, p->file.data(), p->file.size());
    p->file = {};
    js_midi_call("_fluid_player_play", p->real, 0);
    float frame[2];
    js_midi_render(1, frame, 2, frame + 1, 2);
    if (p->seek_ticks >= 0) js_midi_call("_fluid_player_seek", p->real, p->seek_ticks);
    if (!p->playing) js_midi_call("_fluid_player_stop", p->real, 0);
}

// Makes the synthesiser once the page has the library and the SoundFont; true when it is up.
bool synth_up() {
    if (g_synth != Synth::Coming) return g_synth == Synth::Up;
    const int state = js_midi_state();
    if (state < 0) g_synth = Synth::Failed;
    if (state != 2) return false;
    for (const auto& e : g_coming->settings->entries)
        js_midi_setting(e.name.c_str(), e.kind, e.number, e.value.c_str());
    if (!js_midi_make_synth()) {
        g_synth = Synth::Failed;
        return false;
    }
    g_synth = Synth::Up;
    for (fluid_player_t* p : g_players) make_real_player(p);
    g_players.clear();
    js_midi_made();
    return true;
}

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
    if (!synth || !filename || g_synth != Synth::None) return FLUID_FAILED;
    const char* slash = std::strrchr(filename, '/');
    if (!js_midi_request(slash ? slash + 1 : filename)) {
        g_synth = Synth::Failed;  // remembered: not tried again
        return FLUID_FAILED;
    }
    g_synth = Synth::Coming;
    g_coming = synth;
    synth_up();  // at once when they are already in
    return 1;
}

int fluid_synth_system_reset(fluid_synth_t* synth) {
    return synth && synth_up() ? js_midi_call("_fluid_synth_system_reset", 0, 0) : FLUID_FAILED;
}

int fluid_synth_all_notes_off(fluid_synth_t* synth, int channel) {
    return synth && synth_up() ? js_midi_call("_fluid_synth_all_notes_off", channel, 0) : FLUID_FAILED;
}

// Fails, rendering silence, while the synthesiser is not up: the sequencer's piece waits.
int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout,
                            int roff, int rincr) {
    if (!synth || len <= 0 || !lout || !rout) return FLUID_FAILED;
    float* left = static_cast<float*>(lout) + loff;
    float* right = static_cast<float*>(rout) + roff;
    if (!synth_up()) {
        for (int i = 0; i < len; ++i) left[i * lincr] = right[i * rincr] = 0.0f;
        return FLUID_FAILED;
    }
    js_midi_render(len, left, lincr, right, rincr);
    return FLUID_OK;
}

fluid_player_t* new_fluid_player(fluid_synth_t* synth) {
    if (!synth || g_synth == Synth::None || g_synth == Synth::Failed) return nullptr;
    fluid_player_t* p = new fluid_player_t;
    if (synth_up()) {
        p->real = js_midi_call("_new_fluid_player", 0, 0);
        if (!p->real) {
            delete p;
            return nullptr;
        }
    } else {
        g_players.push_back(p);
    }
    return p;
}

void delete_fluid_player(fluid_player_t* p) {
    if (!p) return;
    if (p->real) js_midi_call("_delete_fluid_player", p->real, 0);
    g_players.erase(std::remove(g_players.begin(), g_players.end(), p), g_players.end());
    delete p;
}

// The library copies the file, as FluidSynth does; so does a player still waiting for it.
int fluid_player_add_mem(fluid_player_t* p, const void* buffer, unsigned long len) {
    if (!p || !buffer) return FLUID_FAILED;
    if (p->real) return js_midi_add_mem(p->real, buffer, len);
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    p->file.assign(bytes, bytes + len);
    return FLUID_OK;
}

int fluid_player_play(fluid_player_t* p) {
    if (!p) return FLUID_FAILED;
    if (p->real) return js_midi_call("_fluid_player_play", p->real, 0);
    p->playing = true;
    return FLUID_OK;
}
int fluid_player_stop(fluid_player_t* p) {
    if (!p) return FLUID_FAILED;
    if (p->real) return js_midi_call("_fluid_player_stop", p->real, 0);
    p->playing = false;
    return FLUID_OK;
}
int fluid_player_seek(fluid_player_t* p, int ticks) {
    if (!p || ticks < 0) return FLUID_FAILED;
    if (p->real) return js_midi_call("_fluid_player_seek", p->real, ticks);
    p->seek_ticks = ticks;
    return FLUID_OK;
}
int fluid_player_get_status(fluid_player_t* p) {
    if (!p) return FLUID_PLAYER_DONE;
    if (p->real) return js_midi_call("_fluid_player_get_status", p->real, 0);
    return p->playing ? FLUID_PLAYER_PLAYING : FLUID_PLAYER_READY;
}
