// A headless host with a window and the game's sound device started, for the sound tests;
// DS_Fini runs after each test so no slot outlives it; a scratch working directory; small
// WAV images.
#pragma once
#include <gtest/gtest.h>
#include <headless.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DS_FUNCT.h"
#include "display_fixture.h"
#include "scratch_dir.h"
#include "test_window.h"

// Little-endian fields.
inline std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
inline std::string U32(uint32_t v) { return U16(uint16_t(v & 0xFFFF)) + U16(uint16_t(v >> 16)); }

struct WavFormat {
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 11025, bytes_per_sec = 11025;
    uint16_t align = 1, bits = 8;
};

// A 44-byte header claiming `dsize` sample bytes, followed by `samples`.
inline std::string WavImage(const std::string& samples, uint32_t dsize, const WavFormat& f = {}) {
    return "RIFF" + U32(36 + dsize) + "WAVE" + "fmt " + U32(16) + U16(f.tag) + U16(f.channels) + U32(f.rate) +
           U32(f.bytes_per_sec) + U16(f.align) + U16(f.bits) + "data" + U32(dsize) + samples;
}
inline std::string WavImage(const std::string& samples) {
    return WavImage(samples, uint32_t(samples.size()));
}

// The trace lines written while `body` runs, each without its frame prefix.
using tublo_test::traced;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    void TearDown() override { DS_Fini(); }

    // A fresh host (fault counts from zero) and device, as at start-up.
    void Restart() {
        DS_Fini();
        headless::reset();
        ASSERT_NE(nullptr, CreateTestWindow());
        ASSERT_TRUE(DS_Init());
    }

    // The whole of slot num's buffer.
    static std::string SlotBytes(int num) {
        LPVOID p1 = NULL, p2 = NULL;
        DWORD n1 = 0, n2 = 0;
        if (lpDSBSounds[num]->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER) != DS_OK)
            return "<lock failed>";
        std::string bytes(static_cast<const char*>(p1), n1);
        if (p2) bytes.append(static_cast<const char*>(p2), n2);
        lpDSBSounds[num]->Unlock(p1, n1, p2, n2);
        return bytes;
    }

    ScratchDir dir;  // the working directory while the test runs
};
