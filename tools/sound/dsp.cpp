// Bit-exact maths and the small filters of the synthesiser (see dsp.h).
// The polynomials are plain Taylor series after range reduction: accurate far beyond
// 16-bit audio, and free of libm so the output bytes never depend on the C library.
#include "dsp.h"

#include <cmath>

namespace sfx {

double sin_cycles(double cycles) {
    double p = cycles - std::floor(cycles);  // 0 <= p < 1
    // Fold into [-0.25, 0.25] cycles, where the series converges fast.
    double sign = 1.0;
    if (p >= 0.5) {
        p -= 0.5;
        sign = -1.0;
    }
    if (p > 0.25) p = 0.5 - p;
    const double x = p * 2.0 * kPi;  // |x| <= pi/2
    const double x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n <= 9; ++n) {
        term *= -x2 / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sign * sum;
}

double exp_d(double x) {
    constexpr double kLn2 = 0.69314718055994530942;
    if (x < -700.0) return 0.0;
    const double k = std::floor(x / kLn2 + 0.5);
    const double r = x - k * kLn2;  // |r| <= ln2/2
    double term = 1.0, sum = 1.0;
    for (int n = 1; n <= 14; ++n) {
        term *= r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));  // exact scaling by 2^k
}

double pow2(double x) { return exp_d(x * 0.69314718055994530942); }

double note_hz(double note) { return 440.0 * pow2((note - 69.0) / 12.0); }

double soft_clip(double x) { return x / (1.0 + (x < 0 ? -x : x)); }

double Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

void Biquad::lowpass(double hz, double q, double rate) {
    const double w = hz / rate, c = cos_cycles(w), alpha = sin_cycles(w) / (2.0 * q);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::highpass(double hz, double q, double rate) {
    const double w = hz / rate, c = cos_cycles(w), alpha = sin_cycles(w) / (2.0 * q);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::bandpass(double hz, double q, double rate) {
    const double w = hz / rate, c = cos_cycles(w), alpha = sin_cycles(w) / (2.0 * q);
    set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double Biquad::process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

double attack_decay(double t, double attack, double tau) {
    if (t < 0) return 0.0;
    if (t < attack) return t / attack;
    return exp_d(-(t - attack) / tau);
}

namespace {
// Correction that rounds off a step at phase 0 (t in cycles, dt cycles per sample).
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace

double blep_pulse(double phase, double dt, double duty) {
    double v = phase < duty ? 1.0 : -1.0;
    v += blep(phase, dt);
    double falling = phase - duty;
    if (falling < 0) falling += 1.0;
    v -= blep(falling, dt);
    return v;
}

}  // namespace sfx
