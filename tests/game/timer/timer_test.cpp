// The frame timer driven by the headless host's virtual clock (GetTickCount): how many ticks
// each frame runs with pacing off and on, how the one-second frame-rate window moves, and
// that the 32-bit tick count's wrap gives the right small differences.
#include <gtest/gtest.h>
#include <headless.h>

#include "CONFIG.h"
#include "TIMER.h"
#include "fresh_start.h"

namespace {

class FrameTimer : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
        Timer = timer_info{};
        config = config_info{};
    }
    // Timer_Init at `now` with pacing as given.
    void Start(uint32_t now, bool pacing, int mspf) {
        config.usetimer = pacing;
        config.mspf = mspf;
        headless::set_clock(now);
        Timer_Init();
    }
    // One game frame at `now`.
    void FrameAt(uint32_t now) {
        headless::set_clock(now);
        Timer_Time();
    }
};

TEST_F(FrameTimer, PacingOffRunsOneTickEveryFrame) {
    Start(500, false, 25);
    EXPECT_EQ(1, Timer.Count);
    for (uint32_t gap : {0u, 1u, 24u, 25u, 80u, 5000u}) {
        headless::advance_clock(gap);
        Timer_Time();
        EXPECT_EQ(1, Timer.Count) << "after " << gap << " ms";
        EXPECT_EQ(500u, Timer.StartTime);
    }
}

TEST_F(FrameTimer, PacingCountsWholePeriodsAndDropsTheRest) {
    const struct {
        uint32_t elapsed;
        int count;
        bool restarts;  // StartTime moves to EndTime
    } rows[] = {
        {0, 0, false},    {10, 0, false},                 // half a period
        {19, 0, false},   {20, 1, true},  {50, 2, true},  // two and a half periods
        {1000, 50, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.elapsed);
        Start(7000, true, 20);
        FrameAt(7000 + row.elapsed);
        EXPECT_EQ(row.count, Timer.Count);
        EXPECT_EQ(row.restarts ? 7000 + row.elapsed : 7000u, Timer.StartTime);
        EXPECT_EQ(7000 + row.elapsed, Timer.EndTime);
    }
}

TEST_F(FrameTimer, FramesOf16msWithA25msPeriodTickEverySecondFrame) {
    Start(0, true, 25);
    int counts[6];
    for (int f = 0; f < 6; f++) {
        FrameAt(16u * (f + 1));
        counts[f] = Timer.Count;
    }
    const int want[6] = {0, 1, 0, 1, 0, 1};
    for (int f = 0; f < 6; f++) EXPECT_EQ(want[f], counts[f]) << "frame " << f;
}

TEST_F(FrameTimer, FrameRateWindowMovesByExactlyOneSecond) {
    Start(100, false, 25);
    int changes = 0;
    int last_fps = Timer.FPS;
    DWORD last_ms = Timer.LastMS;
    for (uint32_t now = 117; now < 3200; now += 17) {
        FrameAt(now);
        if (now - 100 < 1000) {
            EXPECT_EQ(0, Timer.FPS) << "before the first second, at " << now;
        }
        if (Timer.LastMS != last_ms) {
            EXPECT_EQ(last_ms + 1000, Timer.LastMS) << "at " << now;
            EXPECT_EQ(0, Timer.CurrentFPS);
            changes++;
        }
        last_fps = Timer.FPS;
        last_ms = Timer.LastMS;
    }
    EXPECT_EQ(3, changes);
    EXPECT_EQ(3100u, Timer.LastMS);
    // 17 ms frames from 117: the window [1100, 2100) holds the frames at 1103 ... 2089.
    EXPECT_EQ(59, last_fps);
}

TEST_F(FrameTimer, AfterAStallTheWindowCatchesUpOneSecondPerFrame) {
    Start(0, false, 25);
    for (uint32_t now = 10; now <= 990; now += 10) FrameAt(now);
    FrameAt(6000);  // a stall of five seconds
    EXPECT_EQ(1000u, Timer.LastMS);
    EXPECT_EQ(100, Timer.FPS);  // the 99 frames before the stall and this one
    for (int f = 1; f <= 5; f++) {
        FrameAt(6000 + 16u * f);
        EXPECT_EQ(1000u + 1000u * f, Timer.LastMS) << "frame " << f;
        EXPECT_EQ(1, Timer.FPS) << "frame " << f;
    }
    // LastMS 6000 is within a second of the clock again: frames are counted once more.
    FrameAt(6096);
    FrameAt(6112);
    EXPECT_EQ(6000u, Timer.LastMS);
    EXPECT_EQ(2, Timer.CurrentFPS);
    EXPECT_EQ(1, Timer.FPS);
}

TEST_F(FrameTimer, InitKeepsTheFramesAlreadyCounted) {
    Start(0, false, 25);
    for (uint32_t now = 100; now <= 1100; now += 100) FrameAt(now);
    EXPECT_EQ(10, Timer.FPS);
    EXPECT_EQ(1, Timer.CurrentFPS);
    Start(1150, true, 30);
    EXPECT_EQ(10, Timer.FPS);
    EXPECT_EQ(1, Timer.CurrentFPS);
    EXPECT_EQ(1150u, Timer.LastMS);
    EXPECT_EQ(30, Timer.MSPF);
    EXPECT_TRUE(Timer.Active);
    EXPECT_EQ(1, Timer.Count);
}

TEST_F(FrameTimer, TickCountWrapBetweenFrames) {
    Start(0xFFFFFFF0u, true, 10);
    FrameAt(0x0000000Au);  // 26 ms later, across the wrap
    EXPECT_EQ(2, Timer.Count);
    EXPECT_EQ(0x0000000Au, Timer.StartTime);
    EXPECT_EQ(0, Timer.FPS);

    FrameAt(0x000003D8u);  // exactly one second after LastMS, across the wrap
    EXPECT_EQ(0x000003D8u, Timer.LastMS);
    EXPECT_EQ(2, Timer.FPS);
    EXPECT_EQ(97, Timer.Count);
}

}  // namespace
