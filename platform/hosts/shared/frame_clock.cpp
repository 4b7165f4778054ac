// The frame clock's arithmetic: slots counted from real presentation times against an ideal
// 60 Hz cadence, a stall taken for one slot, and a slow pull of the cadence towards the
// display's own, so that a display a little off 60 Hz (59.94) or timestamps read a few
// milliseconds off never make a frame count two slots.
#include "frame_clock.h"

#include <cmath>

namespace host_shared {
namespace {

// How much of a frame's distance from its slot's start moves the cadence: small enough that
// the refresh-by-refresh scatter of a 75 or 144 Hz display and jittered timestamps average
// out, large enough to take up the display's own phase within a few dozen frames and to
// follow a display a tenth of a percent off 60 Hz with every frame one slot.
constexpr double kCadencePull = 0.05;
constexpr double kPullWithinSlots = 0.25;
// A frame counts a second slot only when it comes at least three quarters of a slot after
// its first: timestamps a few milliseconds off, or a cadence not yet in phase with the
// display, never make a frame on time count two.
constexpr double kSecondSlotAt = 1.75;

}  // namespace

double FrameClock::phase(double t_ms) const { return (t_ms - anchor_ms_) / kSlotMs; }

bool FrameClock::is_new_slot(double t_ms, double refresh_ms) const {
    if (held_) return true;
    // Show at this refresh unless the next one lands nearer the slot's start.
    double threshold = refresh_ms > 0 ? 1.0 - refresh_ms / (2.0 * kSlotMs) : 0.5;
    if (threshold < 0) threshold = 0;
    return phase(t_ms) >= threshold;
}

double FrameClock::wait_before_present(double now_real_ms, double refresh_ms) const {
    if (held_) return 0;
    const double half_refresh = refresh_ms > 0 ? refresh_ms / 2 : 0;
    const double wait = anchor_ms_ + kSlotMs - half_refresh - now_real_ms;
    return wait > 0 ? wait : 0;
}

int FrameClock::shown(double t_ms) {
    int64_t counted = 1;
    if (held_) {
        held_ = false;
        anchor_ms_ = t_ms;
    } else {
        const double slots = std::floor(phase(t_ms) + 2.0 - kSecondSlotAt);
        if (slots > kMaxSlotsPerFrame) {
            anchor_ms_ = t_ms;  // a stall: the cadence starts again from this frame
        } else {
            if (slots > 1) counted = static_cast<int64_t>(slots);
            anchor_ms_ += static_cast<double>(counted) * kSlotMs;
            // Only a frame near its slot's start says where the display's refreshes lie; one
            // between two slots (a display slower than 60 Hz, a slow frame) says nothing.
            const double off = t_ms - anchor_ms_;
            if (off > -kPullWithinSlots * kSlotMs && off < kPullWithinSlots * kSlotMs)
                anchor_ms_ += off * kCadencePull;
        }
    }
    slots_ += counted;
    return static_cast<int>(counted);
}

}  // namespace host_shared
