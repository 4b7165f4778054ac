// The CD drive playing tracks a piece at a time: a play runs across track boundaries at
// any rate exactly as the tracks resampled whole and laid end to end, from any starting
// point; tracks at absurd rates or of absurd lengths are no tracks, a header claiming
// more than the file holds plays on in silence; the playing track replaced over and over
// while another decodes leaves nothing behind; a real-time output never waits for the
// decoder; the decoding runs where the build says.
#include <dirent.h>
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "cd_fixture.h"
#include "headless.h"
#include "mci/drive.h"

namespace {

using cdtest::kCdFrame;
using cdtest::play_track;
using cdtest::status_now;
using mcitest::listen;
using mcitest::peak;

// Sample values that differ from frame to frame, channel to channel and track to track.
int16_t noise(int track, uint32_t frame, unsigned channel) {
    uint32_t x = (static_cast<uint32_t>(track) * 7919u + frame * 2u + channel) * 2654435761u;
    x ^= x >> 15;
    return static_cast<int16_t>(static_cast<int>(x % 40001u) - 20000);
}

struct TrackShape {
    unsigned rate;
    unsigned channels;
    uint32_t frames;  // source frames; 0 writes a file that is no sound file at all
};

using tublo_test::CdTrackName;

void make_disc(const std::vector<TrackShape>& tracks) {
    std::filesystem::remove_all("cdaudio");
    std::filesystem::create_directories("cdaudio");
    for (size_t i = 0; i < tracks.size(); ++i) {
        const int t = static_cast<int>(i) + 1;
        if (tracks[i].frames == 0) {
            mcitest::write_file(CdTrackName(t), {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
            continue;
        }
        mcitest::write_wav(CdTrackName(t), tracks[i].rate, tracks[i].channels, tracks[i].frames,
                           [t](uint32_t f, unsigned c) { return noise(t, f, c); });
    }
}

inline int16_t to_sample(float v) {
    const long s = std::lrint(v * 32768.0f);
    return static_cast<int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

// Track `t` resampled whole to 44.1 kHz stereo, as a CD player reads it: output frame k
// lies k * rate / 44100 source frames in, between two source frames linearly; mono
// plays on both sides; an unreadable file has no frames.
std::vector<int16_t> whole_track(int t, const TrackShape& shape) {
    std::vector<int16_t> out;
    if (shape.frames == 0) return out;
    const uint64_t n = shape.frames, rate = shape.rate;
    const uint64_t length = (n * 44100 + rate / 2) / rate;
    auto source = [&](uint64_t i, unsigned c) {
        return noise(t, static_cast<uint32_t>(i), shape.channels == 1 ? 0 : c) / 32768.0f;
    };
    for (uint64_t k = 0; k < length; ++k) {
        const uint64_t pos = k * rate, i = pos / 44100;
        const uint64_t j = i + 1 < n ? i + 1 : i;
        const float frac = static_cast<float>(pos % 44100) / 44100.0f;
        for (unsigned c = 0; c < 2; ++c) {
            const float a = i < n ? source(i, c) : 0.0f, b = i < n ? source(j, c) : 0.0f;
            out.push_back(to_sample(a + (b - a) * frac));
        }
    }
    return out;
}

// The first frame at which `heard` differs from `expected` (both interleaved stereo) as
// far as both go, or -1.
long first_difference(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected) {
    for (size_t i = 0; i < expected.size() && i < heard.size(); ++i)
        if (heard[i] != expected[i]) return static_cast<long>(i / 2);
    return -1;
}

class CdStreamTest : public cdtest::CdTest {};

// Rates up, down and far down, mono and stereo, lengths that are no multiple of any
// piece, and an unreadable track in the middle, passed over without a gap.
const std::vector<TrackShape> kMixedDisc = {
    {44100, 2, 5000}, {48000, 1, 9001}, {44100, 2, 0}, {22050, 2, 3001}, {8000, 1, 777}, {384000, 2, 40000},
};

TEST_F(CdStreamTest, APlayRunsOnAcrossTracksExactlyAsTheTracksLaidEndToEnd) {
    make_disc(kMixedDisc);
    std::vector<int16_t> disc;
    std::vector<size_t> starts;  // each track's first frame on the disc
    for (size_t i = 0; i < kMixedDisc.size(); ++i) {
        starts.push_back(disc.size() / 2);
        const auto t = whole_track(static_cast<int>(i) + 1, kMixedDisc[i]);
        disc.insert(disc.end(), t.begin(), t.end());
    }
    ASSERT_EQ(status_now(MCI_STATUS_LENGTH, 3), 0u) << "the unreadable track has no length";

    ASSERT_EQ(play_track(1), 0u);
    const auto all = listen(1000);
    ASSERT_GT(all.size(), disc.size());
    EXPECT_EQ(first_difference(all, disc), -1);
    EXPECT_EQ(peak(all, disc.size() / 2), 0) << "silence after the last track";

    // From inside a resampled track, and from far into the 384 kHz one.
    const struct {
        int track;
        DWORD frames;  // CD frames into the track
    } starts_inside[] = {{2, 3}, {6, 5}};
    for (const auto& s : starts_inside) {
        const MCIDEVICEID id = cdtest::open_cd();
        ASSERT_EQ(cdtest::set_format(id, MCI_FORMAT_TMSF), 0u);
        ASSERT_EQ(cdtest::play(id, MCI_FROM, MCI_MAKE_TMSF(s.track, 0, 0, s.frames)), 0u);
        EXPECT_EQ(cdtest::close_cd(id), 0u);
        const size_t from = starts[static_cast<size_t>(s.track) - 1] + s.frames * kCdFrame;
        const std::vector<int16_t> rest(disc.begin() + static_cast<std::ptrdiff_t>(2 * from), disc.end());
        EXPECT_EQ(first_difference(listen(1000), rest), -1) << "from track " << s.track;
    }

    // Stopped anywhere, a play without a start goes on from exactly there.
    ASSERT_EQ(play_track(1), 0u);
    std::vector<int16_t> heard = listen(97);
    cdtest::stop_cd();
    EXPECT_EQ(peak(listen(20)), 0);
    const MCIDEVICEID id = cdtest::open_cd();
    ASSERT_EQ(cdtest::play(id, 0, 0), 0u);
    EXPECT_EQ(cdtest::close_cd(id), 0u);
    const auto after = listen(1000);
    heard.insert(heard.end(), after.begin(), after.end());
    EXPECT_EQ(first_difference(heard, disc), -1);
}

TEST_F(CdStreamTest, AFileAtAnAbsurdRateIsNoTrack) {
    const struct Case {
        unsigned rate;
        uint32_t frames;
        bool track;
    } cases[] = {
        {1, 50000, false},      // 100 KB at 1 Hz: hours of sound from a few bytes
        {999, 4000, false},     // just under the lowest rate
        {384001, 4000, false},  // just over the highest
        {1000, 49999, true},    // the lowest: 100 KB lasts 50 s
        {384000, 40000, true},  // the highest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        make_disc({{c.rate, 1, c.frames}});
        ASSERT_EQ(status_now(MCI_STATUS_NUMBER_OF_TRACKS), 1u) << "still counted, as an unreadable track is";
        const uint64_t length = c.track ? (uint64_t{c.frames} * 44100 + c.rate / 2) / c.rate : 0;
        const uint64_t cd_frames = length / kCdFrame;
        EXPECT_EQ(status_now(MCI_STATUS_LENGTH, 1),
                  MCI_MAKE_MSF(cd_frames / 4500, cd_frames / 75 % 60, cd_frames % 75));
        ASSERT_EQ(play_track(1), 0u);
        const auto audio = listen(50);  // at once: the play returned without decoding
        EXPECT_EQ(status_now(MCI_STATUS_MODE),
                  static_cast<DWORD_PTR>(c.track ? MCI_MODE_PLAY : MCI_MODE_STOP));
        if (c.track)
            EXPECT_EQ(first_difference(audio, whole_track(1, {c.rate, 1, c.frames})), -1);
        else
            EXPECT_EQ(peak(audio), 0) << "plays as silence";
        cdtest::stop_cd();
    }
}

TEST_F(CdStreamTest, AHeaderClaimingMoreThanTheFileHoldsPlaysOnInSilence) {
    // Track 1 holds 10000 frames and claims 100000; track 2 claims more than a day.
    std::filesystem::create_directories("cdaudio");
    cdtest::write_flac("cdaudio/track01.flac", 44100, 10000, 100000,
                       [](uint32_t f) { return noise(1, f, 0); });
    cdtest::write_flac("cdaudio/track02.flac", 44100, 1000, (uint64_t{1} << 36) - 1,
                       [](uint32_t) { return 1; });
    mcitest::write_wav(tublo_test::CdTrackName(3), 44100, 2, 4410, [](uint32_t, unsigned) { return 3000; });
    EXPECT_EQ(status_now(MCI_STATUS_LENGTH, 1), MCI_MAKE_MSF(0, 2, 100000 / kCdFrame - 150));
    EXPECT_EQ(status_now(MCI_STATUS_LENGTH, 2), 0u) << "longer than a day: no track";

    std::vector<int16_t> expected = whole_track(1, {44100, 1, 10000});
    expected.resize(2 * 100000, 0);
    expected.resize(2 * (100000 + 4410), 3000);
    ASSERT_EQ(play_track(1), 0u);
    const auto audio = listen(3000);
    EXPECT_EQ(first_difference(audio, expected), -1);
    EXPECT_EQ(peak(audio, 104410), 0);

    // From past the real end: the file cannot seek there and runs out into silence.
    const MCIDEVICEID id = cdtest::open_cd();
    ASSERT_EQ(cdtest::set_format(id, MCI_FORMAT_TMSF), 0u);
    ASSERT_EQ(cdtest::play(id, MCI_FROM, MCI_MAKE_TMSF(1, 0, 1, 0)), 0u);
    EXPECT_EQ(cdtest::close_cd(id), 0u);
    const auto late = listen(2000);
    const std::vector<int16_t> rest(expected.begin() + 2 * 44100, expected.end());
    EXPECT_EQ(first_difference(late, rest), -1);
}

TEST_F(CdStreamTest, ReplacingThePlayingTrackOverAndOverLeavesNothingBehind) {
    // Track 2, next after track 1, is long and slow to decode whole; tracks 1 and 3 are
    // short. Each play of track 1 has track 2 decoded on behind it.
    std::filesystem::create_directories("cdaudio");
    const auto constant = [](int16_t v) { return [v](uint32_t, unsigned) { return v; }; };
    mcitest::write_wav("cdaudio/track01.wav", 44100, 2, 4410, constant(1000));
    mcitest::write_wav("cdaudio/track02.wav", 1000, 1, 300000, constant(2000));
    mcitest::write_wav("cdaudio/track03.wav", 44100, 2, 4410, constant(3000));
    for (int i = 0; i < 20; ++i) {
        const int track = i % 2 ? 3 : 1;
        ASSERT_EQ(play_track(track), 0u);
        const auto audio = listen(5);
        ASSERT_FALSE(audio.empty());
        EXPECT_EQ(audio[0], track * 1000) << "play " << i;
    }
    ASSERT_EQ(play_track(1), 0u);
    const auto audio = listen(150);
    EXPECT_EQ(audio[2 * 4409], 1000);
    EXPECT_EQ(audio[2 * 4410], 2000) << "track 2 follows at once";
    cdtest::stop_cd();
    // Whatever was decoded for the plays cut short is freed: LeakSanitizer, in the
    // sanitizer build, fails this program at exit otherwise.
}

#ifndef TUBLO_NO_THREADS
// Holds the drive's decoder inside its next piece until opened.
struct DecoderGate {
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool open = true, held = false;
    static void hold() {
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [] { return open; });
        held = false;
    }
    static void set_open(bool o) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = o;
        }
        changed.notify_all();
    }
    static bool holding() {
        std::unique_lock<std::mutex> lock(mutex);
        // A bounded wait for the decoder to reach the gate; it does within milliseconds.
        return changed.wait_for(lock, std::chrono::seconds(30), [] { return held; });
    }
};

TEST_F(CdStreamTest, ARealTimeOutputNeverWaitsForTheDecoderAndSkipsNothing) {
    const TrackShape shape{44100, 2, 30000};
    make_disc({shape});
    headless::set_audio_realtime(true);
    DecoderGate::set_open(false);
    tublo::mci::Drive::before_piece = &DecoderGate::hold;
    ASSERT_EQ(play_track(1), 0u);
    ASSERT_TRUE(DecoderGate::holding());

    // The output goes on without the piece: silence, the play still on and still at its start.
    const auto early = listen(300);
    EXPECT_TRUE(DecoderGate::holding()) << "the mixer came back while the decoder was held";
    EXPECT_EQ(peak(early), 0);
    EXPECT_EQ(status_now(MCI_STATUS_MODE), static_cast<DWORD_PTR>(MCI_MODE_PLAY));

    DecoderGate::set_open(true);
    tublo::mci::Drive::before_piece = nullptr;
    headless::set_audio_realtime(false);  // from here the mix does not depend on thread timing
    const auto track = whole_track(1, shape);
    const auto rest = listen(1000);
    ASSERT_GT(rest.size(), track.size());
    EXPECT_EQ(first_difference(rest, track), -1) << "the whole track, from its first frame";
    EXPECT_EQ(peak(rest, track.size() / 2), 0);
}
#endif

int threads_in_process() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

TEST_F(CdStreamTest, TheDriveDecodesWhereTheBuildSays) {
    make_disc({{44100, 2, 44100}});
    ASSERT_EQ(play_track(1), 0u);
    EXPECT_EQ(first_difference(listen(100), whole_track(1, {44100, 2, 4410})), -1);
#ifdef TUBLO_NO_THREADS
    EXPECT_EQ(threads_in_process(), 1) << "the mixer's pull decodes: no thread of the drive's own";
#else
    EXPECT_GE(threads_in_process(), 2) << "the drive's decoder thread";
#endif
}

}  // namespace
