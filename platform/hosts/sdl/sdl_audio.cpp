// The sdl host's audio: one output device at 44100 Hz, 16-bit stereo, 1024-frame buffer
// (SDL converts if the device wants otherwise), pulling from the layer's mixer on SDL's
// audio thread. The layer's audio lock is the device's lock. Paused with the game, the
// device plays silence and pulls nothing, so the mixer goes on where it stopped. Without a
// sound card the game plays silent and says so once; ALSA's own complaints (a dozen lines
// as SDL tries its devices) go to the debug output only.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "sdl_host.h"

namespace sdl_host {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;

void SDLCALL pull(void*, Uint8* stream, int bytes) {
    state.mix(reinterpret_cast<int16_t*>(stream), bytes / 4, state.mix_user);
}

// One line on stderr the first time there is no sound; the game runs silent.
void say_no_audio(const char* what) {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "Tublo: %s (%s); playing without sound\n", what, SDL_GetError());
}

// ALSA's error lines, for whoever has TUBLO_DEBUG set.
void alsa_error(const char* file, int line, const char* function, int, const char* format, ...) {
    char text[512];
    int n = std::snprintf(text, sizeof text, "ALSA: %s:%d (%s): ", file ? file : "?", line,
                          function ? function : "?");
    if (n < 0 || n >= static_cast<int>(sizeof text)) n = 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, sizeof text - static_cast<size_t>(n), format ? format : "", args);
    va_end(args);
    host::debug_output(text);
    host::debug_output("\n");
}

// ALSA prints its errors on stderr unless told otherwise, and SDL tries its devices before
// it gives up on a machine without a card. The library SDL loads is the one loaded here
// (kept loaded), so the handler set here is the one its errors meet.
void hush_alsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(alsa_error);
}

}  // namespace
}  // namespace sdl_host

using sdl_host::state;

namespace host {

bool audio_open(MixFunction mix, void* user) {
    if (!mix) return false;
    if (state.audio) audio_close();
    sdl_host::hush_alsa();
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
