// The CD music routines over the virtual drive (a cdaudio/ folder of track files in the
// working directory): no drive, no disc, a disc of 12 tracks (only 10 counted), playing from
// a track's low 8 bits, a track the disc does not have, and stopping. The command messages
// and their flags are checked in the trace.
#include <gtest/gtest.h>
#include <headless.h>
#include <mmsystem.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CDMUSIC.h"
#include "cd_device.h"
#include "sound_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class CdMusic : public SoundTest {
protected:
    void TearDown() override {
        StopCD();
        SoundTest::TearDown();
    }

    // cdaudio/track01.wav ... with the given lengths in seconds (8 kHz, 8-bit mono).
    void WriteDisc(const std::vector<int>& seconds) {
        std::filesystem::create_directory(dir.path() / "cdaudio");
        WavFormat f;
        f.rate = f.bytes_per_sec = 8000;
        for (size_t t = 0; t < seconds.size(); t++) {
            const std::string samples(size_t(seconds[t]) * 8000, char(0x80 + t));
            dir.write(tublo_test::CdTrackName(int(t) + 1), WavImage(samples, uint32_t(samples.size()), f));
        }
    }
};

TEST_F(CdMusic, NoDrive) {
    m_nNumberOfTracks = 5;
    Lines lines = traced([] {
        EXPECT_EQ(0, ReadCD());
        PlayCD(2);
        StopCD();
    });
    EXPECT_EQ(0, m_nNumberOfTracks);
    const std::string open_fails = "cd MCI_OPEN 0x3000 " + std::to_string(MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(Lines({open_fails, open_fails, open_fails}), lines);
}

TEST_F(CdMusic, DriveWithoutADisc) {
    WriteDisc({});
    Lines lines = traced([] {
        EXPECT_EQ(0, ReadCD());
        PlayCD(2);
    });
    const std::string not_ready = std::to_string(MCIERR_DEVICE_NOT_READY);
    EXPECT_EQ(Lines({"cd MCI_OPEN 0x3000 0", "cd MCI_STATUS 0x102 " + not_ready, "cd MCI_CLOSE 0x0 0",
                     "cd MCI_OPEN 0x3000 0", "cd MCI_SET 0x400 0", "cd MCI_PLAY 0x4 " + not_ready,
                     "cd MCI_CLOSE 0x0 0"}),
              lines);
}

TEST_F(CdMusic, CountsTenTracksAndTheirLengths) {
    WriteDisc({61, 1, 2, 1, 1, 1, 1, 1, 1, 3, 1, 1});
    m_nTrackLength[10] = -7;
    Lines lines = traced([] { EXPECT_EQ(10, ReadCD()); });
    EXPECT_EQ(10, m_nNumberOfTracks);
    EXPECT_EQ(61, m_nTrackLength[0]);  // 1 minute 1 second
    EXPECT_EQ(2, m_nTrackLength[2]);
    EXPECT_EQ(3, m_nTrackLength[9]);
    EXPECT_EQ(-7, m_nTrackLength[10]);  // tracks 11 and 12 are not measured
    Lines want = {"cd MCI_OPEN 0x3000 0", "cd MCI_STATUS 0x102 0"};
    want.insert(want.end(), 10, "cd MCI_STATUS 0x112 0");
    want.push_back("cd MCI_CLOSE 0x0 0");
    EXPECT_EQ(want, lines);
}

TEST_F(CdMusic, PlaysFromTheTracksLowEightBitsAndStops) {
    WriteDisc({1, 2, 1});
    Lines lines = traced([] { PlayCD(258); });  // 0x102: track 2
    EXPECT_EQ(
        Lines({"cd MCI_OPEN 0x3000 0", "cd MCI_SET 0x400 0", "cd MCI_PLAY 0x4 0", "cd MCI_CLOSE 0x0 0"}),
        lines);
    EXPECT_EQ(DWORD(MCI_MODE_PLAY), cdtest::status_now(MCI_STATUS_MODE));  // on after the close
    EXPECT_EQ(2u, cdtest::status_now(MCI_STATUS_CURRENT_TRACK));

    lines = traced([] { StopCD(); });
    EXPECT_EQ(Lines({"cd MCI_OPEN 0x3000 0", "cd MCI_STOP 0x0 0", "cd MCI_CLOSE 0x0 0"}), lines);
    EXPECT_EQ(DWORD(MCI_MODE_STOP), cdtest::status_now(MCI_STATUS_MODE));
}

TEST_F(CdMusic, ATrackTheDiscDoesNotHavePlaysNothing) {
    WriteDisc({1, 1, 1, 1, 1});
    Lines lines = traced([] { PlayCD(7); });
    EXPECT_EQ(Lines({"cd MCI_OPEN 0x3000 0", "cd MCI_SET 0x400 0",
                     "cd MCI_PLAY 0x4 " + std::to_string(MCIERR_OUTOFRANGE), "cd MCI_CLOSE 0x0 0"}),
              lines);
    EXPECT_EQ(DWORD(MCI_MODE_STOP), cdtest::status_now(MCI_STATUS_MODE));
}

}  // namespace
