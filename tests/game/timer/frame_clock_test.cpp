// The game's frame timer fed by the real hosts' frame clock, over simulated displays: the
// browser's animation frames at 60 to 240 Hz, a present that waits for the refresh, a host
// that paces itself where vsync lies or is missing, jittered timestamps, a machine too slow
// for 60 frames, and stalls. The game's own Timer_Time reads the clock as GetTickCount.
#include <gtest/gtest.h>
#include <headless.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "CONFIG.h"
#include "TIMER.h"
#include "frame_clock.h"
#include "fresh_start.h"

namespace {

using host_shared::FrameClock;

// How the host meets the display.
enum class Host {
    Browser,  // asks at every animation frame whether a new frame is due (web)
    Vsync,    // waits before presenting, then the present waits for the next refresh (sdl)
    Paced,    // nothing waits for the display: the host sleeps until the slot (sdl, no vsync)
};

struct Display {
    const char* name;
    Host host;
    double refresh_hz;   // the display's refresh (Browser, Vsync)
    double work_ms;      // the game's frame before its present (Vsync, Paced)
    double jitter_ms;    // timestamps read up to this far off, either way
    double stall_ms;     // time nobody saw, two seconds in (0: none)
    int mspf;            // the settings' period
    double ticks_per_s;  // what the game must run
    int max_ticks;       // in any one frame
};

struct Result {
    double ticks_per_s;
    int max_ticks;
    int ticks_after_stall;  // in the first frame after the stall
};

// A fixed pseudo-random sequence in [-1, 1].
struct Jitter {
    uint32_t state = 12345;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

class FrameClockTimer : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
        Timer = timer_info{};
        config = config_info{};
    }

    // Ten seconds of play on the display; the game reads the clock at every frame.
    Result Play(const Display& d) {
        constexpr double kSeconds = 10, kStallAt = 2000;
        FrameClock clock(123456);
        Jitter jitter;
        config.usetimer = true;
        config.mspf = d.mspf;
        headless::set_clock(clock.now_ms());
        Timer_Init();
        const double refresh = d.refresh_hz > 0 ? 1000.0 / d.refresh_hz : 0;
        Result r = {0, 0, -1};
        long ticks = 0;
        bool stalled = false, stall_pending = false;
        double now = 0, end = kSeconds * 1000;
        long refreshes = 0;  // the browser's animation frames so far
        auto frame = [&](double shown_at) {
            clock.shown(shown_at + d.jitter_ms * jitter.next());
            headless::set_clock(clock.now_ms());
            Timer_Time();
            ticks += Timer.Count;
            if (stall_pending) {
                r.ticks_after_stall = Timer.Count;
                stall_pending = false;
            } else {
                r.max_ticks = std::max(r.max_ticks, Timer.Count);
            }
        };
        auto maybe_stall = [&] {
            if (stalled || d.stall_ms <= 0 || now < kStallAt) return;
            stalled = stall_pending = true;
            now += d.stall_ms;
            end += d.stall_ms;
        };
        while (now < end) {
            maybe_stall();
            if (d.host == Host::Browser) {
                refreshes = std::max(refreshes + 1, static_cast<long>(std::ceil(now / refresh)));
                now = static_cast<double>(refreshes) * refresh;  // the next animation frame
                if (clock.is_new_slot(now, refresh)) frame(now);
                continue;
            }
            now += d.work_ms;
            maybe_stall();
            now += clock.wait_before_present(now, d.host == Host::Vsync ? refresh : 0);
            if (d.host == Host::Vsync) now = std::ceil(now / refresh) * refresh;  // the refresh
            frame(now);
        }
        r.ticks_per_s = ticks / kSeconds;
        return r;
    }
};

TEST_F(FrameClockTimer, SixtyTicksASecondOnEveryDisplayAndNoBurstAfterAStall) {
    const Display displays[] = {
        {"browser 60 Hz", Host::Browser, 60, 0, 0, 0, 16, 60, 1},
        {"browser 59.94 Hz", Host::Browser, 59.94, 0, 0, 0, 16, 59.94, 1},
        {"browser 75 Hz", Host::Browser, 75, 0, 0, 0, 16, 60, 1},
        {"browser 90 Hz", Host::Browser, 90, 0, 0, 0, 16, 60, 1},
        {"browser 120 Hz", Host::Browser, 120, 0, 0, 0, 16, 60, 1},
        {"browser 144 Hz", Host::Browser, 144, 0, 0, 0, 16, 60, 1},
        {"browser 165 Hz", Host::Browser, 165, 0, 0, 0, 16, 60, 1},
        {"browser 240 Hz", Host::Browser, 240, 0, 0, 0, 16, 60, 1},
        {"browser 144 Hz, timestamps off by 1 ms", Host::Browser, 144, 0, 1, 0, 16, 60, 1},
        {"browser 50 Hz", Host::Browser, 50, 0, 0, 0, 16, 60, 2},
        {"vsync 60 Hz", Host::Vsync, 60, 2, 0, 0, 16, 60, 1},
        {"vsync 75 Hz", Host::Vsync, 75, 2, 0, 0, 16, 60, 1},
        {"vsync 144 Hz", Host::Vsync, 144, 2, 0, 0, 16, 60, 1},
        {"vsync 240 Hz", Host::Vsync, 240, 2, 0, 0, 16, 60, 1},
        {"vsync 60 Hz, reads 5 ms off", Host::Vsync, 60, 2, 5, 0, 16, 60, 1},
        {"paced, no vsync", Host::Paced, 0, 1, 0, 0, 16, 60, 1},
        {"paced, reads 8 ms off", Host::Paced, 0, 1, 8, 0, 16, 60, 1},
        {"too slow: 30 ms a frame", Host::Paced, 0, 30, 0, 0, 16, 60, 2},
        {"too slow: 45 ms a frame on 60 Hz vsync", Host::Vsync, 60, 45, 0, 0, 16, 60, 3},
        {"25 ms a tick: every second frame", Host::Vsync, 60, 2, 0, 0, 25, 30, 1},
        {"vsync 60 Hz, 0.1 s stall", Host::Vsync, 60, 2, 0, 100, 16, 60, 1},
        {"vsync 60 Hz, 3 s stall", Host::Vsync, 60, 2, 0, 3000, 16, 60, 1},
        {"browser 144 Hz, 10 s hidden", Host::Browser, 144, 0, 0, 10000, 16, 60, 1},
        {"paced, 0.5 s stall", Host::Paced, 0, 1, 0, 500, 16, 60, 1},
    };
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        const Result r = Play(d);
        EXPECT_NEAR(d.ticks_per_s, r.ticks_per_s, d.ticks_per_s / 100);
        EXPECT_LE(r.max_ticks, d.max_ticks);
        if (d.stall_ms > 0) {
            EXPECT_EQ(1, r.ticks_after_stall);
        }
    }
}

TEST_F(FrameClockTimer, AHoldCountsOneSlotAndStartsTheCadenceAfresh) {
    FrameClock clock(1000);
    EXPECT_TRUE(clock.is_new_slot(0, 0));
    EXPECT_EQ(1, clock.shown(0));
    EXPECT_EQ(1016u, clock.now_ms());
    EXPECT_FALSE(clock.is_new_slot(5, 0));
    EXPECT_EQ(2, clock.shown(33.4));  // a frame that missed one slot catches up
    EXPECT_EQ(1050u, clock.now_ms());
    clock.hold();  // e.g. a message box: 60 ms nobody saw
    EXPECT_TRUE(clock.is_new_slot(95, 0));
    EXPECT_EQ(0, clock.wait_before_present(95, 0));
    EXPECT_EQ(1, clock.shown(95));
    EXPECT_NEAR(16.7, clock.wait_before_present(95, 0), 0.1);  // measured from the new start
    EXPECT_EQ(1, clock.shown(111.7));
}

TEST_F(FrameClockTimer, TheTickCountWrapsAsGetTickCountDoes) {
    FrameClock clock(0xFFFFFFF0u);
    clock.shown(0);
    EXPECT_EQ(0x00000000u, clock.now_ms());  // 0xFFFFFFF0 + 16
    clock.shown(16.7);
    EXPECT_EQ(0x00000011u, clock.now_ms());
}

}  // namespace
