// The sdl host's pacing, apart from SDL so that tests drive it with made-up times: each
// present in its slot of the frame clock's 60 Hz cadence, whether the renderer's vsync
// really holds a present until the display's refresh (some claim it and do not wait: the
// software renderer, some drivers while the window is hidden), the host's clock in
// milliseconds and a sleep to a point of it finer than a millisecond. Used by show_texture
// (sdl_window.cpp) around each present.
#pragma once
#include "frame_clock.h"

namespace sdl_host {

class VsyncCheck {
public:
    // Presents looked at before each judgement: a second of frames.
    static constexpr int kPresents = 60;

    // A new renderer: `claimed` says whether it waits for the refresh, `refresh_hz` is the
    // display's rate. A claim is believed until the presents say otherwise.
    void start(bool claimed, int refresh_hz);

    // The refresh period the frame clock aims the presents at: the display's while its
    // vsync is believed, 0 (the host paces itself) where it lies or there is none.
    double refresh_ms() const { return believed_ ? period_ms_ : 0; }

    // A present was started at asked_ms (after the host's own wait) and returned at done_ms.
    // A vsync that waits holds the present until the refresh, on average half a period
    // (the clock starts it half a period before the refresh it means); one that lies only
    // costs the copy. Judged anew every kPresents presents by their median hold, which a
    // few presents slowed by a busy machine do not move: below a quarter period, the vsync
    // lies. Drivers change their mind (hidden windows), so the judgement goes both ways.
    void presented(double asked_ms, double done_ms);

private:
    bool claimed_ = false;
    bool believed_ = false;
    double period_ms_ = 0;
    int count_ = 0;
    double holds_ms_[kPresents] = {};
};

// What a present needs of the machine: its time, a sleep and the present itself. The host's
// is the real one (show_texture); tests give simulated displays.
class PresentMachine {
public:
    virtual double now_ms() = 0;
    virtual void sleep_until(double t_ms) = 0;
    virtual void present() = 0;

protected:
    ~PresentMachine() = default;
};

// One present in its slot: waits as long as the clock says (aiming half a refresh early
// where the vsync waits, so that the present lands on the refresh nearest the slot; at the
// slot itself where the host paces alone), presents, and tells the vsync check how long the
// present held. The clock is told the slot the frame went to the display in (or, late, when
// the host woke for it): not when the present returned, since a copy's time (4 to 7 ms with
// a software GL) would pull the cadence off 60 Hz, and a wait for the refresh only moves
// where in its slot the frame appears. A present held up for long shows in the next frame,
// which comes that much later: a stall. Returns when the present returned.
double present_in_slot(PresentMachine& machine, host_shared::FrameClock& clock, VsyncCheck& vsync);

// CLOCK_MONOTONIC in milliseconds: the time the frame clock is told frames were shown at.
double now_ms();
// Sleeps until now_ms() reaches t_ms (at once when it has), to within the kernel's timer
// slack rather than a whole millisecond; a signal does not cut it short.
void sleep_until(double t_ms);

}  // namespace sdl_host
