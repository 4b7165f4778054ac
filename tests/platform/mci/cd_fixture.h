// Shared by the CD tests: the cdaudio device driven the way the game drives it (open,
// time format, play from a track, close), status queries, a FLAC track whose header may
// claim more frames than it holds, and a fixture that leaves the drive stopped after each
// test (the drive outlives its devices and the test).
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

#include "mci_fixture.h"

namespace cdtest {

constexpr uint32_t kCdFrame = 588;  // samples per 1/75 s

inline MCIERROR open_cd(MCIDEVICEID* id) {
    MCI_OPEN_PARMSA p{};
    p.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
    const MCIERROR r =
        mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<DWORD_PTR>(&p));
    *id = p.wDeviceID;
    return r;
}

inline MCIDEVICEID open_cd() {
    MCIDEVICEID id = 0;
    EXPECT_EQ(open_cd(&id), 0u);
    return id;
}

inline MCIERROR close_cd(MCIDEVICEID id) { return mciSendCommandA(id, MCI_CLOSE, 0, 0); }

inline MCIERROR status(MCIDEVICEID id, DWORD item, DWORD_PTR* out, DWORD track = 0) {
    MCI_STATUS_PARMS p{};
    p.dwItem = item;
    p.dwTrack = track;
    const DWORD flags = MCI_STATUS_ITEM | MCI_WAIT | (track ? MCI_TRACK : 0);
    const MCIERROR r = mciSendCommandA(id, MCI_STATUS, flags, reinterpret_cast<DWORD_PTR>(&p));
    *out = p.dwReturn;
    return r;
}

inline DWORD_PTR status(MCIDEVICEID id, DWORD item, DWORD track = 0) {
    DWORD_PTR out = 0xDEAD;
    EXPECT_EQ(status(id, item, &out, track), 0u) << "item " << item << " track " << track;
    return out;
}

inline MCIERROR set_format(MCIDEVICEID id, DWORD format) {
    MCI_SET_PARMS p{};
    p.dwTimeFormat = format;
    return mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&p));
}

inline MCIERROR play(MCIDEVICEID id, DWORD flags, DWORD from, DWORD to = 0) {
    MCI_PLAY_PARMS p{};
    p.dwFrom = from;
    p.dwTo = to;
    return mciSendCommandA(id, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&p));
}

// The game's PlayCD: open, time format TMSF, play from the track, close.
inline MCIERROR play_track(int track) {
    const MCIDEVICEID id = open_cd();
    EXPECT_EQ(set_format(id, MCI_FORMAT_TMSF), 0u);
    const MCIERROR r = play(id, MCI_FROM, MCI_MAKE_TMSF(track, 0, 0, 0));
    EXPECT_EQ(close_cd(id), 0u);
    return r;
}

// The game's StopCD.
inline void stop_cd() {
    const MCIDEVICEID id = open_cd();
    EXPECT_EQ(mciSendCommandA(id, MCI_STOP, 0, 0), 0u);
    EXPECT_EQ(close_cd(id), 0u);
}

// One status item of a device opened for it alone, as ReadCD asks.
inline DWORD_PTR status_now(DWORD item, DWORD track = 0) {
    const MCIDEVICEID id = open_cd();
    const DWORD_PTR out = status(id, item, track);
    EXPECT_EQ(close_cd(id), 0u);
    return out;
}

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
