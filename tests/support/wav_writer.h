// The one WAV writer of the tests: a 44-byte RIFF header with any format fields and any
// claimed data size followed by the given sample bytes (so a test can build a broken file
// as easily as a good one), and 16-bit PCM from a function of frame and channel.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "bytes.h"

namespace tublo_test {

struct WavFormat {
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 11025, bytes_per_sec = 11025;
    uint16_t align = 1, bits = 8;
};

// The header claims `dsize` sample bytes, whatever `samples` really holds.
inline std::string WavImage(const std::string& samples, uint32_t dsize, const WavFormat& f = {}) {
    return "RIFF" + le32(36 + dsize) + "WAVE" + "fmt " + le32(16) + le16(f.tag) + le16(f.channels) +
           le32(f.rate) + le32(f.bytes_per_sec) + le16(f.align) + le16(f.bits) + "data" + le32(dsize) +
           samples;
}
inline std::string WavImage(const std::string& samples) {
    return WavImage(samples, uint32_t(samples.size()));
}

// 16-bit PCM, `frames` frames of `channels` channels, each sample(frame, channel).
inline std::string Pcm16Wav(uint32_t rate, uint16_t channels, uint32_t frames,
                            const std::function<int16_t(uint32_t, unsigned)>& sample) {
    std::string data;
    data.reserve(size_t(frames) * channels * 2);
    for (uint32_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c) data += le16(uint16_t(sample(i, c)));
    WavFormat f;
    f.channels = channels;
    f.rate = rate;
    f.bytes_per_sec = rate * channels * 2;
    f.align = uint16_t(channels * 2);
    f.bits = 16;
    return WavImage(data, uint32_t(data.size()), f);
}

}  // namespace tublo_test
