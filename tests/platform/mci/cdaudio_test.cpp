// mciSendCommandA and the virtual CD drive: discs of generated tracks in cdaudio/, track
// counts and lengths in MSF, TMSF play from a track through to the end of the disc, the
// drive playing on after its device is closed, stop, missing drive or disc, refusals.
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cd_fixture.h"

namespace {

using namespace cdtest;
using mcitest::listen;
using mcitest::peak;

// Track t holds the constant t * 1000 on the left and its negative on the right.
int16_t level(int track) { return static_cast<int16_t>(track * 1000); }

// The lengths are in sample frames, not CD frames, and entry i becomes track i + 1. The folder is
// created but never emptied, so a test that puts in a second disc has to remove cdaudio itself
// first, or tracks of a longer old disc would stay behind the new ones.
void make_disc(const std::vector<uint32_t>& lengths) {
    std::filesystem::create_directories("cdaudio");
    for (size_t i = 0; i < lengths.size(); ++i) {
        const int t = static_cast<int>(i) + 1;
        mcitest::write_wav(tublo_test::CdTrackName(t), 44100, 2, lengths[i], [t](uint32_t, unsigned c) {
            return static_cast<int16_t>(c == 0 ? level(t) : -level(t));
        });
    }
}

using CdAudioTest = cdtest::CdTest;

// Sums the expected lengths in CD frames, 75 to the second, and converts them to minutes, seconds
// and frames. Twelve tracks take the numbering past one digit.
TEST_F(CdAudioTest, TracksAreCountedAndMeasuredInMsf) {
    // Track 1 lasts 2 s 20 frames; track t > 1 lasts 10 * t frames.
    std::vector<uint32_t> lengths = {(2 * 75 + 20) * kCdFrame};
    // These tracks run from 20 to 120 CD frames, so from track 8 on a length carries into the
    // seconds: 80 frames reads as 1 s 5 frames.
    for (uint32_t t = 2; t <= 12; ++t) lengths.push_back(10 * t * kCdFrame);
    make_disc(lengths);
    const MCIDEVICEID id = open_cd();
    EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS), 12u);
    EXPECT_EQ(status(id, MCI_STATUS_MEDIA_PRESENT), static_cast<DWORD_PTR>(TRUE));
    EXPECT_EQ(status(id, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_STOP));

    // 170 CD frames are 2 s 20 frames, and 20 is 0x14 in the third byte. The literal pins the byte
    // order itself, which a comparison with MCI_MAKE_MSF alone would not show.
    const DWORD_PTR first = status(id, MCI_STATUS_LENGTH, 1);
    EXPECT_EQ(first, 0x00140200u) << "minutes in the lowest byte, seconds next, frames third";
    EXPECT_EQ(MCI_MSF_MINUTE(first) * 60 + MCI_MSF_SECOND(first), 2);
    for (DWORD t = 2; t <= 12; ++t)
        EXPECT_EQ(status(id, MCI_STATUS_LENGTH, t), MCI_MAKE_MSF(0, 10 * t / 75, 10 * t % 75)) << t;
    // Without a track the length is the whole disc's: 170 frames for track 1 and 10 * (2 + ... +
    // 12) = 770 for the rest, 940 together, or 12 s 40 frames. Track 3 starts after the first two,
    // at 170 + 20 = 190 frames, or 2 s 40 frames.
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), MCI_MAKE_MSF(0, (170 + 770) / 75, (170 + 770) % 75));
    EXPECT_EQ(status(id, MCI_STATUS_POSITION, 3), MCI_MAKE_MSF(0, (170 + 20) / 75, (170 + 20) % 75));

    // This form of status hands back the error code, so a refusal can be checked; the shorter form
    // returns the value itself.
    DWORD_PTR out;
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH, &out, 13), static_cast<MCIERROR>(MCIERR_OUTOFRANGE));

    ASSERT_EQ(set_format(id, MCI_FORMAT_TMSF), 0u);
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH, 1), 0x00140200u) << "a track's length stays MSF in TMSF";
    EXPECT_EQ(status(id, MCI_STATUS_POSITION, 3), MCI_MAKE_TMSF(3, 0, 0, 0));
    // 170 frames / 75 is 2.2666... s, and the milliseconds are cut off rather than rounded, hence
    // 2266 and not 2267.
    ASSERT_EQ(set_format(id, MCI_FORMAT_MILLISECONDS), 0u);
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH, 1), 2266u);
    EXPECT_EQ(status(id, MCI_STATUS_TIME_FORMAT), static_cast<DWORD_PTR>(MCI_FORMAT_MILLISECONDS));
    EXPECT_EQ(close_cd(id), 0u);

    // Each open starts in MSF again.
    const MCIDEVICEID again = open_cd();
    EXPECT_EQ(status(again, MCI_STATUS_TIME_FORMAT), static_cast<DWORD_PTR>(MCI_FORMAT_MSF));
    EXPECT_EQ(close_cd(again), 0u);
}

TEST_F(CdAudioTest, TmsfPlayFromATrackPlaysOnToTheEndOfTheDisc) {
    std::vector<uint32_t> lengths;
    // Tracks of 3100 to 4200 sample frames, none a whole number of 588-sample CD frames, so a
    // drive that padded or cut tracks to CD frames would fail the comparison below.
    for (uint32_t t = 1; t <= 12; ++t) lengths.push_back(3000 + 100 * t);
    make_disc(lengths);
    ASSERT_EQ(play_track(3), 0u);
    const auto audio = listen(1000);

    // Walks the recording sample by sample with one running index across all ten tracks, so a gap
    // or a lost sample at a boundary shifts everything after it and fails there. The tracks add up
    // to 37500 frames, about 850 ms, which leaves silence at the end of the 1000 ms heard.
    size_t frame = 0;
    for (int t = 3; t <= 12; ++t) {
        const uint32_t n = lengths[static_cast<size_t>(t) - 1];
        for (uint32_t i = 0; i < n; ++i, ++frame) {
            ASSERT_EQ(audio[2 * frame], level(t)) << "track " << t << " frame " << i;
            ASSERT_EQ(audio[2 * frame + 1], -level(t)) << "track " << t << " frame " << i;
        }
    }
    EXPECT_EQ(peak(audio, frame), 0) << "silence after the last track";

    const MCIDEVICEID id = open_cd();
    EXPECT_EQ(status(id, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_STOP));
    // From inside a track, in TMSF, and up to a point in MSF.
    ASSERT_EQ(set_format(id, MCI_FORMAT_TMSF), 0u);
    // Track 5 holds 3500 sample frames and the play starts 2 * 588 = 1176 in, so 2324 are left
    // before track 6 follows. That boundary lies well inside the 4410 frames that 100 ms yields.
    ASSERT_EQ(play(id, MCI_FROM, MCI_MAKE_TMSF(5, 0, 0, 2)), 0u);
    const auto inside = listen(100);
    const size_t rest_of_5 = lengths[4] - 2 * kCdFrame;
    EXPECT_EQ(inside[2 * (rest_of_5 - 1)], level(5));
    EXPECT_EQ(inside[2 * rest_of_5], level(6));
    ASSERT_EQ(set_format(id, MCI_FORMAT_MSF), 0u);
    // Positions are read in the format set last, so the switch back to MSF has to come before this
    // play. The end point is exclusive: frames 0 to 3 give 3 * 588 = 1764 sample frames, all from
    // track 1, then silence. The play also replaces the one still running from track 5.
    ASSERT_EQ(play(id, MCI_FROM | MCI_TO, MCI_MAKE_MSF(0, 0, 0), MCI_MAKE_MSF(0, 0, 3)), 0u);
    const auto span = listen(100);
    EXPECT_EQ(span[2 * (3 * kCdFrame - 1)], level(1));
    EXPECT_EQ(peak(span, 3 * kCdFrame), 0);
    EXPECT_EQ(close_cd(id), 0u);
}

// Checks both sides of the range, 0 and past the last track, and that a refused play starts no
// sound. Track 5, the last one, must still play.
TEST_F(CdAudioTest, ATrackBeyondTheDiscIsRefused) {
    make_disc({4410, 4410, 4410, 4410, 4410});
    const MCIDEVICEID id = open_cd();
    EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS), 5u);
    ASSERT_EQ(close_cd(id), 0u);
    EXPECT_EQ(play_track(7), static_cast<MCIERROR>(MCIERR_OUTOFRANGE));
    EXPECT_EQ(play_track(0), static_cast<MCIERROR>(MCIERR_OUTOFRANGE));
    EXPECT_EQ(peak(listen(200)), 0);
    EXPECT_EQ(play_track(5), 0u);
    EXPECT_GT(peak(listen(50)), 0);
}

TEST_F(CdAudioTest, NoFolderIsNoDriveAndAnEmptyOneIsNoDisc) {
    MCIDEVICEID id = 12345;
    EXPECT_EQ(open_cd(&id), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));

    std::filesystem::create_directories("cdaudio");
    mcitest::write_file("cdaudio/readme.txt", {'h', 'i'});
    // Having a file for track 2 does not help: the count needs a track 1 to start from, so the
    // folder makes a drive without a disc. The open therefore succeeds while counts, lengths and
    // plays are refused.
    mcitest::write_file("cdaudio/track02.wav", {});  // no track 1: no tracks at all
    ASSERT_EQ(open_cd(&id), 0u);
    DWORD_PTR out;
    EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS, &out), static_cast<MCIERROR>(MCIERR_DEVICE_NOT_READY));
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH, &out, 1), static_cast<MCIERROR>(MCIERR_DEVICE_NOT_READY));
    EXPECT_EQ(status(id, MCI_STATUS_MEDIA_PRESENT), static_cast<DWORD_PTR>(FALSE));
    EXPECT_EQ(status(id, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_OPEN));
    // The device is still in MSF here, but the missing disc is reported rather than anything about
    // the position.
    EXPECT_EQ(play(id, MCI_FROM, MCI_MAKE_TMSF(1, 0, 0, 0)), static_cast<MCIERROR>(MCIERR_DEVICE_NOT_READY));
    EXPECT_EQ(close_cd(id), 0u);
}

TEST_F(CdAudioTest, TheDrivePlaysOnAfterCloseUntilAStop) {
    make_disc({44100, 44100});
    // The capture spans just the one play_track call and is stopped before the device is opened
    // again, because the text compared at the end holds exactly the four commands that call sends.
    tublo_test::TraceCapture trace;
    ASSERT_EQ(play_track(1), 0u);
    trace.stop();
    EXPECT_EQ(peak(listen(200)), level(1));

    MCIDEVICEID id = open_cd();
    EXPECT_EQ(status(id, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_PLAY));
    ASSERT_EQ(set_format(id, MCI_FORMAT_TMSF), 0u);
    // The position follows what listen has drawn from the mixer: 200 ms is 8820 sample frames, and
    // 8820 / 588 = 15.
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(1, 0, 0, 15));  // 200 ms is 15 frames
    EXPECT_EQ(status(id, MCI_STATUS_CURRENT_TRACK), 1u);
    EXPECT_EQ(mciSendCommandA(id, MCI_STOP, 0, 0), 0u);
    EXPECT_EQ(close_cd(id), 0u);
    EXPECT_EQ(peak(listen(100)), 0);

    id = open_cd();
    EXPECT_EQ(status(id, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_STOP));
    ASSERT_EQ(play(id, 0, 0), 0u);  // no MCI_FROM: on from where it stopped
    EXPECT_EQ(close_cd(id), 0u);
    // The stopped drive kept its place while 100 ms of silence went by, so 44100 - 8820 = 35280
    // frames of track 1 are left before track 2 begins.
    const auto rest = listen(1000);
    EXPECT_EQ(rest[2 * (44100 - 8820 - 1)], level(1));
    EXPECT_EQ(rest[2 * (44100 - 8820)], level(2));

    EXPECT_EQ(trace.text(),
              "0 cd MCI_OPEN 0x3000 0\n0 cd MCI_SET 0x400 0\n0 cd MCI_PLAY 0x4 0\n0 cd MCI_CLOSE 0x0 0\n");
}

// Track 1 is one second of mono FLAC at 22050 Hz, track 2 a stereo WAV at 11025 Hz. Lengths are
// measured after resampling: 1102 frames become 4408, which is 7 whole CD frames, the remainder
// dropped.
TEST_F(CdAudioTest, TracksOfOtherRatesAndFormatsAreResampled) {
    std::filesystem::create_directories("cdaudio");
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open("cdaudio/track01.flac", SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(22050, 5000);
    ASSERT_EQ(sf_write_short(f, samples.data(), 22050), 22050);
    sf_close(f);
    // A ramp at 11025 Hz: each output frame lies a quarter of the way further on.
    mcitest::write_wav("cdaudio/track02.wav", 11025, 2, 1102, [](uint32_t i, unsigned c) {
        return static_cast<int16_t>(c == 0 ? 8 * static_cast<int>(i) : -8 * static_cast<int>(i));
    });

    const MCIDEVICEID id = open_cd();
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH, 1), MCI_MAKE_MSF(0, 1, 0));
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH, 2), MCI_MAKE_MSF(0, 0, 4408 / kCdFrame));
    ASSERT_EQ(set_format(id, MCI_FORMAT_TMSF), 0u);
    ASSERT_EQ(play(id, MCI_FROM, MCI_MAKE_TMSF(1, 0, 0, 74)), 0u);  // the last frame of track 1
    EXPECT_EQ(close_cd(id), 0u);
    const auto audio = listen(200);
    EXPECT_EQ(audio[0], 5000);
    EXPECT_EQ(audio[1], 5000) << "mono plays on both sides";
    // The play began at frame 74 of 75, so just one CD frame of track 1 is heard before track 2.
    const size_t t2 = kCdFrame;
    // The source rises by 8 a frame and four output frames cover each source frame, so the output
    // rises by 2: at k = 5 the source position is 1.25, and 8 * 1.25 = 10. Repeating the nearest
    // source frame instead would give 8 there.
    for (size_t k = 0; k < 40; ++k) {
        ASSERT_EQ(audio[2 * (t2 + k)], static_cast<int16_t>(2 * k)) << k;
        ASSERT_EQ(audio[2 * (t2 + k) + 1], static_cast<int16_t>(-2 * static_cast<int>(k))) << k;
    }
}

TEST_F(CdAudioTest, AChangedDiscIsNoticedAtTheNextOpen) {
    make_disc({44100, 44100, 44100});
    ASSERT_EQ(play_track(1), 0u);
    EXPECT_GT(peak(listen(50)), 0);
    // The first disc is still playing when its files go. The next open has to see the new folder,
    // count four tracks instead of three and end the old play.
    std::filesystem::remove_all("cdaudio");
    make_disc({4410, 4410, 4410, 4410});
    const MCIDEVICEID id = open_cd();
    EXPECT_EQ(status(id, MCI_STATUS_NUMBER_OF_TRACKS), 4u);
    EXPECT_EQ(status(id, MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_STOP))
        << "taking the disc out stops it";
    EXPECT_EQ(close_cd(id), 0u);
    EXPECT_EQ(peak(listen(50)), 0);
}

TEST_F(CdAudioTest, RefusedMessagesAndInjectedFailures) {
    make_disc({4410});
    // Makes the very next mciSendCommandA call fail, which is the open below. The open by name
    // after it succeeds, and its odd capitals show that the type name is matched in any case.
    headless::arm_failure("mciSendCommandA", 1);
    MCIDEVICEID failed;
    EXPECT_NE(open_cd(&failed), 0u);
    MCI_OPEN_PARMSA by_name{};
    by_name.lpstrDeviceType = "CDAudio";
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&by_name)), 0u);
    const MCIDEVICEID id = by_name.wDeviceID;

    MCI_OPEN_PARMSA sequencer{};
    // With MCI_OPEN_TYPE_ID the pointer field carries a numeric type instead of a string, hence
    // the cast.
    sequencer.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_SEQUENCER));
    MCI_STATUS_PARMS st{};
    // One record serves two cases: without MCI_STATUS_ITEM the item is not looked at and counts as
    // missing, with the flag 99 is an item the drive does not know.
    st.dwItem = 99;
    struct Case {
        const char* what;
        MCIDEVICEID device;
        UINT message;
        DWORD_PTR flags;
        void* param;
        MCIERROR expected;
    } cases[] = {
        {"sequencer by type ID", 0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, &sequencer,
         MCIERR_CANNOT_LOAD_DRIVER},
        {"open without a record", 0, MCI_OPEN, MCI_OPEN_TYPE, nullptr, MCIERR_NULL_PARAMETER_BLOCK},
        {"a device never opened", id + 1000, MCI_STOP, 0, nullptr, MCIERR_INVALID_DEVICE_ID},
        {"status without an item", id, MCI_STATUS, MCI_WAIT, &st, MCIERR_MISSING_PARAMETER},
        {"an unknown status item", id, MCI_STATUS, MCI_STATUS_ITEM, &st, MCIERR_UNSUPPORTED_FUNCTION},
        {"play from without a record", id, MCI_PLAY, MCI_FROM, nullptr, MCIERR_NULL_PARAMETER_BLOCK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mciSendCommandA(c.device, c.message, c.flags, reinterpret_cast<DWORD_PTR>(c.param)),
                  c.expected)
            << c.what;
    EXPECT_EQ(set_format(id, MCI_FORMAT_FRAMES), static_cast<MCIERROR>(MCIERR_BAD_TIME_FORMAT));
    // The disc is 4410 sample frames, 7 whole CD frames. Both points lie on it, so the refusal is
    // for the end coming before the start; the next play is refused because one second lies beyond
    // the disc.
    EXPECT_EQ(play(id, MCI_FROM | MCI_TO, MCI_MAKE_MSF(0, 0, 5), MCI_MAKE_MSF(0, 0, 1)),
              static_cast<MCIERROR>(MCIERR_OUTOFRANGE));
    EXPECT_EQ(play(id, MCI_FROM, MCI_MAKE_MSF(0, 1, 0)), static_cast<MCIERROR>(MCIERR_OUTOFRANGE));
    EXPECT_EQ(close_cd(id), 0u);
    // Closing ends the ID, so a second close is an error and not a silent success.
    EXPECT_EQ(close_cd(id), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));

    headless::set_audio_enabled(false);
    EXPECT_EQ(play_track(1), static_cast<MCIERROR>(MCIERR_HARDWARE)) << "no audio output";
}

}  // namespace
