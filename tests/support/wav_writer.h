// The one WAV writer of the tests: RIFF chunks in any order and with any claimed size, the
// plain 44-byte header with any format fields and data size before the given sample bytes
// (so a test can build a broken file as easily as a good one), 16-bit PCM from a function
// of frame and channel, and the names of the virtual CD's track files.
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

// One RIFF chunk: its id, its size (the body's, unless `claimed` says otherwise), the body,
// and the pad byte after an odd body of its own size.
inline std::string RiffChunk(const std::string& id, const std::string& body, uint32_t claimed = UINT32_MAX) {
    std::string c = id + le32(claimed == UINT32_MAX ? uint32_t(body.size()) : claimed) + body;
    if (body.size() % 2 && claimed == UINT32_MAX) c += '\0';
    return c;
}
// A RIFF WAVE file around the chunks.
inline std::string RiffWave(const std::string& chunks) {
    return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// A 44-byte header claiming `dsize` sample bytes, whatever `samples` really holds.
inline std::string WavImage(const std::string& samples, uint32_t dsize, const WavFormat& f = {}) {
    const std::string fmt =
        le16(f.tag) + le16(f.channels) + le32(f.rate) + le32(f.bytes_per_sec) + le16(f.align) + le16(f.bits);
    return "RIFF" + le32(36 + dsize) + "WAVE" + RiffChunk("fmt ", fmt) + RiffChunk("data", samples, dsize);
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

// Where track `track` (from 1) of the virtual CD lies, relative to the game's folder.
inline std::string CdTrackName(int track) {
    return std::string("cdaudio/track") + (track < 10 ? "0" : "") + std::to_string(track) + ".wav";
}

}  // namespace tublo_test
