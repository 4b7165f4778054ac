// A headless host with a window and the game's sound device started, for the sound tests;
// DS_Fini runs after each test so no slot outlives it; a scratch working directory; WAV
// images from the shared writer.
#pragma once
#include <gtest/gtest.h>
#include <headless.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DS_FUNCT.h"
#include "display_fixture.h"
#include "temp_folder.h"
#include "tublo.h"
#include "wav_writer.h"
#include "fresh_start.h"

using tublo_test::le16;
using tublo_test::le32;
using tublo_test::WavFormat;
using tublo_test::WavImage;

// The window the devices want, given to the game as its main window.
inline HWND CreateTestWindow() { return main_window_handle = tublo_test::test_window(); }

// The trace lines written while `body` runs, each without its frame prefix.
using tublo_test::traced;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    void TearDown() override { DS_Fini(); }

    // A fresh host (fault counts from zero) and device, as at start-up.
    void Restart() {
        DS_Fini();
        tublo_test::fresh_start();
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

    tublo_test::WorkingFolder dir;  // the working directory while the test runs
};
