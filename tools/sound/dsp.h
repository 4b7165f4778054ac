// Building blocks of the sound synthesiser: bit-exact maths, a seeded noise source,
// biquad filters and envelopes. Everything is plain double arithmetic (no libm
// transcendental calls), so the same program writes the same bytes on any machine.
// Called by the effect and music renderers while tublo-sfx runs; nothing here is real-time.
#pragma once

#include <cstdint>

namespace sfx {

constexpr double kPi = 3.14159265358979323846;

// sin(2*pi*cycles). The oscillators keep their phase in cycles, so this is the only sine.
double sin_cycles(double cycles);
inline double cos_cycles(double cycles) { return sin_cycles(cycles + 0.25); }
// e^x for audio ranges (|x| < 700); accurate to a few ulps.
double exp_d(double x);
// 2^x, used for pitch glides and MIDI note frequencies.
double pow2(double x);
// Frequency in Hz of MIDI note `note` (69 = A4 = 440 Hz).
double note_hz(double note);
// Soft saturation: odd, monotonic, |result| < 1.
double soft_clip(double x);

// xorshift32 white noise in [-1, 1). Each sound seeds its own so none depends on another.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    double next();

private:
    uint32_t state_;
};

// RBJ-cookbook biquad; coefficients can be retuned every sample for sweeps.
class Biquad {
public:
    void lowpass(double hz, double q, double rate);
    void highpass(double hz, double q, double rate);
    // Band-pass with 0 dB gain at the centre: the formant filter of the voice.
    void bandpass(double hz, double q, double rate);
    double process(double x);

private:
    void set(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Linear attack then exponential decay with time constant `tau` (seconds).
double attack_decay(double t, double attack, double tau);

// Band-limited pulse wave (PolyBLEP) of duty `duty` at phase `phase` (cycles, 0..1)
// advancing by `dt` cycles per sample; keeps the high notes of the lead from aliasing.
double blep_pulse(double phase, double dt, double duty);

}  // namespace sfx
