// Shared by the MCI tests: a fresh headless host in a scratch working directory (the MCI
// devices find TUBLO.MID and cdaudio/ relative to it), small files written by the tests
// (a MIDI piece, WAV tracks from the shared writer), and what the mixer played while the clock advanced.
#pragma once
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "headless.h"
#include "temp_folder.h"
#include "wav_writer.h"

namespace mcitest {

// A fresh host, working in a folder of the test's own.
class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        folder_.emplace();
    }
    void TearDown() override { folder_.reset(); }

    std::optional<tublo_test::WorkingFolder> folder_;
};

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    tublo_test::write_file(path, bytes);
}

// A 16-bit PCM WAV whose sample(frame, channel) gives every value.
inline void write_wav(const std::string& path, unsigned rate, unsigned channels, uint32_t frames,
                      const std::function<int16_t(uint32_t, unsigned)>& sample) {
    tublo_test::write_file(path, tublo_test::Pcm16Wav(rate, uint16_t(channels), frames, sample));
}

// The audio mixed while the clock advances by `ms`, interleaved stereo.
inline std::vector<int16_t> listen(uint32_t ms) {
    const size_t before = headless::captured_audio().size();
    headless::advance_clock(ms);
    const auto& all = headless::captured_audio();
    return std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

inline int peak(const std::vector<int16_t>& audio, size_t from_frame = 0, size_t to_frame = SIZE_MAX) {
    int p = 0;
    for (size_t i = 2 * from_frame; i < audio.size() && i < 2 * to_frame; ++i)
        p = std::max(p, std::abs(audio[i]));
    return p;
}

}  // namespace mcitest
