// Sound and music seen from outside: which sources start, restart and stop, in what order,
// at a game start, on M and N and at exit; a missing MIDI file; a virtual CD of 12 or 5
// tracks; start-up with a sound device that fails; a shot that is heard; and the music as
// loud as the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "level_writer.h"
#include "replay_run.h"
#include "wav_writer.h"

using replay_test::GameDir;
using replay_test::run_replay;

namespace {

// A flat 100-column level: sky, then grass on rows 13-14. `pickup_row12` may place
// pickups on the player's row (row 12), e.g. "02" puts a pistol at column 1.
std::string flat_level(const std::string& pickup_row12 = "") {
    tublo_test::LevelText level(0, 100, '0');
    level.header = "Flat test level\n!0 flat\n";
    level.tiles[13] = level.tiles[14] = std::string(100, 'a');
    level.pickups[12].replace(0, pickup_row12.size(), pickup_row12);
    return level.str();
}

// A short mono 16-bit WAV tone.
std::string tone_wav(double hz, double seconds) {
    const int rate = 8000;
    return tublo_test::Pcm16Wav(rate, 1, static_cast<uint32_t>(rate * seconds), [&](uint32_t i, unsigned) {
        return static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate));
    });
}

void make_disc(const GameDir& dir, int tracks) {
    std::filesystem::create_directories(dir.file("cdaudio"));
    for (int t = 1; t <= tracks; ++t) {
        dir.write(tublo_test::CdTrackName(t), tone_wav(200.0 * t, 0.25));
    }
}

void music_settings(const GameDir& dir, bool midi, bool cd, bool wav, int cdtrack = 3) {
    dir.set_setting("directsound", "true");
    dir.set_setting("midimusic", midi ? "true" : "false");
    dir.set_setting("cdmusic", cd ? "true" : "false");
    dir.set_setting("wavemusic", wav ? "true" : "false");
    dir.set_setting("cdtrack", std::to_string(cdtrack));
    dir.set_setting("usetimer", "false");  // one tick per frame
}

// The trace lines of one frame, without their frame number.
std::vector<std::string> frame_lines(const replay_test::Run& run, int frame) {
    std::vector<std::string> lines;
    std::string prefix = std::to_string(frame) + " ";
    for (const std::string& line : run.trace)
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// Index of the first line at or after `from` that starts with `text`, or -1.
int find_from(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].compare(0, text.size(), text) == 0) return i;
    return -1;
}

const char kStartGame[] = "frames 1\npress SPACE\nframes 1\nrelease SPACE\n";

TEST(Music, GameStartPlaysCdThenWavThenMidi) {
    GameDir dir;
    music_settings(dir, true, true, true);
    make_disc(dir, 12);
    auto run = run_replay(dir, std::string(kStartGame) + "frames 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    std::vector<std::string> start = frame_lines(run, 2);
    // ReadCD: open, the track count, ten length queries (12 tracks, 10 counted), close.
    int open = find_from(start, "cd MCI_OPEN 0x3000 0");
    ASSERT_GE(open, 0);
    ASSERT_GE(static_cast<int>(start.size()), open + 17) << "the CD calls of a game start are missing";
    EXPECT_EQ(start[open + 1], "cd MCI_STATUS 0x102 0");
    for (int t = 0; t < 10; ++t) EXPECT_EQ(start[open + 2 + t], "cd MCI_STATUS 0x112 0") << t;
    EXPECT_EQ(start[open + 12], "cd MCI_CLOSE 0x0 0");
    // PlayCD(3): open, time format, play from track 3, close.
    EXPECT_EQ(start[open + 13], "cd MCI_OPEN 0x3000 0");
    EXPECT_EQ(start[open + 14], "cd MCI_SET 0x400 0");
    EXPECT_EQ(start[open + 15], "cd MCI_PLAY 0x4 0");
    EXPECT_EQ(start[open + 16], "cd MCI_CLOSE 0x0 0");
    int wav = find_from(start, "ds play 3", open);
    int midi_open = find_from(start, "mci \"open TUBLO.MID type sequencer alias jazz\" 0", wav);
    ASSERT_GT(wav, open + 16);
    ASSERT_GT(midi_open, wav);
    ASSERT_GT(static_cast<int>(start.size()), midi_open + 1);
    EXPECT_EQ(start[midi_open + 1], "mci \"play jazz from 0\" 0");
}

TEST(Music, MHeldRestartsEverySourceEachTickAndNStopsThem) {
    GameDir dir;
    music_settings(dir, true, true, true);
    make_disc(dir, 4);
    auto run = run_replay(dir, std::string(kStartGame) +
                                   "press M\nframes 3\nrelease M\npress N\nframes 1\n"
                                   "release N\nframes 1\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    for (int frame = 3; frame <= 5; ++frame) {
        std::vector<std::string> m = frame_lines(run, frame);
        int midi = find_from(m, "mci \"play jazz from 0\" 0");
        int cd = find_from(m, "cd MCI_PLAY 0x4 0", midi);
        int wav_stop = find_from(m, "ds stop 3", cd);
        int wav_play = find_from(m, "ds play 3", wav_stop);
        EXPECT_TRUE(midi >= 0 && cd > midi && wav_stop > cd && wav_play > wav_stop) << "frame " << frame;
    }
    std::vector<std::string> n = frame_lines(run, 6);
    int midi = find_from(n, "mci \"stop jazz\" 0");
    int wav = find_from(n, "ds stop 3", midi);
    int cd = find_from(n, "cd MCI_STOP 0x0", wav);
    EXPECT_TRUE(midi >= 0 && wav > midi && cd > wav);
    EXPECT_EQ(find_from(frame_lines(run, 7), "mci \"play"), -1);  // released: no restart
}

TEST(Music, ExitClosesTheSequencerAndStopsTheDrive) {
    GameDir dir;
    music_settings(dir, true, false, false);  // the CD is stopped at exit even when not in use
    make_disc(dir, 3);
    auto run = run_replay(dir, std::string(kStartGame) + "frames 1\n");
    ASSERT_EQ(run.exit_code, 0);
    size_t close = run.index_of(" close");
    ASSERT_NE(close, std::string::npos);
    std::vector<std::string> after(run.trace.begin() + close, run.trace.end());
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    int stop = at("mci \"stop jazz\"");
    int shut = at("mci \"close jazz\"");
    int cd_stop = at("cd MCI_STOP");
    EXPECT_TRUE(stop > 0 && shut > stop && cd_stop > shut);
    EXPECT_EQ(run.count("cd MCI_PLAY"), 0);
}

TEST(Music, NoMidiFileSendsNothingAfterTheFailedOpen) {
    GameDir dir;
    music_settings(dir, true, false, false);
    dir.remove("TUBLO.MID");
    auto run = run_replay(dir, std::string(kStartGame) + "press M\nframes 2\nrelease M\npress N\nframes 1\n");
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.count(" mci "), 1);
    EXPECT_TRUE(run.has("mci \"open TUBLO.MID type sequencer alias jazz\""));
    EXPECT_FALSE(run.has("mci \"open TUBLO.MID type sequencer alias jazz\" 0"));
}

TEST(CdMusic, ATrackBeyondTheDiscIsRefusedAndTheDeviceClosed) {
    GameDir dir;
    music_settings(dir, false, true, false, 7);
    make_disc(dir, 5);
    auto run = run_replay(dir, std::string(kStartGame) + "frames 1\n");
    std::vector<std::string> start = frame_lines(run, 2);
    int play = find_from(start, "cd MCI_PLAY 0x4 ");
    ASSERT_GE(play, 0);
    ASSERT_GT(static_cast<int>(start.size()), play + 1);
    EXPECT_NE(start[play], "cd MCI_PLAY 0x4 0");
    EXPECT_EQ(start[play + 1], "cd MCI_CLOSE 0x0 0");
}

TEST(CdMusic, TrackNumberReachesTheDriveAsItsLowEightBits) {
    GameDir dir;
    music_settings(dir, false, true, false, 258);  // 258 = 0x102: track 2
    make_disc(dir, 5);
    auto run = run_replay(dir, std::string(kStartGame) + "frames 1\n");
    EXPECT_EQ(find_from(frame_lines(run, 2), "cd MCI_PLAY 0x4 0") >= 0, true);
}

class SoundDeviceFailure : public testing::TestWithParam<const char*> {};

TEST_P(SoundDeviceFailure, GameRunsSilentAndClosesCleanly) {
    GameDir dir;
    music_settings(dir, false, false, false);
    auto run = run_replay(dir, std::string(kStartGame) + "frames 20\nstate s.json\n",
                          std::string("--fail ") + GetParam());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    std::string state = tublo_test::read_text(dir.file("s.json"));
    EXPECT_EQ(replay_test::json_int(state, "GameState"), 2);
    EXPECT_FALSE(replay_test::json_bool(state, "DS_InitOK"));
    EXPECT_EQ(run.count("ds create"), 0);
}

INSTANTIATE_TEST_SUITE_P(StartUp, SoundDeviceFailure,
                         testing::Values("DirectSoundCreate", "DSSetCooperativeLevel"));

TEST(SoundDevice, PrimaryBufferFailureStillLoadsTheSlots) {
    GameDir dir;
    music_settings(dir, false, false, false);
    auto run =
        run_replay(dir, std::string(kStartGame) + "frames 2\nstate s.json\n", "--fail CreateSoundBuffer");
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_TRUE(replay_test::json_bool(tublo_test::read_text(dir.file("s.json")), "DS_InitOK"));
    EXPECT_EQ(run.count("ds create"), 3);  // the three effects; the primary buffer failed
}

// RMS of the left channel of a 16-bit stereo 44.1 kHz WAV between two times.
double rms(const std::string& wav, double from_s, double to_s) {
    const size_t header = 44;
    size_t first = header + static_cast<size_t>(from_s * 44100) * 4;
    size_t last = std::min(wav.size(), header + static_cast<size_t>(to_s * 44100) * 4);
    double sum = 0;
    size_t n = 0;
    for (size_t at = first; at + 1 < last; at += 4, ++n) {
        int16_t s =
            static_cast<int16_t>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8);
        sum += double(s) * s;
    }
    return n ? std::sqrt(sum / n) : 0;
}

TEST(SoundEffects, AShotRestartsTheWeaponsSlotAndIsHeard) {
    GameDir dir;
    music_settings(dir, false, false, false);
    dir.write("levels.dat", flat_level("02"));  // a pistol under the player's feet
    // 16 ms a frame: frame 3 collects the pistol, frame 30 fires (0.48 s in).
    auto run = run_replay(dir, std::string(kStartGame) +
                                   "frames 27\npress SPACE\nframes 1\nrelease SPACE\n"
                                   "frames 20\naudio a.wav\n");
    ASSERT_EQ(run.exit_code, 0);
    std::vector<std::string> shot = frame_lines(run, 30);
    int stop = find_from(shot, "ds stop 1");
    ASSERT_GE(stop, 0) << "no shot in frame 30";
    EXPECT_EQ(find_from(shot, "ds play 1", stop), stop + 1);
    std::string wav = tublo_test::read_text(dir.file("a.wav"));
    EXPECT_LT(rms(wav, 0.05, 0.40), 1.0);    // silence before the shot
    EXPECT_GT(rms(wav, 0.48, 0.70), 500.0);  // the shot itself
}

// The level of a 16-bit stereo 44.1 kHz WAV from `from_s` on, in dB of full scale: its
// peak, and its RMS over the 50 ms windows that sound at all (above -60 dBFS).
struct Level {
    double peak_db, rms_db;
};
Level level_of(const std::string& wav, double from_s) {
    const size_t header = 44, window = 44100 / 20;
    std::vector<double> samples;
    for (size_t at = header + static_cast<size_t>(from_s * 44100) * 4; at + 1 < wav.size(); at += 4)
        samples.push_back(
            static_cast<int16_t>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8) /
            32768.0);
    double peak = 0, sum = 0;
    size_t counted = 0;
    for (double v : samples) peak = std::max(peak, std::fabs(v));
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        double w = 0;
        for (size_t i = at; i < at + window; ++i) w += samples[i] * samples[i];
        if (w / window > 1e-6) sum += w, counted += window;
    }
    auto db = [](double a) { return a > 0 ? 20 * std::log10(a) : -120.0; };
    return {db(peak), counted ? db(std::sqrt(sum / counted)) : -120.0};
}

// Music and effects at one level, as the shipped files and the sequencer make them: the MIDI
// and the WAV music peak at -6 dBFS as every effect does, and the music's RMS is within 4 dB
// of a pistol shot's, so neither drowns the other and the two together stay under full scale.
TEST(Loudness, MusicSoundsLevelWithTheEffects) {
    GameDir shot_dir;
    music_settings(shot_dir, false, false, false);
    shot_dir.write("levels.dat", flat_level("02"));
    auto shot = run_replay(shot_dir, std::string(kStartGame) +
                                         "frames 27\npress SPACE\nframes 1\nrelease SPACE\n"
                                         "frames 20\naudio a.wav\n");
    ASSERT_EQ(shot.exit_code, 0);
    const Level effect = level_of(tublo_test::read_text(shot_dir.file("a.wav")), 0.45);
    EXPECT_NEAR(effect.peak_db, -6.0, 0.5);

    struct Music {
        const char* what;
        bool midi, wav;
    } const sources[] = {{"MIDI music", true, false}, {"WAV music", false, true}};
    for (const Music& m : sources) {
        SCOPED_TRACE(m.what);
        GameDir dir;
        music_settings(dir, m.midi, false, m.wav);
        dir.set_setting("directsound", m.wav ? "true" : "false");
        dir.set_setting("usetimer", "true");  // the clock's own pace: 30 s of music in 1875 frames
        // No level monsters reach: nothing but the music sounds.
        dir.write("levels.dat", flat_level());
        auto run = run_replay(dir, std::string(kStartGame) + "frames 1875\naudio m.wav\n");
        ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
        const Level music = level_of(tublo_test::read_text(dir.file("m.wav")), 0.1);
        EXPECT_GT(music.peak_db, -8.0);
        EXPECT_LT(music.peak_db, -5.0);
        EXPECT_NEAR(music.rms_db, effect.rms_db, 4.0)
            << "music " << music.rms_db << " dBFS, a shot " << effect.rms_db;
    }
}

}  // namespace
