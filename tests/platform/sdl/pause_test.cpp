// The real game's pause on a virtual X display, watched from outside: P stops everything (the
// world and the game's clock stand still with RIGHT held, the music's samples stop where
// they are and SDL's disk audio driver writes only silence meanwhile), "Paused" stands in a
// band over the last frame and nowhere else, and after P again the screen is the frame from
// before the pause and the music goes on from the sample it stopped at. Losing the focus
// pauses too, and ends by itself when the focus comes back, unless --no-autopause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "level_writer.h"
#include "real_game.h"
#include "sdl_scale.h"
#include "wav_writer.h"

namespace {

using tublo_test::GameSample;
using tublo_test::sleep_ms;

// The music is a ramp that never reaches zero, so silence is plain and every sample says
// where in the music it is: a skipped or repeated piece breaks the ramp.
constexpr int kRampLow = 1000, kRampLength = 20000;
constexpr int kRate = 44100, kMusicSeconds = 60;

std::string ramp_music() {
    std::string samples;
    for (int n = 0; n < kRate * kMusicSeconds; ++n)
        samples += tublo_test::le16(uint32_t(kRampLow + n % kRampLength));
    tublo_test::WavFormat format;
    format.rate = kRate;
    format.bytes_per_sec = kRate * 2;
    format.align = 2;
    format.bits = 16;
    return tublo_test::WavImage(samples, uint32_t(samples.size()), format);
}

const char kMusicSettings[] =
    "directsound = true\nmidimusic = false\ncdmusic = false\nwavemusic = true\n"
    "pixeldepth = 32\nusetimer = true\ntargetmspf = 16\n";
const char kQuietSettings[] =
    "directsound = false\nmidimusic = false\ncdmusic = false\nwavemusic = false\n"
    "pixeldepth = 32\nusetimer = true\ntargetmspf = 16\n";

// The screen, photographed. The game is full screen: its 640x480 frame is drawn where the
// default scale mode puts it (sdl_scale.h).
struct Screen {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;

    // Inside the frame-rate figure, which shows the frames of the last second and so may
    // change from one second to the next: four 16-pixel cells at (64, 460) of the frame, and
    // the pixel or two around them a smoothed picture blurs them into.
    bool in_frame_rate(int x, int y) const {
        const sdl_host::Placement p = sdl_host::place_frame(width, height, host::ScaleMode::kFit);
        const double sx = p.w / 640.0, sy = p.h / 480.0;
        return x >= p.x + 64 * sx - 2 && x < p.x + 128 * sx + 2 && y >= p.y + 460 * sy - 2;
    }
    // The pixels that differ from `o`'s, the frame rate left out (-1: the sizes differ).
    int differences(const Screen& o) const {
        if (width != o.width || height != o.height || pixels.size() != o.pixels.size()) return -1;
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                count +=
                    !in_frame_rate(x, y) && pixels[size_t(y) * width + x] != o.pixels[size_t(y) * width + x];
        return count;
    }
};

// The left channel of the disk driver's 16-bit stereo output from byte `from` on.
std::vector<int16_t> left_samples(const std::string& file, size_t from = 0) {
    const std::vector<uint8_t> bytes = tublo_test::read_bytes(file);
    std::vector<int16_t> out;
    for (size_t i = from - from % 4; i + 4 <= bytes.size(); i += 4)
        out.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return out;
}

size_t file_size(const std::string& file) { return tublo_test::read_bytes(file).size(); }

class Pause : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = tublo_test::RealGame::missing_tools();
        if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
    }

    void Launch(tublo_test::RealGame& game, const char* settings, const std::vector<std::string>& args,
                const std::string& audio) {
        game.folder().write("levels.dat", tublo_test::FlatLevels(1));
        game.folder().write("tublo.ini", settings);
        game.folder().write("tublo.wav", ramp_music());
        ASSERT_EQ(game.start(args, audio), "") << game.log();
        ASSERT_TRUE(game.start_playing()) << "SPACE did not start a game\n" << game.log();
    }

    Screen Shot(const tublo_test::RealGame& game) {
        Screen s;
        s.pixels = game.screenshot(&s.width, &s.height);
        EXPECT_FALSE(s.pixels.empty()) << "could not photograph the screen";
        return s;
    }

    // Waits until the game's clock has stood still for 0.3 s (a pause has begun); the sample
    // then in `out`. False after 20 s.
    bool WaitUntilStill(const tublo_test::RealGame& game, GameSample* out) {
        GameSample last;
        if (!game.sample(&last)) return false;
        for (int tries = 0; tries < 60; ++tries) {
            sleep_ms(300);
            if (!game.sample(out)) return false;
            if (out->timer.EndTime == last.timer.EndTime) return true;
            last = *out;
        }
        return false;
    }

    // A screen that stays the same for half a second: nothing moves on it.
    Screen SteadyShot(const tublo_test::RealGame& game) {
        Screen last = Shot(game);
        for (int tries = 0; tries < 20; ++tries) {
            sleep_ms(500);
            Screen now = Shot(game);
            if (now.differences(last) == 0) return now;
            last = now;
        }
        ADD_FAILURE() << "the screen never stood still";
        return last;
    }
};

TEST_F(Pause, NothingMovesNothingSoundsAndTheFrameComesBack) {
    tublo_test::RealGame game;
    Launch(game, kMusicSettings, {}, "disk");
    ASSERT_FALSE(HasFatalFailure());
    // Walk a little, then stand: the frame before the pause.
    game.key_down("Right");
    sleep_ms(500);
    game.key_up("Right");
    const Screen before = SteadyShot(game);

    game.key("p");
    GameSample frozen, after;
    ASSERT_TRUE(WaitUntilStill(game, &frozen)) << "P did not pause the game";
    sleep_ms(300);                                                    // the audio in flight is written
    const size_t silent_from = file_size(game.audio_file()) + 16384;  // past the buffers in flight
    game.key_down("Right");                                           // held while paused: nothing may walk
    sleep_ms(1500);
    ASSERT_TRUE(game.sample(&after));
    const size_t silent_to = file_size(game.audio_file());
    const Screen paused = Shot(game);
    game.key_up("Right");

    EXPECT_EQ(frozen.world_x(), after.world_x()) << "the player walked while paused";
    EXPECT_EQ(frozen.player.y, after.player.y);
    EXPECT_EQ(frozen.timer.EndTime, after.timer.EndTime) << "the game's clock ran while paused";
    EXPECT_EQ(frozen.timer.CurrentFPS, after.timer.CurrentFPS) << "frames ran while paused";

    // The overlay: every pixel that differs lies in one band less than a quarter of the screen
    // high; inside it the letters are white and the rest darker than the frame was.
    ASSERT_TRUE(paused.width == before.width && paused.height == before.height);
    int top = paused.height, bottom = -1, white = 0, lighter = 0;
    for (int y = 0; y < paused.height; ++y)
        for (int x = 0; x < paused.width; ++x) {
            const size_t i = size_t(y) * paused.width + x;
            const uint32_t was = before.pixels[i], now = paused.pixels[i];
            if (was == now || paused.in_frame_rate(x, y)) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (now == 0xFFFFFF) {
                ++white;
            } else {
                for (int shift : {0, 8, 16})
                    if (((now >> shift) & 0xFF) > ((was >> shift) & 0xFF)) {
                        ++lighter;
                        break;
                    }
            }
        }
    ASSERT_GE(bottom, 0) << "nothing was drawn over the paused frame";
    EXPECT_LT(bottom - top + 1, paused.height / 4) << "the overlay is not one band";
    EXPECT_GT(white, 1000) << "no white letters in the band";
    EXPECT_EQ(lighter, 0) << "pixels of the band are lighter than the frame under it";

    game.key("p");
    GameSample running;
    EXPECT_TRUE(game.wait_for([&](const GameSample& s) { return s.timer.EndTime != after.timer.EndTime; }, 10,
                              &running))
        << "the game did not go on after P";
    EXPECT_EQ(running.world_x(), after.world_x());
    const Screen resumed = SteadyShot(game);
    EXPECT_EQ(resumed.differences(before), 0) << "the frame after the pause is not the frame from before it";

    sleep_ms(500);  // some music after the pause
    const std::vector<int16_t> during = left_samples(game.audio_file(), silent_from);
    const size_t pause_samples = silent_to > silent_from ? (silent_to - silent_from) / 4 : 0;
    int sounding = 0;
    for (size_t i = 0; i < pause_samples && i < during.size(); ++i) sounding += during[i] != 0;
    EXPECT_EQ(sounding, 0) << "of " << pause_samples << " samples written while paused";
    // The music, silence left out, is one unbroken ramp: nothing skipped, nothing repeated.
    const std::vector<int16_t> all = left_samples(game.audio_file());
    int played = 0, breaks = 0, previous = -1;
    for (int16_t v : all) {
        if (v == 0) continue;
        if (previous >= 0 && v != (previous + 1 - kRampLow) % kRampLength + kRampLow) ++breaks;
        previous = v;
        ++played;
    }
    std::printf("%d samples of music, %zu of silence while paused\n", played, pause_samples);
    EXPECT_GT(played, kRate) << "the music hardly played";
    EXPECT_EQ(breaks, 0) << "the music jumped";
}

TEST_F(Pause, LosingTheFocusPausesUnlessTheCommandLineSaysNot) {
    struct Case {
        std::vector<std::string> args;
        bool pauses;
    };
    // In a window: full screen, a game without the focus cannot be seen and shows no frame.
    const Case cases[] = {{{"--window"}, true}, {{"--window", "--no-autopause"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        tublo_test::RealGame game;
        Launch(game, kQuietSettings, c.args, "dummy");
        ASSERT_FALSE(HasFatalFailure());
        game.focus_away();
        GameSample away, later;
        if (c.pauses) {
            ASSERT_TRUE(WaitUntilStill(game, &away)) << "losing the focus did not pause the game";
        } else {
            sleep_ms(1000);  // SDL reports a lost focus a moment after it goes
            ASSERT_TRUE(game.sample(&away));
        }
        sleep_ms(1000);
        ASSERT_TRUE(game.sample(&later));
        const unsigned ran_ms = later.timer.EndTime - away.timer.EndTime;
        if (c.pauses)
            EXPECT_EQ(ran_ms, 0u) << "the clock ran without the focus";
        else
            EXPECT_GT(ran_ms, 500u) << "the game paused without the focus";
        game.focus_game();
        GameSample back;
        EXPECT_TRUE(game.wait_for(
            [&](const GameSample& s) { return s.timer.EndTime - later.timer.EndTime > 500; }, 10, &back))
            << "the game did not go on when the focus came back";
    }
}

}  // namespace
