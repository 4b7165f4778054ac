// The sound device and slots on the headless host: start-up with each of its platform calls
// failing, shutdown (and a second one), volume, frequency and pan as the buffer sees them,
// play and stop, and slot numbers that do not exist.
#include <gtest/gtest.h>
#include <headless.h>

#include <string>

#include "DS_FUNCT.h"
#include "sound_fixture.h"
#include "fresh_start.h"

namespace {

TEST(SoundDevice, InitFailuresAndFini) {
    const struct {
        const char* fault;  // operation made to fail on its first call; null: none
        bool audio;         // the host has an audio device
        bool init;          // DS_Init's result
        bool device, primary;
    } rows[] = {
        {nullptr, true, true, true, true},
        {"DirectSoundCreate", true, false, false, false},
        {nullptr, false, false, false, false},  // no audio device
        {"DSSetCooperativeLevel", true, false, true, false},
        {"CreateSoundBuffer", true, true, true, false},  // the primary buffer is not needed
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault ? row.fault : row.audio ? "no fault" : "no audio device");
        tublo_test::fresh_start();
        headless::set_audio_enabled(row.audio);
        if (row.fault) headless::arm_failure(row.fault, 1);
        ASSERT_NE(nullptr, CreateTestWindow());
        EXPECT_EQ(row.init, DS_Init());
        EXPECT_EQ(row.device, lpDS != NULL);
        EXPECT_EQ(row.primary, lpDSBPrimary != NULL);

        EXPECT_TRUE(DS_Fini());
        EXPECT_EQ(nullptr, lpDS);
        EXPECT_EQ(nullptr, lpDSBPrimary);
        EXPECT_TRUE(DS_Fini());  // a second one finds nothing to do
    }
}

class Slots : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        for (int num = 0; num < DS_NUMSOUNDS; num++) {
            dir.write("s.wav", WavImage(std::string(4000, char(num * 16 + 1))));
            ASSERT_TRUE(DS_LoadWAV("s.wav", num)) << num;
        }
    }
};

TEST_F(Slots, FiniStopsAndReleasesEverySlot) {
    std::vector<std::string> lines = traced([] {
        EXPECT_TRUE(DS_Play(1));
        EXPECT_TRUE(DS_Fini());
    });
    for (int num = 0; num < DS_NUMSOUNDS; num++) EXPECT_EQ(nullptr, lpDSBSounds[num]) << num;
    EXPECT_EQ(nullptr, lpDS);
    const std::vector<std::string> want = {"ds play 1", "ds stop 0", "ds stop 1", "ds stop 2", "ds stop 3"};
    EXPECT_EQ(want, lines);
}

TEST_F(Slots, VolumeIsAttenuationInHundredthsOfADecibel) {
    const struct {
        int percent;
        bool accepted;
        LONG volume;  // what the buffer holds afterwards (0 from before when refused)
    } rows[] = {
        {75, true, -750},  {100, true, 0},  {0, true, -3000},
        {50, true, -1500}, {101, false, 0},  // +30: no amplification; not clamped, so refused
        {-300, false, 0},                    // -12000: below the platform's -10000
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.percent);
        ASSERT_TRUE(DS_SetVolume(2, 100));
        EXPECT_EQ(row.accepted, DS_SetVolume(2, row.percent));
        LONG volume = 1;
        ASSERT_EQ(DS_OK, lpDSBSounds[2]->GetVolume(&volume));
        EXPECT_EQ(row.volume, volume);
    }
}

TEST_F(Slots, FrequencyAndPanPassUnchanged) {
    EXPECT_TRUE(DS_SetFreq(3, 22050));
    DWORD freq = 0;
    ASSERT_EQ(DS_OK, lpDSBSounds[3]->GetFrequency(&freq));
    EXPECT_EQ(22050u, freq);
    EXPECT_FALSE(DS_SetFreq(3, 50));  // below the platform's 100 Hz

    EXPECT_TRUE(DS_SetPan(3, -2500));
    LONG pan = 0;
    ASSERT_EQ(DS_OK, lpDSBSounds[3]->GetPan(&pan));
    EXPECT_EQ(-2500, pan);
    EXPECT_FALSE(DS_SetPan(3, 10001));
}

TEST_F(Slots, PlayRestartsFromTheFirstSample) {
    EXPECT_EQ(0, DS_Status(0));
    ASSERT_TRUE(DS_Play(0));
    EXPECT_TRUE(DS_Status(0) & DSBSTATUS_PLAYING);
    headless::advance_clock(100);  // 4000 bytes at 11025 Hz last about 360 ms
    DWORD play = 0;
    lpDSBSounds[0]->GetCurrentPosition(&play, NULL);
    EXPECT_GT(play, 0u);

    ASSERT_TRUE(DS_Play(0));  // still playing: starts over
    lpDSBSounds[0]->GetCurrentPosition(&play, NULL);
    EXPECT_EQ(0u, play);
    EXPECT_TRUE(DS_Status(0) & DSBSTATUS_PLAYING);

    headless::advance_clock(100);
    EXPECT_TRUE(DS_Stop(0));
    EXPECT_EQ(0, DS_Status(0) & DSBSTATUS_PLAYING);
    lpDSBSounds[0]->GetCurrentPosition(&play, NULL);
    EXPECT_EQ(0u, play);  // rewound

    headless::advance_clock(1000);  // a slot plays once, never looping
    ASSERT_TRUE(DS_Play(0));
    headless::advance_clock(1000);
    EXPECT_EQ(0, DS_Status(0) & DSBSTATUS_PLAYING);
}

TEST_F(SoundTest, MissingSlotsFailAndTouchNothing) {
    dir.write("s.wav", WavImage("abcdefgh"));
    dir.write("tublo.aud",
              std::string("ow.wav") + std::string(7, '\0') + le32(52) + '\0' + WavImage("abcdefgh"));
    ASSERT_TRUE(DS_LoadWAV("s.wav", 0));
    for (int num : {-1, 4, 1000, 3}) {  // 3 exists but is empty
        SCOPED_TRACE(num);
        EXPECT_FALSE(DS_Play(num));
        EXPECT_FALSE(DS_Stop(num));
        EXPECT_FALSE(DS_SetVolume(num, 50));
        EXPECT_FALSE(DS_SetFreq(num, 22050));
        EXPECT_FALSE(DS_SetPan(num, 0));
        EXPECT_EQ(-1, DS_Status(num));
        if (num != 3) {
            EXPECT_FALSE(DS_LoadWAV("s.wav", num));
            EXPECT_FALSE(DS_LoadWAVRcs("ow.wav", num));
        }
    }
    EXPECT_EQ("abcdefgh", SlotBytes(0));
    for (int num = 1; num < DS_NUMSOUNDS; num++) EXPECT_EQ(nullptr, lpDSBSounds[num]) << num;
}

}  // namespace
