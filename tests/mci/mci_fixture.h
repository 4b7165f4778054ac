// Shared by the MCI tests: a fresh headless host in a scratch working directory (the MCI
// devices find TUBLO.MID and cdaudio/ relative to it), small files written by the tests
// (a MIDI piece, WAV tracks), and what the mixer played while the clock advanced.
#pragma once
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "headless.h"

namespace mcitest {

class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        char pattern[] = "/tmp/tublo-mci-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path dir_;
    std::filesystem::path old_;
};

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline void put16(std::vector<uint8_t>& v, unsigned x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// A 16-bit PCM WAV whose sample(frame, channel) gives every value.
inline void write_wav(const std::string& path, unsigned rate, unsigned channels, uint32_t frames,
                      const std::function<int16_t(uint32_t, unsigned)>& sample) {
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    const uint32_t data = frames * channels * 2;
    put32(v, 36 + data);
    for (char c : std::string("WAVEfmt ")) v.push_back(static_cast<uint8_t>(c));
    put32(v, 16);
    put16(v, 1);
    put16(v, channels);
    put32(v, rate);
    put32(v, rate * channels * 2);
    put16(v, channels * 2);
    put16(v, 16);
    for (char c : std::string("data")) v.push_back(static_cast<uint8_t>(c));
    put32(v, data);
    for (uint32_t f = 0; f < frames; ++f)
        for (unsigned c = 0; c < channels; ++c) put16(v, static_cast<uint16_t>(sample(f, c)));
    write_file(path, v);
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
