// The vsync judgement and the host's clock and sleep (see sdl_pacing.h). The sleep is an
// absolute CLOCK_MONOTONIC deadline, so a signal or a late wake-up never adds up.
#include "sdl_pacing.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace sdl_host {

void VsyncCheck::start(bool claimed, int refresh_hz) {
    // Without a known refresh rate there is no period to judge holds against, so the claim is
    // dropped and presented() returns at once.
    claimed_ = believed_ = claimed && refresh_hz > 0;
    period_ms_ = refresh_hz > 0 ? 1000.0 / refresh_hz : 0;
    count_ = 0;
}

void VsyncCheck::presented(double asked_ms, double done_ms) {
    if (!claimed_) return;
    holds_ms_[count_++] = done_ms - asked_ms;
    if (count_ < kPresents) return;
    count_ = 0;
    double* middle = holds_ms_ + kPresents / 2;
    // Puts the 31st smallest of the 60 holds at `middle`; the shuffled order does no harm, as the
    // next round overwrites them all.
    std::nth_element(holds_ms_, middle, holds_ms_ + kPresents);
    // At 60 Hz the period is 16.7 ms, so a median hold of 8 ms is believed and one of 1 ms is not.
    believed_ = *middle >= period_ms_ / 4;
}

double present_in_slot(PresentMachine& machine, host_shared::FrameClock& clock, VsyncCheck& vsync) {
    const double now = machine.now_ms();
    const double slot = now + clock.wait_before_present(now, 0);
    machine.sleep_until(now + clock.wait_before_present(now, vsync.refresh_ms()));
    const double woke = machine.now_ms();
    machine.present();
    const double done = machine.now_ms();
    // With the slot at 110, waking at 108 tells the clock 110, waking at 115 tells it 115.
    clock.shown(woke > slot ? woke : slot);
    vsync.presented(woke, done);
    return done;
}

double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void sleep_until(double t_ms) {
    if (!(t_ms > now_ms())) return;
    const double seconds = std::floor(t_ms / 1000.0);
    timespec deadline;
    deadline.tv_sec = static_cast<time_t>(seconds);
    deadline.tv_nsec = static_cast<long>((t_ms - seconds * 1000.0) * 1e6);
    // A tv_nsec of a full second would be refused with EINVAL, ending the loop without any sleep.
    if (deadline.tv_nsec > 999999999L) deadline.tv_nsec = 999999999L;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace sdl_host
