// The layer's one audio mixer: every playing sound buffer (PCM 8/16-bit, mono/stereo, any
// rate, linearly interpolated) plus extra sources (the MIDI synthesiser, the CD drive) into
// the host's 44.1 kHz 16-bit stereo output, with clipping. The host device is opened when
// the first user needs it and closed when the last one goes. Nothing here allocates while
// mixing; voice and source lists change only under the audio lock.
#pragma once
#include <cstdint>

namespace tublo::mixer {

constexpr int kOutputRate = 44100;

// What the mixer reads of one sound buffer. Owned by the buffer; the mixer keeps a pointer
// while it is registered. Change any field only while holding a Lock.
struct Voice {
    const uint8_t* data = nullptr;  // the buffer's samples
    uint32_t frames = 0;            // whole sample frames in data
    int channels = 1;               // 1 or 2
    int bits = 16;                  // 8 (unsigned) or 16 (signed)
    uint32_t rate = kOutputRate;    // playback rate in Hz, 100..200000
    float gain_left = 1.0f;         // amplitude factors from volume and pan
    float gain_right = 1.0f;
    bool playing = false;
    bool looping = false;
    bool music = false;  // long enough to be music: the music volume, not the effects'

    uint64_t position = 0;  // play position in frames, 32.32 fixed point
};

// Something mixed besides the buffers. mix() adds `frames` stereo frames (interleaved,
// in 16-bit sample units, unclipped) into `stereo`; it runs on the audio thread with the
// audio lock held, so it must not lock, block for long or allocate.
class Source {
public:
    virtual void mix(float* stereo, int frames) = 0;

protected:
    ~Source() = default;
};

// Called by DirectSoundCreate, the sequencer open and the CD play before they need sound:
// opens the host's audio on the first use. False when the host has no audio device; the
// caller then fails and must not call release().
bool acquire();
// The matching release (device released, sequencer closed, CD stopped): the last one
// closes the host's audio.
void release();

// The layer's reset (layer.h): every registered voice falls silent, the master gains go back
// to 1 and the host's audio output is let go, whoever still held it.
void reset();

// Held while changing anything the mixer reads (Voice fields, a source's shared state).
// Not re-entrant: never call add_/remove_ functions below while holding one.
class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

// Registering takes the lock itself. A registered voice is mixed whenever it is playing.
void add_voice(Voice* voice);
void remove_voice(Voice* voice);
void add_source(Source* source);
void remove_source(Source* source);

// The primary buffer's volume and pan: gains applied to the whole mix. Takes the lock.
void set_master_gain(float left, float right);

// The player's volumes (the desktop settings, set by the program entry before WinMain):
// `music` scales every source (the MIDI sequencer, the CD drive) and every music voice,
// `effects` every other voice. 1 is as made, 0 silence. Kept across reset(), like the
// player's settings. Takes the lock.
void set_volumes(float music, float effects);
// A sound buffer holding at least this long a sound is music (a game plays its music WAV
// from a buffer, its effects from short ones).
constexpr uint32_t kMusicSeconds = 5;

// Gain for an attenuation in hundredths of a decibel (0 = 1.0, -600 about 0.5); -10000
// and below are silence, as DirectSound's minimum volume is.
float attenuation_gain(long hundredths_db);
// Left and right gains for a volume and a pan: a positive pan attenuates the left side by
// that many hundredths of a decibel, a negative one the right side.
void voice_gains(long volume, long pan, float* left, float* right);

// The mix function handed to the host; exposed so tests and benchmarks can pull audio
// without a host device. Fills `frames` interleaved stereo frames.
void mix(int16_t* out, int frames);

}  // namespace tublo::mixer
