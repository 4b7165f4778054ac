// Playing a script frame by frame: the clock's rule (steps with a carried fraction) and
// the walk through the commands that the runner and the real-window player share.
#include "demo_script.h"

namespace tublo::demo {

void ScriptClock::set_step(uint32_t num, uint32_t den) {
    num_ = num;
    den_ = den ? den : 1;
    fraction_ = 0;
}

uint32_t ScriptClock::peek(uint32_t steps) const {
    const uint64_t total = fraction_ + static_cast<uint64_t>(num_) * steps;
    return ms_ + static_cast<uint32_t>(total / den_);
}

uint64_t ScriptClock::advance(uint32_t steps) {
    const uint64_t total = fraction_ + static_cast<uint64_t>(num_) * steps;
    const uint64_t passed = total / den_;
    fraction_ = static_cast<uint32_t>(total % den_);
    ms_ += static_cast<uint32_t>(passed);
    return passed;
}

namespace {

// Time that passes by a jump of the clock: mixed as time when it is short and forward,
// otherwise the clock is set (nobody waits for days of silence to be mixed).
void jump(Actions& actions, uint32_t to, uint64_t forward) {
    if (forward <= kMixedJumpMs)
        actions.advance(static_cast<uint32_t>(forward));
    else
        actions.set_clock(to);
}

}  // namespace

bool Stepper::next_frame(Actions& actions) {
    for (;;) {
        if (ticks_ && tick_ < ticks_->ticks.size()) {
            const uint32_t from = clock_.now(), to = ticks_->ticks[tick_++];
            clock_.set_exactly(to);
            jump(actions, to, static_cast<uint32_t>(to - from));
            ++frames_;
            return true;
        }
        ticks_ = nullptr;
        if (frames_owed_ > 0) {
            --frames_owed_;
            actions.advance(static_cast<uint32_t>(clock_.advance(1)));
            ++frames_;
            return true;
        }
        if (next_ >= commands_.size()) return false;
        run(commands_[next_++], actions);
    }
}

void Stepper::run(const Command& c, Actions& actions) {
    switch (c.op) {
        case Op::Press:
        case Op::Release:
            for (int vk : c.keys) actions.key(vk, c.op == Op::Press);
            break;
        case Op::ReleaseAll:
            actions.release_all();
            break;
        case Op::Frames:
            frames_owed_ = c.value;
            break;
        case Op::Ticks:
            ticks_ = &c;
            tick_ = 0;
            break;
        case Op::Step:
            clock_.set_step(c.value, c.denominator);
            break;
        case Op::Wait:
            clock_.add(c.value);
            actions.advance(c.value);
            break;
        case Op::Clock:
            clock_.set(c.value);
            actions.set_clock(c.value);
            break;
        case Op::Skip: {
            const uint64_t passed = clock_.advance(c.value);
            jump(actions, clock_.now(), passed);
            break;
        }
        case Op::Lose:
            actions.lose();
            break;
        case Op::Hide:
        case Op::Show:
            actions.show(c.op == Op::Show);
            break;
        default:
            actions.other(c);
            break;
    }
}

}  // namespace tublo::demo
