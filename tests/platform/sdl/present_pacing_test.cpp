// The sdl host's present pacing over simulated displays, its time made up by the test: a
// vsync that holds each present until the next refresh (60 to 240 Hz), one that is claimed
// and does not wait (the software renderer; a driver that stops waiting while the window is
// hidden, and starts again), none at all, a loaded machine and one too slow for 60 frames.
// Presents must come 60 a second with one clock slot each, and the host must believe the
// vsync exactly where it waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame_clock.h"
#include "hosts/sdl/sdl_pacing.h"

namespace {

using host_shared::FrameClock;
using sdl_host::PresentMachine;
using sdl_host::VsyncCheck;

struct Display {
    const char* name;
    bool claimed;            // the renderer says it waits for the refresh
    double refresh_hz;       // the display's
    double waits_from_s;     // from then on the present really waits (-1: never)
    double waits_until_s;    // and until then (-1: to the end)
    double present_cost_ms;  // what a present costs apart from any wait
    double work_ms;          // the game's frame before its present
    double spike_every_s;    // a busy machine: every so often a frame takes spike_ms more
    double spike_ms;
    double frames_per_s;   // what the presents must come at
    double slots_per_s;    // and the clock's slots: real time, shown on a 60 Hz cadence
    int max_slots;         // the most slots one frame may count after the first second
    bool believed_at_end;  // the host believes the vsync at the end
};

// The simulated machine: time moves only when the host sleeps, presents or works.
class Machine final : public PresentMachine {
public:
    explicit Machine(const Display& d) : d_(d), period_(1000.0 / d.refresh_hz) {}
    double now_ms() override { return t_; }
    void sleep_until(double t_ms) override { t_ = std::max(t_, t_ms) + 0.05; }  // the kernel's slack
    void present() override {
        t_ += d_.present_cost_ms;
        const double s = t_ / 1000;
        const bool waits =
            d_.waits_from_s >= 0 && s >= d_.waits_from_s && (d_.waits_until_s < 0 || s < d_.waits_until_s);
        if (waits) t_ = std::ceil(t_ / period_) * period_ + 0.02;
    }
    void work(double ms) { t_ += ms; }

private:
    const Display& d_;
    double period_;
    double t_ = 1000.0 / 3;  // any phase against the refreshes
};

TEST(PresentPacing, SixtyFramesASecondOneSlotEachOnEveryDisplay) {
    const Display displays[] = {
        {"vsync 60 Hz", true, 60, 0, -1, 0.5, 3, 0, 0, 60, 60, 1, true},
        // The display shows 59.94 frames; the clock keeps real time, a frame in 1000 counting two.
        {"vsync 59.94 Hz", true, 59.94, 0, -1, 0.5, 3, 0, 0, 59.94, 60, 2, true},
        {"vsync 75 Hz", true, 75, 0, -1, 0.5, 3, 0, 0, 60, 60, 1, true},
        {"vsync 144 Hz", true, 144, 0, -1, 0.5, 3, 0, 0, 60, 60, 1, true},
        {"vsync 240 Hz", true, 240, 0, -1, 0.3, 2, 0, 0, 60, 60, 1, true},
        {"claimed, never waits (software renderer)", true, 60, -1, -1, 2, 3, 0, 0, 60, 60, 1, false},
        {"claimed at 144 Hz, never waits", true, 144, -1, -1, 0.5, 3, 0, 0, 60, 60, 1, false},
        // A slow copy looks like a wait to the check: only where in its slot a frame lands moves.
        {"claimed, never waits, presents cost 5 ms (software GL)", true, 60, -1, -1, 5, 3, 0, 0, 60, 60, 1,
         true},
        {"claimed, never waits, presents cost 8 ms", true, 60, -1, -1, 8, 3, 0, 0, 60, 60, 1, true},
        {"claimed, never waits, presents cost 12 ms", true, 60, -1, -1, 12, 3, 0, 0, 60, 60, 1, true},
        {"vsync 60 Hz, presents cost 6 ms", true, 60, 0, -1, 6, 3, 0, 0, 60, 60, 1, true},
        {"vsync 144 Hz, presents cost 2 ms", true, 144, 0, -1, 2, 3, 0, 0, 60, 60, 1, true},
        {"no vsync", false, 60, -1, -1, 0.5, 3, 0, 0, 60, 60, 1, false},
        {"vsync stops waiting at 3 s (hidden)", true, 60, 0, 3, 0.5, 3, 0, 0, 60, 60, 1, false},
        {"vsync waits from 3 s on (shown again)", true, 60, 3, -1, 0.5, 3, 0, 0, 60, 60, 1, true},
        {"vsync 60 Hz, 40 ms spikes every 0.5 s", true, 60, 0, -1, 0.5, 3, 0.5, 40, 56, 60, 3, true},
        {"no vsync, too slow: 30 ms a frame", false, 60, -1, -1, 0.5, 30, 0, 0, 1000 / 30.5, 60, 2, false},
    };
    constexpr double kSeconds = 10, kWarmUpS = 1;
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Machine machine(d);
        FrameClock clock;
        VsyncCheck vsync;
        vsync.start(d.claimed, static_cast<int>(std::lround(d.refresh_hz)));
        const double start = machine.now_ms();
        double next_spike = start + d.spike_every_s * 1000;
        int frames = 0, max_slots = 0;
        int64_t slots_at_warm_up = 0;
        double warm_up_end = 0;
        while (machine.now_ms() - start < kSeconds * 1000) {
            machine.work(d.work_ms);
            if (d.spike_every_s > 0 && machine.now_ms() >= next_spike) {
                machine.work(d.spike_ms);
                next_spike += d.spike_every_s * 1000;
            }
            const int64_t before = clock.slots();
            const double shown = sdl_host::present_in_slot(machine, clock, vsync);
            if (shown - start < kWarmUpS * 1000) {
                slots_at_warm_up = clock.slots();
                warm_up_end = shown;
                continue;
            }
            ++frames;
            max_slots = std::max(max_slots, static_cast<int>(clock.slots() - before));
        }
        const double measured_s = (machine.now_ms() - warm_up_end) / 1000;
        const double slots_per_s = static_cast<double>(clock.slots() - slots_at_warm_up) / measured_s;
        EXPECT_NEAR(d.frames_per_s, frames / measured_s, d.frames_per_s * 0.003) << "frames a second";
        EXPECT_NEAR(d.slots_per_s, slots_per_s, d.slots_per_s * 0.003) << "clock slots a second";
        EXPECT_LE(max_slots, d.max_slots);
        EXPECT_EQ(vsync.refresh_ms() > 0, d.believed_at_end);
    }
}

TEST(PresentPacing, TheVsyncCheckJudgesEverySecondOfPresentsByTheirMedianHold) {
    VsyncCheck vsync;
    vsync.start(true, 60);
    EXPECT_NEAR(1000.0 / 60, vsync.refresh_ms(), 1e-9) << "a claim is believed until measured";
    // A second of presents held 8 ms (a waiting vsync), a few of them slowed much more.
    for (int i = 0; i < VsyncCheck::kPresents; ++i) vsync.presented(0, i % 10 == 0 ? 30 : 8);
    EXPECT_GT(vsync.refresh_ms(), 0);
    // A second of presents that return at once, but for a few held up by a busy machine.
    for (int i = 0; i < VsyncCheck::kPresents; ++i) vsync.presented(0, i % 5 == 0 ? 12 : 1);
    EXPECT_EQ(0, vsync.refresh_ms()) << "a vsync that does not wait";
    // Not judged before a whole second of presents.
    for (int i = 0; i < VsyncCheck::kPresents - 1; ++i) vsync.presented(0, 8);
    EXPECT_EQ(0, vsync.refresh_ms());
    vsync.presented(0, 8);
    EXPECT_GT(vsync.refresh_ms(), 0) << "waiting again";

    VsyncCheck none;
    none.start(false, 60);
    for (int i = 0; i < VsyncCheck::kPresents; ++i) none.presented(0, 8);
    EXPECT_EQ(0, none.refresh_ms()) << "a renderer that does not claim vsync is never believed";
}

}  // namespace
