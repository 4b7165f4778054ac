// The player's bindings in the sdl host's key table, under SDL's dummy video driver: keys
// pushed as SDL events and a virtual game controller press the game's keys by the bindings
// set_controls gave (and no longer by the defaults they replace); the host's own actions,
// the pause and the weapon steps, follow theirs too.
#include <SDL.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "host.h"
#include "hosts/sdl/sdl_host.h"
#include "virtual_pad.h"

namespace {

using host::Action;
using host::PadInput;

// The keys the game reads; each test checks exactly which of them are down.
const int kGameKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_SPACE, 'R', 'M', 'N', VK_ESCAPE, '1', '2', '3'};
using Keys = std::vector<int>;

Keys keys_down() {
    host::pump_events();
    Keys down;
    for (int vk : kGameKeys)
        if (host::key_down(vk)) down.push_back(vk);
    return down;
}

// A key pressed for less than a frame, as SDL reports it: the host counts it down once.
void tap_key(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

class Bindings : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The player's file: jump on W and the arrow, walking right on D, fire unbound, the
        // next weapon on E, the pause on F1; on a pad, fire on the right trigger, jump on the
        // left shoulder and A together, the pause on Guide.
        host::Controls c = host::default_controls();
        auto keys = [&](Action a, std::vector<uint16_t> usages) {
            for (int k = 0; k < host::kMaxBindings; ++k)
                c.keys[int(a)][k] = k < int(usages.size()) ? usages[size_t(k)] : 0;
        };
        auto pads = [&](Action a, host::PadChord chord) {
            for (host::PadChord& place : c.pads[int(a)]) place = {};
            c.pads[int(a)][0] = chord;
        };
        keys(Action::kJump, {SDL_SCANCODE_W, SDL_SCANCODE_UP});
        keys(Action::kRight, {SDL_SCANCODE_D});
        keys(Action::kFire, {});
        keys(Action::kNextWeapon, {SDL_SCANCODE_E});
        keys(Action::kPause, {SDL_SCANCODE_F1});
        pads(Action::kFire, {PadInput::kRightTrigger});
        pads(Action::kJump, {PadInput::kLeftShoulder, PadInput::kA});
        pads(Action::kPause, {PadInput::kGuide});
        pads(Action::kPreviousWeapon, {});
        host::set_controls(c);
        int w, h;
        host::screen_size(&w, &h);  // starts the host's video and the gamepads
    }
};

TEST_F(Bindings, KeysPressWhatTheyAreBoundTo) {
    const struct {
        SDL_Scancode key;
        Keys down;
    } cases[] = {
        {SDL_SCANCODE_W, {VK_UP}}, {SDL_SCANCODE_UP, {VK_UP}},         {SDL_SCANCODE_D, {VK_RIGHT}},
        {SDL_SCANCODE_RIGHT, {}},  {SDL_SCANCODE_SPACE, {}},           {SDL_SCANCODE_LEFT, {VK_LEFT}},
        {SDL_SCANCODE_R, {'R'}},   {SDL_SCANCODE_ESCAPE, {VK_ESCAPE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        tap_key(c.key);
        EXPECT_EQ(keys_down(), c.down);
        EXPECT_EQ(keys_down(), Keys{}) << "a tap is down for one read";
    }
}

TEST_F(Bindings, TheHostsOwnActionsFollowTheirKeys) {
    sdl_host::state.paused_by_key = sdl_host::state.paused_auto = false;
    tap_key(SDL_SCANCODE_P);
    keys_down();
    EXPECT_FALSE(sdl_host::paused()) << "P no longer pauses";
    tap_key(SDL_SCANCODE_F1);
    keys_down();
    EXPECT_TRUE(sdl_host::paused());
    tap_key(SDL_SCANCODE_F1);
    keys_down();
    EXPECT_FALSE(sdl_host::paused());
    // E steps to the next weapon key, one each press, round from 3 to 1.
    tap_key(SDL_SCANCODE_1);
    keys_down();
    for (int want : {'2', '3', '1'}) {
        tap_key(SDL_SCANCODE_E);
        EXPECT_EQ(keys_down(), Keys{want});
    }
}

TEST_F(Bindings, PadInputsPressWhatTheyAreBoundTo) {
    const int index = sdl_test::attach_virtual_pad();
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    host::pump_events();
    auto button = [&](SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0);
    };

    // A virtual pad's trigger axis goes the whole range; the controller reads its half of it
    // (-32768 released, 32767 pulled all the way).
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_EQ(keys_down(), Keys{VK_SPACE}) << "the right trigger fires";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -20000);
    EXPECT_EQ(keys_down(), Keys{}) << "a trigger barely touched does not";
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    button(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_EQ(keys_down(), Keys{}) << "X fired by default, not now";
    button(SDL_CONTROLLER_BUTTON_X, false);
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(keys_down(), Keys{}) << "A alone no longer jumps";
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    EXPECT_EQ(keys_down(), Keys{VK_UP}) << "the left shoulder with A jumps";
    button(SDL_CONTROLLER_BUTTON_A, false);
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    EXPECT_EQ(keys_down(), Keys{});

    sdl_host::state.paused_by_key = sdl_host::state.paused_auto = false;
    button(SDL_CONTROLLER_BUTTON_START, true);
    keys_down();
    EXPECT_FALSE(sdl_host::paused()) << "Start no longer pauses";
    button(SDL_CONTROLLER_BUTTON_START, false);
    button(SDL_CONTROLLER_BUTTON_GUIDE, true);
    keys_down();
    EXPECT_TRUE(sdl_host::paused()) << "Guide does";
    button(SDL_CONTROLLER_BUTTON_GUIDE, false);
    keys_down();
    EXPECT_TRUE(sdl_host::paused()) << "until pressed again";
    sdl_host::toggle_pause();

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    host::pump_events();
}

}  // namespace
