// The mixer: pulls every playing voice and every source into a float accumulator, chunk by
// chunk, then clips into the host's 16-bit stereo. Resampling is linear interpolation
// between neighbouring frames (a looping voice interpolates across its end into frame 0).
// The state lives in one never-destroyed object so the audio thread can outlive main().
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host.h"

namespace tublo::mixer {
namespace {

constexpr int kChunkFrames = 256;

struct State {
    int users = 0;  // touched only by the game's thread
    std::vector<Voice*> voices;
    std::vector<Source*> sources;
    float master_left = 1.0f;
    float master_right = 1.0f;
    float music = 1.0f;  // the player's volumes
    float effects = 1.0f;
    float accumulator[2 * kChunkFrames];

    State() {
        // Room for the game's handful of buffers and sources without growing later.
        voices.reserve(32);
        sources.reserve(4);
    }
};

State& state() {
    static State* s = new State;  // never destroyed: the audio thread may still be mixing at exit
    return *s;
}

// One frame of the voice's samples, in 16-bit units.
template <int Bits, int Channels>
inline void fetch(const uint8_t* data, uint32_t frame, float* left, float* right) {
    if constexpr (Bits == 8) {
        const uint8_t* p = data + static_cast<size_t>(frame) * Channels;
        *left = (static_cast<int>(p[0]) - 128) * 256.0f;
        *right = Channels == 2 ? (static_cast<int>(p[Channels - 1]) - 128) * 256.0f : *left;
    } else {
        const uint8_t* p = data + static_cast<size_t>(frame) * 2 * Channels;
        // Little-endian 16-bit, read bytewise: buffer memory need not be aligned.
        *left = static_cast<int16_t>(p[0] | (p[1] << 8));
        *right = Channels == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : *left;
    }
}

template <int Bits, int Channels>
void mix_voice(Voice& v, float* acc, int frames, float volume) {
    const float gain_left = v.gain_left * volume, gain_right = v.gain_right * volume;
    const uint64_t step = (static_cast<uint64_t>(v.rate) << 32) / kOutputRate;
    const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
    uint64_t pos = v.position;
    for (int k = 0; k < frames; ++k) {
        if (pos >= end) {
            if (!v.looping) {
                // A sound played once stops at its end; the next Play starts from the top.
                v.playing = false;
                pos = 0;
                break;
            }
            pos %= end;
        }
        const uint32_t i = static_cast<uint32_t>(pos >> 32);
        const uint32_t frac = static_cast<uint32_t>(pos);
        float l, r;
        fetch<Bits, Channels>(v.data, i, &l, &r);
        if (frac != 0) {
            uint32_t j = i + 1;
            if (j >= v.frames) j = v.looping ? 0 : i;
            float l1, r1;
            fetch<Bits, Channels>(v.data, j, &l1, &r1);
            const float t = static_cast<float>(frac) * (1.0f / 4294967296.0f);
            l += (l1 - l) * t;
            r += (r1 - r) * t;
        }
        acc[2 * k] += l * gain_left;
        acc[2 * k + 1] += r * gain_right;
        pos += step;
    }
    v.position = pos;
}

void mix_one(Voice& v, float* acc, int frames, float volume) {
    if (!v.playing || v.frames == 0 || v.data == nullptr) return;
    if (v.bits == 8) {
        if (v.channels == 2)
            mix_voice<8, 2>(v, acc, frames, volume);
        else
            mix_voice<8, 1>(v, acc, frames, volume);
    } else {
        if (v.channels == 2)
            mix_voice<16, 2>(v, acc, frames, volume);
        else
            mix_voice<16, 1>(v, acc, frames, volume);
    }
}

inline int16_t clip(float x) {
    if (x >= 32767.0f) return 32767;
    if (x <= -32768.0f) return -32768;
    return static_cast<int16_t>(std::lrint(x));
}

void mix_callback(int16_t* out, int frames, void* user) {
    State& s = *static_cast<State*>(user);
    while (frames > 0) {
        const int n = std::min(frames, kChunkFrames);
        float* acc = s.accumulator;
        std::fill(acc, acc + 2 * n, 0.0f);
        // The sources are all music: mixed first, so one pass gives them the music volume.
        for (Source* src : s.sources) src->mix(acc, n);
        if (s.music != 1.0f)
            for (int k = 0; k < 2 * n; ++k) acc[k] *= s.music;
        for (Voice* v : s.voices) mix_one(*v, acc, n, v->music ? s.music : s.effects);
        for (int k = 0; k < n; ++k) {
            out[2 * k] = clip(acc[2 * k] * s.master_left);
            out[2 * k + 1] = clip(acc[2 * k + 1] * s.master_right);
        }
        out += 2 * n;
        frames -= n;
    }
}

template <typename T>
void erase_value(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

bool acquire() {
    State& s = state();
    if (s.users == 0 && !host::audio_open(&mix_callback, &s)) return false;
    ++s.users;
    return true;
}

void release() {
    State& s = state();
    if (s.users > 0 && --s.users == 0) host::audio_close();
}

void reset() {
    State& s = state();
    {
        Lock lock;
        for (Voice* v : s.voices) v->playing = false;
        s.master_left = s.master_right = 1.0f;
    }
    if (s.users > 0) host::audio_close();
    s.users = 0;
}

Lock::Lock() { host::audio_lock(); }
Lock::~Lock() { host::audio_unlock(); }

void add_voice(Voice* voice) {
    Lock lock;
    state().voices.push_back(voice);
}

void remove_voice(Voice* voice) {
    Lock lock;
    erase_value(state().voices, voice);
}

void add_source(Source* source) {
    Lock lock;
    state().sources.push_back(source);
}

void remove_source(Source* source) {
    Lock lock;
    erase_value(state().sources, source);
}

void set_master_gain(float left, float right) {
    Lock lock;
    state().master_left = left;
    state().master_right = right;
}

void set_volumes(float music, float effects) {
    Lock lock;
    state().music = music;
    state().effects = effects;
}

float attenuation_gain(long hundredths_db) {
    if (hundredths_db <= -10000) return 0.0f;
    if (hundredths_db >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths_db) / 2000.0));
}

void voice_gains(long volume, long pan, float* left, float* right) {
    const float g = attenuation_gain(volume);
    *left = g * (pan > 0 ? attenuation_gain(-pan) : 1.0f);
    *right = g * (pan < 0 ? attenuation_gain(pan) : 1.0f);
}

void mix(int16_t* out, int frames) { mix_callback(out, frames, &state()); }

}  // namespace tublo::mixer
