// The music voices. Each note is rendered on its own and added into the mix, with
// fresh filters per note and one seeded noise source consumed in note order, so the
// result depends on nothing but the song data.
#include "tune.h"

#include <cmath>

#include "dsp.h"

namespace sfx {

namespace {

constexpr double kTail = 0.6;  // seconds after the last bar for the final notes to ring out

struct Mix {
    std::vector<double>& out;
    double rate;

    // Adds `render(t)` for t from 0 over `seconds`, starting at sample `at`.
    template <typename F>
    void add(size_t at, double seconds, F&& render) {
        const size_t n = static_cast<size_t>(seconds * rate);
        for (size_t i = 0; i < n && at + i < out.size(); ++i)
            out[at + i] += render(static_cast<double>(i) / rate);
    }
};

// Gate envelope: attack, decay to a sustain level, release after `gate` seconds.
double adsr(double t, double gate, double attack, double decay, double sustain, double release) {
    double level;
    if (t < attack)
        level = t / attack;
    else
        level = sustain + (1.0 - sustain) * exp_d(-(t - attack) / decay);
    if (t > gate) level *= exp_d(-(t - gate) / release);
    return level;
}

double triangle(double phase) {
    const double p = phase - std::floor(phase);
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

void lead(Mix& mix, size_t at, double gate, double hz, double vel) {
    double phase = 0;
    const double dt0 = hz / mix.rate;
    mix.add(at, gate + 0.2, [&](double t) {
        // Vibrato sets in after the attack, as a player would lean on a held note.
        const double vib = t > 0.15 ? 0.004 * sin_cycles(5.5 * t) : 0.0;
        const double dt = dt0 * (1.0 + vib);
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        return 0.22 * vel * blep_pulse(phase, dt, 0.25) * adsr(t, gate, 0.004, 0.08, 0.6, 0.035);
    });
}

void bass(Mix& mix, size_t at, double gate, double hz, double vel) {
    mix.add(at, gate + 0.15,
            [&](double t) { return 0.42 * vel * triangle(hz * t) * adsr(t, gate, 0.003, 0.12, 0.7, 0.025); });
}

void pad(Mix& mix, size_t at, double gate, double hz, double vel) {
    mix.add(at, gate + 0.4, [&](double t) {
        // Two slightly detuned triangles make the chord shimmer instead of buzz.
        const double v = triangle(hz * t) + triangle(hz * 1.004 * t);
        return 0.045 * vel * v * adsr(t, gate, 0.09, 0.3, 0.8, 0.12);
    });
}

void drum(Mix& mix, size_t at, int key, double vel, Noise& noise) {
    Biquad f;
    switch (key) {
        case kKick: {
            double phase = 0;
            mix.add(at, 0.35, [&](double t) {
                phase += (45.0 + 85.0 * exp_d(-t / 0.03)) / mix.rate;
                return 0.75 * vel * sin_cycles(phase) * attack_decay(t, 0.002, 0.11);
            });
            break;
        }
        case kSnare:
            f.bandpass(1800.0, 0.7, mix.rate);
            mix.add(at, 0.3, [&](double t) {
                return vel * (0.5 * f.process(noise.next()) * attack_decay(t, 0.001, 0.07) +
                              0.22 * sin_cycles(190.0 * t) * attack_decay(t, 0.001, 0.04));
            });
            break;
        case kClosedHat:
        case kOpenHat: {
            const double tau = key == kOpenHat ? 0.11 : 0.025;
            f.highpass(7000.0, 0.7, mix.rate);
            mix.add(at, tau * 6, [&](double t) {
                return 0.2 * vel * f.process(noise.next()) * attack_decay(t, 0.0005, tau);
            });
            break;
        }
        case kCrash:
            f.highpass(4000.0, 0.7, mix.rate);
            mix.add(at, 1.6, [&](double t) {
                return 0.2 * vel * f.process(noise.next()) * attack_decay(t, 0.001, 0.45);
            });
            break;
        default:
            break;
    }
}

}  // namespace

std::vector<double> render_song(const Song& song, uint32_t rate) {
    const double sixteenth = 60.0 / song.bpm / 4.0;
    std::vector<double> out(static_cast<size_t>((song.bars * 16 * sixteenth + kTail) * rate));
    Mix mix{out, static_cast<double>(rate)};
    Noise noise(0x7B10D00Du);
    for (const Note& n : song.notes) {
        const size_t at = static_cast<size_t>(std::lround(n.start * sixteenth * rate));
        const double len = n.length * sixteenth, vel = n.velocity / 127.0, hz = note_hz(n.pitch);
        switch (n.part) {
            case kLead:
                lead(mix, at, len * 0.88, hz, vel);
                break;
            case kBass:
                bass(mix, at, len * 0.8, hz, vel);
                break;
            case kChords:
                pad(mix, at, len, hz, vel);
                break;
            case kDrums:
                drum(mix, at, n.pitch, vel, noise);
                break;
            default:
                break;
        }
    }
    return out;
}

}  // namespace sfx
