// The sdl host's audio: one output device at 44100 Hz, 16-bit stereo, 1024-frame buffer
// (SDL converts if the device wants otherwise), pulling from the layer's mixer on SDL's
// audio thread. The layer's audio lock is the device's lock. Paused with the game, the
// device plays silence and pulls nothing, so the mixer goes on where it stopped.
#include <cstdio>

#include "sdl_host.h"

namespace sdl_host {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;

void SDLCALL pull(void*, Uint8* stream, int bytes) {
    state.mix(reinterpret_cast<int16_t*>(stream), bytes / 4, state.mix_user);
}

// Why there is no sound, for whoever has TUBLO_DEBUG set; the game just runs silent.
void say_no_audio(const char* what) {
    char text[512];
    std::snprintf(text, sizeof text, "Tublo: %s: %s\n", what, SDL_GetError());
    host::debug_output(text);
}

}  // namespace
}  // namespace sdl_host

using sdl_host::state;

namespace host {

bool audio_open(MixFunction mix, void* user) {
    if (!mix) return false;
    if (state.audio) audio_close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sdl_host::say_no_audio("no audio");
        return false;
    }
    state.mix = mix;
    state.mix_user = user;
    SDL_AudioSpec want = {};
    want.freq = sdl_host::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = sdl_host::kBufferFrames;
    want.callback = sdl_host::pull;
    SDL_AudioSpec have;
    state.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!state.audio) {
        sdl_host::say_no_audio("no audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(state.audio, 0);
    return true;
}

void audio_close() {
    if (!state.audio) return;
    SDL_CloseAudioDevice(state.audio);
    state.audio = 0;
    state.mix = nullptr;
    state.mix_user = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void audio_lock() {
    if (state.audio) SDL_LockAudioDevice(state.audio);
}

void audio_unlock() {
    if (state.audio) SDL_UnlockAudioDevice(state.audio);
}

bool audio_pull_may_wait() { return false; }

}  // namespace host

namespace sdl_host {

void pause_audio(bool paused) {
    if (state.audio) SDL_PauseAudioDevice(state.audio, paused ? 1 : 0);
}

}  // namespace sdl_host
