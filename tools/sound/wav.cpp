// Sound finishing and the canonical WAV writer (see wav.h).
// Rounding is std::lround on doubles, so the bytes depend only on the rendered samples.
#include "wav.h"

#include <cmath>

namespace sfx {

void finish(std::vector<double>& s, uint32_t rate, double fade_in, double fade_out) {
    // One-pole DC blocker (corner near 3 Hz at 22 kHz): the asymmetric waves of the
    // voice and the thumps would otherwise leave an offset that clicks on start and stop.
    double x1 = 0, y1 = 0;
    for (double& v : s) {
        const double y = v - x1 + 0.999 * y1;
        x1 = v;
        y1 = y;
        v = y;
    }
    const size_t in = static_cast<size_t>(fade_in * rate);
    const size_t out = static_cast<size_t>(fade_out * rate);
    for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= static_cast<double>(i) / in;
    for (size_t i = 0; i < out && i < s.size(); ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / out;
    double peak = 0;
    for (double v : s) peak = std::fmax(peak, std::fabs(v));
    if (peak > 0)
        for (double& v : s) v *= kPeak / peak;
}

namespace {
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void tag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }
}  // namespace

std::vector<uint8_t> wav_image(const std::vector<double>& samples, uint32_t rate) {
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + data);
    tag(b, "RIFF");
    put32(b, 36 + data);
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, rate);
    put32(b, rate * 2);  // bytes per second
    put16(b, 2);         // block alignment
    put16(b, 16);        // bits per sample
    tag(b, "data");
    put32(b, data);
    for (double v : samples) {
        long q = std::lround(v * 32767.0);
        if (q > 32767) q = 32767;
        if (q < -32768) q = -32768;
        put16(b, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return b;
}

}  // namespace sfx
