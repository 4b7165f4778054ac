// Shared by the MCI tests: a fresh headless host in a scratch working directory (the MCI
// devices find TUBLO.MID and cdaudio/ relative to it), small files written by the tests
// (a MIDI piece, WAV tracks from the shared writer), and what the mixer played (audio_capture.h).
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

#include "audio_capture.h"
#include "fresh_start.h"
#include "headless.h"
#include "temp_folder.h"
#include "trace_capture.h"
#include "wav_writer.h"

namespace mcitest {

// A fresh host, working in a folder of the test's own.
class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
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

using tublo_test::listen;
using tublo_test::peak;

}  // namespace mcitest
