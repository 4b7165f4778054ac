// Sound effects: a voiced "ow" through gliding formant filters, and two gun shots
// built from filtered noise bursts and pitch-dropping thumps. All lengths, seeds and
// curves are fixed here; tweak the numbers, re-run tublo-sfx, listen.
#include "effects.h"

#include <cstddef>
#include <cstdint>

#include "dsp.h"

namespace sfx {

namespace {
std::size_t samples_for(double seconds) { return static_cast<size_t>(seconds * kRate); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

std::vector<double> render_ow() {
    const double len = 0.32;
    std::vector<double> out(samples_for(len));
    Noise breath(0x0DEC0DE5u);
    Biquad f1, f2, f3;
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate, u = t / len;
        // Pitch falls from 260 to 150 Hz with a small wobble: a pained, not sung, "ow".
        const double hz = 260.0 * pow2(-0.8 * u) * (1.0 + 0.015 * sin_cycles(t * 23.0));
        const double dt = hz / kRate;
        phase += dt;
        phase -= static_cast<double>(static_cast<long>(phase));
        // Glottal source: a narrow pulse is rich in harmonics for the formants to shape.
        const double src = blep_pulse(phase, dt, 0.3) + 0.15 * breath.next();
        // The vowel moves from "ah" towards "oo": both formants slide down.
        f1.bandpass(lerp(780.0, 480.0, u), 5.0, kRate);
        f2.bandpass(lerp(1250.0, 880.0, u), 7.0, kRate);
        f3.bandpass(2500.0, 9.0, kRate);
        const double voice = f1.process(src) + 0.6 * f2.process(src) + 0.15 * f3.process(src);
        const double env = (t < 0.012 ? t / 0.012 : 1.0) * (u < 0.35 ? 1.0 : exp_d(-(t - 0.35 * len) / 0.07));
        out[i] = voice * env;
    }
    return out;
}

namespace {

// A shot: a noise burst through a low-pass that closes as it dies (bright crack, dull
// tail, like a shot in the open), a sine thump dropping in pitch under it, and for the
// heavy gun a resonant low rumble of the same noise and some overdrive.
struct Shot {
    double length;
    uint32_t seed;
    double cutoff_end, cutoff_sweep, cutoff_tau, q;  // the crack's low-pass, Hz and seconds
    double crack_tau, crack_gain;
    double thump_end, thump_sweep, thump_sweep_tau, thump_tau, thump_gain;
    double rumble_gain;  // 0: none
    double drive;        // 0: clean; else the gain into the soft clipper
};

std::vector<double> render_shot(const Shot& s) {
    std::vector<double> out(samples_for(s.length));
    Noise noise(s.seed);
    Biquad lp, lp2, body;
    body.bandpass(120.0, 1.5, kRate);
    double thump_phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double cutoff = s.cutoff_end + s.cutoff_sweep * exp_d(-t / s.cutoff_tau);
        lp.lowpass(cutoff, s.q, kRate);
        lp2.lowpass(cutoff, 0.7, kRate);
        const double n = noise.next();
        const double crack = lp2.process(lp.process(n)) * attack_decay(t, 0.001, s.crack_tau);
        const double rumble = body.process(n) * attack_decay(t, 0.004, 0.16);
        thump_phase += (s.thump_end + s.thump_sweep * exp_d(-t / s.thump_sweep_tau)) / kRate;
        const double thump = sin_cycles(thump_phase) * attack_decay(t, 0.002, s.thump_tau);
        const double mix = s.crack_gain * crack + s.rumble_gain * rumble + s.thump_gain * thump;
        out[i] = s.drive > 0 ? soft_clip(s.drive * mix) : mix;
    }
    return out;
}

}  // namespace

std::vector<double> render_gun() {
    // Short and bright; the thump falls from 160 to 55 Hz.
    return render_shot(
        {0.2, 0x6B1A57EDu, 1400, 5600, 0.02, 0.8, 0.028, 1.1, 55, 105, 0.025, 0.045, 0.8, 0, 0});
}

std::vector<double> render_sgun() {
    // Darker and longer, with a boom from 124 down to 34 Hz, overdriven the way a big
    // gun overloads a small speaker.
    return render_shot(
        {0.45, 0x5B16B004u, 500, 3200, 0.05, 0.9, 0.085, 1.0, 34, 90, 0.06, 0.14, 1.0, 1.6, 2.2});
}

}  // namespace sfx
