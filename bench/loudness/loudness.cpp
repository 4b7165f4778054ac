// tublo-loudness FILE...: the level of 16-bit sound, raw stereo at 44.1 kHz (what SDL's disk
// audio driver writes) or a .wav of 16-bit PCM at 22.05 or 44.1 kHz: the peak, the RMS over
// the parts that sound (50 ms windows above -60 dBFS) and the RMS of the loudest 400 ms
// (silence after a shorter sound), each in dB of full scale. bench/loudness/run.sh records
// the game's music and effects and prints these for each.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

double db(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -120.0; }

// The louder channel of each frame as a share of full scale, at 44.1 kHz.
bool read_sound(const char* path, std::vector<double>* mono) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    int channels = 2, repeat = 1;
    const std::string name(path);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0) {
        // The canonical 44-byte header our tools write: channels at 22, the rate at 24.
        uint8_t header[44];
        if (std::fread(header, 1, 44, f) != 44 || std::memcmp(header, "RIFF", 4) != 0) {
            std::fclose(f);
            return false;
        }
        channels = header[22] == 1 ? 1 : 2;
        const uint32_t rate = header[24] | header[25] << 8 | header[26] << 16 | uint32_t(header[27]) << 24;
        repeat = rate == 22050 ? 2 : 1;
    }
    int16_t frame[2];
    while (std::fread(frame, sizeof(int16_t), size_t(channels), f) == size_t(channels)) {
        const double l = std::fabs(frame[0] / 32768.0), r = std::fabs(frame[channels - 1] / 32768.0);
        for (int i = 0; i < repeat; ++i) mono->push_back(l > r ? l : r);
    }
    std::fclose(f);
    return true;
}

bool report(const char* path) {
    std::vector<double> mono;
    if (!read_sound(path, &mono)) {
        std::fprintf(stderr, "tublo-loudness: cannot read %s\n", path);
        return false;
    }
    const size_t length = mono.size();
    if (mono.size() < kRate * 2 / 5) mono.resize(kRate * 2 / 5, 0.0);
    double peak = 0;
    for (double v : mono) peak = v > peak ? v : peak;
    // Gated RMS: the 50 ms windows that sound at all.
    const size_t window = kRate / 20;
    double sum = 0;
    size_t counted = 0;
    for (size_t at = 0; at + window <= mono.size(); at += window) {
        double w = 0;
        for (size_t i = at; i < at + window; ++i) w += mono[i] * mono[i];
        if (db(std::sqrt(w / window)) > -60.0) sum += w, counted += window;
    }
    // The loudest 400 ms, in 50 ms steps.
    const size_t span = kRate * 2 / 5;
    double loudest = 0;
    for (size_t at = 0; at + span <= mono.size(); at += window) {
        double w = 0;
        for (size_t i = at; i < at + span; ++i) w += mono[i] * mono[i];
        loudest = w / span > loudest ? w / span : loudest;
    }
    std::printf(
        "%-28s %6.1f s  peak %6.1f dBFS  RMS %6.1f dBFS over %5.1f s sounding  loudest 400 ms %6.1f dBFS\n",
        path, double(length) / kRate, db(peak), counted ? db(std::sqrt(sum / counted)) : -120.0,
        double(counted) / kRate, db(std::sqrt(loudest)));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: tublo-loudness FILE...   (raw 16-bit stereo 44.1 kHz, as SDL's disk driver "
                     "writes, or .wav)\n");
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) ok = report(argv[i]) && ok;
    return ok ? 0 : 1;
}
