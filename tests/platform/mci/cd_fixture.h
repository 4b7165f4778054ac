// Shared by the CD tests: a FLAC track whose header may claim more frames than it holds,
// and a fixture that leaves the drive stopped after each test (the drive outlives its
// devices and the test); the device calls are in cd_device.h.
#pragma once
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cd_device.h"
#include "mci_fixture.h"

namespace cdtest {

// A 16-bit FLAC of `frames` mono frames, sample(frame) each, whose header then claims
// `claimed` frames (the 36-bit count of its stream info block).
inline void write_flac(const std::string& path, int rate, uint32_t frames, uint64_t claimed,
                       const std::function<int16_t(uint32_t)>& sample) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) samples[i] = sample(i);
    ASSERT_EQ(sf_write_short(f, samples.data(), frames), static_cast<sf_count_t>(frames));
    sf_close(f);
    // "fLaC", the block header, then the stream info: the count is the low 36 bits of
    // bytes 21 to 25.
    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    unsigned char head[26];
    ASSERT_EQ(std::fread(head, 1, sizeof head, file), sizeof head);
    head[21] = static_cast<unsigned char>((head[21] & 0xF0) | ((claimed >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) head[22 + i] = static_cast<unsigned char>(claimed >> (24 - 8 * i));
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(head, 1, sizeof head, file);
    std::fclose(file);
}

class CdTest : public mcitest::ScratchDirTest {
protected:
    void TearDown() override {
        MCIDEVICEID id;
        if (open_cd(&id) == 0) {
            mciSendCommandA(id, MCI_STOP, 0, 0);
            close_cd(id);
        }
        ScratchDirTest::TearDown();
    }
};

}  // namespace cdtest
