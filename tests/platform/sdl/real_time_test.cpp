// The real game's pace as a player gets it, measured from outside the process on a virtual X
// display: a player walking right on a flat level moves 4 pixels a tick, so its world x read
// from the game's memory counts the ticks. With the shipped pacing (usetimer, 16 ms a tick)
// every shown frame runs one tick: 60 ticks a second, and a process stopped for 3 s comes
// back without running the time it missed. A busy machine can only slow the frames; what is
// checked holds however slow they are, and the real-time rate is the best of a few windows.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "frame_clock.h"
#include "level_writer.h"
#include "real_game.h"

namespace {

using tublo_test::GameSample;
using tublo_test::monotonic_ms;
using tublo_test::sleep_ms;

constexpr double kSlotMs = host_shared::FrameClock::kSlotMs;
constexpr int kPixelsPerTick = 4;

// The shipped pacing, no sound: nothing but the frames and the clock costs time.
const char kPacedSettings[] =
    "directsound = false\nmidimusic = false\ncdmusic = false\nwavemusic = false\n"
    "pixeldepth = 32\nusetimer = true\ntargetmspf = 16\n";

class RealTime : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = tublo_test::RealGame::missing_tools();
        if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
        game_.folder().write("levels.dat", tublo_test::FlatLevels(1));
        game_.folder().write("tublo.ini", kPacedSettings);
        const std::string failed = game_.start();
        ASSERT_EQ(failed, "") << game_.log();
        ASSERT_TRUE(game_.start_playing()) << "SPACE did not start a game\n" << game_.log();
    }

    // What a window of walking showed, sampled every couple of milliseconds so that each
    // frame is seen: the frames, and the real time lost to stalls. A frame that came over
    // four and three quarter slots after the one before counts one slot, by design (the
    // machine stalled: time nobody saw); such time is left out of the real-time rate, so a
    // busy machine cannot fail it, while a clock that ran slow or fast still does.
    struct Window {
        GameSample first, last;
        int frames = 0;
        double stalled_ms = 0;
    };
    bool watch(double ms, Window* w) {
        if (!game_.sample(&w->first)) return false;
        GameSample last = w->first, changed = w->first;  // the sample that first saw the last frame
        while (last.real_ms - w->first.real_ms < ms) {
            sleep_ms(2);
            GameSample s;
            if (!game_.sample(&s)) return false;
            w->frames += s.frames_since(last);
            if (s.timer.EndTime != changed.timer.EndTime) {
                const double real = s.real_ms - changed.real_ms;
                const unsigned game = s.timer.EndTime - changed.timer.EndTime;
                if (game <= 17 && real > 4.75 * kSlotMs) w->stalled_ms += real - game;
                changed = s;
            }
            last = s;
        }
        w->last = last;
        return true;
    }

    tublo_test::RealGame game_;
};

TEST_F(RealTime, WalkingRunsSixtyTicksASecond) {
    // Windows of 4 s, walking right, then left, then right again, in the middle of the level
    // (a second's walk in) so that neither end stops the player.
    constexpr double kWindowMs = 4000;
    constexpr int kMaxWindows = 3;
    game_.key_down("Right");
    sleep_ms(1000);
    double best = 0;
    for (int window = 0; window < kMaxWindows; ++window) {
        const bool right = window % 2 == 0;
        game_.key_up(right ? "Left" : "Right");
        game_.key_down(right ? "Right" : "Left");
        sleep_ms(300);  // the key has taken hold
        Window w;
        ASSERT_TRUE(watch(kWindowMs, &w)) << "the game has gone\n" << game_.log();
        const int ticks = std::abs(w.last.world_x() - w.first.world_x()) / kPixelsPerTick;
        const double real_s = (w.last.real_ms - w.first.real_ms) / 1000;
        const double seen_s = real_s - w.stalled_ms / 1000;
        const double game_s = (w.last.timer.EndTime - w.first.timer.EndTime) / 1000.0;
        const double per_second = ticks / seen_s;
        std::printf(
            "window %d (%s): %d ticks, %d frames in %.3f s (%.3f s of it stalled; game clock %.3f s): "
            "%.2f ticks/s, %.2f frames/s\n",
            window, right ? "right" : "left", ticks, w.frames, real_s, w.stalled_ms / 1000, game_s,
            per_second, w.frames / real_s);
        // Ticks follow the game's clock, however late the frames: one tick per 60th of a second
        // the clock counted (16 or 17 ms), not a tick lost to every frame that came early.
        ASSERT_GT(game_s, 0) << "the game's clock stood still";
        EXPECT_NEAR(60.0, ticks / game_s, 1.0) << "ticks per second of the game's own clock";
        best = std::max(best, per_second);
        if (std::fabs(per_second - 60) <= 1) break;
    }
    EXPECT_NEAR(60.0, best, 1.0) << "ticks per real second (stalls left out), the best of the windows";
}

TEST_F(RealTime, AStoppedGameComesBackWithoutABurst) {
    game_.key_down("Right");
    sleep_ms(1000);
    ASSERT_EQ(kill(game_.pid(), SIGSTOP), 0);
    sleep_ms(200);  // the stop has reached every thread
    GameSample stopped, still;
    ASSERT_TRUE(game_.sample(&stopped));
    sleep_ms(3000);
    ASSERT_TRUE(game_.sample(&still));
    EXPECT_EQ(stopped.world_x(), still.world_x()) << "the stopped game moved";
    ASSERT_EQ(kill(game_.pid(), SIGCONT), 0);
    const double continued = monotonic_ms();

    // Every change in the 0.3 s after, read as fast as the game's memory can be read.
    GameSample last = stopped, first_change{};
    bool changed = false;
    while (monotonic_ms() - continued < 300) {
        GameSample s;
        ASSERT_TRUE(game_.sample(&s)) << game_.log();
        if (!changed && s.timer.EndTime != stopped.timer.EndTime) {
            first_change = s;
            changed = true;
        }
        last = s;
    }
    ASSERT_TRUE(changed) << "the game ran no frame in the 0.3 s after it was continued";
    const int first_ticks = (first_change.world_x() - stopped.world_x()) / kPixelsPerTick;
    const int first_frames = first_change.frames_since(stopped);
    const int ticks = (last.world_x() - stopped.world_x()) / kPixelsPerTick;
    const double elapsed_ms = last.real_ms - continued;
    std::printf(
        "after a 3 s stop: the first frame(s) seen ran %d ticks in %d frames; %d ticks in the %.0f ms "
        "after\n",
        first_ticks, first_frames, ticks, elapsed_ms);
    EXPECT_LE(first_ticks, first_frames + 1) << "the first frame after the stop ran the stopped time";
    // No more ticks than the real time since the game went on allows, plus the first frame's.
    EXPECT_LE(ticks, 2 + static_cast<int>(elapsed_ms / kSlotMs)) << "a burst after the stop";
}

}  // namespace
