// The real hosts' game clock: GetTickCount advances with the frames shown, on a steady
// 60 Hz cadence, and never with time nobody could see. Pure arithmetic over the real time
// the host hands in (milliseconds, any origin); no clock of its own, so tests drive it with
// any display schedule. Used by hosts/sdl (timestamps after each present) and hosts/web
// (requestAnimationFrame's timestamps); the headless host keeps its scripted clock.
#pragma once
#include <cstdint>

namespace host_shared {

class FrameClock {
public:
    static constexpr int kFramesPerSecond = 60;
    static constexpr double kSlotMs = 1000.0 / kFramesPerSecond;
    // A frame that comes more than this many slots after the last one followed time nobody
    // saw (a stopped process, a hidden tab): it counts as one slot. Up to this many, the
    // machine is only slow and the clock follows real time, so the game keeps its pace.
    static constexpr int kMaxSlotsPerFrame = 4;

    // The game's clock starts at start_ms, the first frame shown counts one slot.
    explicit FrameClock(uint32_t start_ms = 0) : start_ms_(start_ms) {}

    // What GetTickCount returns: the start plus the shown slots' time, 16 or 17 ms a slot
    // (1000 ms every 60), wrapping at 2^32 as the tick count does.
    uint32_t now_ms() const { return start_ms_ + static_cast<uint32_t>(slots_ * 1000 / kFramesPerSecond); }
    int64_t slots() const { return slots_; }

    // True when the display refresh at real time t is the one to show the next frame at: the
    // refresh nearest the next slot's start, given the display's refresh period (0: unknown,
    // then any refresh past half a slot). A display faster than 60 Hz (the browser's animation
    // frames at 144 Hz) asks at every refresh and shows a new frame only when this says so,
    // holding each frame for two or three refreshes. The first frame, and any after hold(),
    // may come at once.
    bool is_new_slot(double t_ms, double refresh_ms) const;

    // Real milliseconds to wait from now_real_ms before presenting, so that the frame is
    // shown in the next slot: up to the slot's start where nothing waits for the display
    // (refresh_ms 0), or up to half a refresh before it where the present waits for the
    // display's next refresh (refresh_ms its period), so that refresh is the slot's. 0 when
    // the slot has come (or for the first frame, or after hold()).
    double wait_before_present(double now_real_ms, double refresh_ms) const;

    // A frame was shown at real time t. Advances the clock by the slots real time says have
    // passed since the last one: at least one, at most kMaxSlotsPerFrame, and exactly one
    // after more than that (a stall) or after hold(). Returns the slots counted.
    int shown(double t_ms);

    // Time nobody saw is passing (a pause, a hidden window, a message box, a fetch): the next
    // frame shown counts one slot, and the cadence starts afresh from it.
    void hold() { held_ = true; }

private:
    double phase(double t_ms) const;  // slots since the last frame shown, real time

    uint32_t start_ms_;
    int64_t slots_ = 0;     // slots shown since the start
    double anchor_ms_ = 0;  // real time of the slot boundary the last frame was counted at
    bool held_ = true;      // no frame yet, or time nobody saw: the next frame counts one slot
};

}  // namespace host_shared
