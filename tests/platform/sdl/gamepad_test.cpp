// The sdl host's gamepad mapping, driven by SDL's virtual game controller under the dummy
// video driver: each button and the stick press the right virtual keys, Back+Start is
// ESC, Start alone pauses, the shoulders step through 1-2-3, and pads can come and go while
// the game runs.
#include <SDL.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "host.h"
#include "hosts/sdl/sdl_host.h"
#include "virtual_pad.h"

namespace {

// The keys a pad can press; each test checks that exactly the expected ones are down.
const int kPadKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_SPACE, 'R', VK_ESCAPE, '1', '2', '3'};

class Gamepad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        int w, h;
        host::screen_size(&w, &h);  // starts the host's video, and with it the gamepads
        ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << SDL_GetError();
    }

    void SetUp() override { index_ = attach(); }
    void TearDown() override {
        if (index_ >= 0) detach();
    }

    // A virtual controller whose buttons and axes are SDL's game-controller ones in order.
    int attach() {
        int index = sdl_test::attach_virtual_pad();
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index < 0) return index;
        joystick_ = SDL_JoystickOpen(index);  // our handle to set its values through
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        host::pump_events();  // the host sees the pad arrive and opens it
        return index;
    }
    void detach() {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(index_);
        index_ = -1;
        host::pump_events();
    }
    void set(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0), 0) << SDL_GetError();
    }
    void set_stick(Sint16 x) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x), 0);
    }
    void tap(SDL_GameControllerButton b) {
        set(b, true);
        host::pump_events();
        set(b, false);
        host::pump_events();
    }
    // Pumps, then returns the pad keys that are down.
    std::vector<int> keys_down() {
        host::pump_events();
        std::vector<int> down;
        for (int vk : kPadKeys)
            if (host::key_down(vk)) down.push_back(vk);
        return down;
    }

    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

using Keys = std::vector<int>;

TEST_F(Gamepad, EachButtonPressesItsKeyWhileHeld) {
    struct Case {
        SDL_GameControllerButton button;
        Keys keys;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {VK_UP}},
        {SDL_CONTROLLER_BUTTON_B, {VK_SPACE}},
        {SDL_CONTROLLER_BUTTON_X, {VK_SPACE}},
        {SDL_CONTROLLER_BUTTON_Y, {'R'}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {VK_LEFT}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {VK_RIGHT}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {}},
        {SDL_CONTROLLER_BUTTON_BACK, {}},
        {SDL_CONTROLLER_BUTTON_START, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        set(c.button, true);
        EXPECT_EQ(keys_down(), c.keys);
        set(c.button, false);
        EXPECT_EQ(keys_down(), Keys{});
    }
}

TEST_F(Gamepad, LeftStickWalksOutsideItsDeadZone) {
    struct Case {
        Sint16 x;
        Keys keys;
    };
    const Case cases[] = {
        {-32768, {VK_LEFT}}, {-12000, {VK_LEFT}}, {-6000, {}},         {0, {}},
        {6000, {}},          {12000, {VK_RIGHT}}, {32767, {VK_RIGHT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        set_stick(c.x);
        EXPECT_EQ(keys_down(), c.keys);
    }
    set_stick(0);
}

TEST_F(Gamepad, BackAndStartTogetherAreEscape) {
    set(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(keys_down(), Keys{});
    set(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(keys_down(), Keys{VK_ESCAPE});
    set(SDL_CONTROLLER_BUTTON_BACK, false);
    EXPECT_EQ(keys_down(), Keys{});
    set(SDL_CONTROLLER_BUTTON_START, false);
}

TEST_F(Gamepad, StartAlonePausesAndBackWithStartIsEscapeInstead) {
    sdl_host::state.paused_by_key = sdl_host::state.paused_auto = false;
    tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(sdl_host::paused());
    tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(sdl_host::paused());

    // Back first, then Start: ESC, and no pause.
    set(SDL_CONTROLLER_BUTTON_BACK, true);
    host::pump_events();
    set(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(keys_down(), Keys{VK_ESCAPE});
    EXPECT_FALSE(sdl_host::paused());
    set(SDL_CONTROLLER_BUTTON_BACK, false);
    set(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(keys_down(), Keys{});

    // Start first: a pause, taken back when Back joins it, so that the game sees ESC.
    set(SDL_CONTROLLER_BUTTON_START, true);
    host::pump_events();
    EXPECT_TRUE(sdl_host::paused());
    set(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(keys_down(), Keys{VK_ESCAPE});
    EXPECT_FALSE(sdl_host::paused());
    set(SDL_CONTROLLER_BUTTON_START, false);
    set(SDL_CONTROLLER_BUTTON_BACK, false);
    EXPECT_EQ(keys_down(), Keys{});
    EXPECT_FALSE(sdl_host::paused());
}

TEST_F(Gamepad, ShouldersStepThroughTheWeaponKeys) {
    // Where the turn starts depends on the tests before; step to a known key first: the
    // right shoulder goes on from wherever it is, and three steps come back round.
    set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    Keys first = keys_down();
    ASSERT_EQ(first.size(), 1u);
    int start = first[0] - '1';
    ASSERT_GE(start, 0);
    ASSERT_LT(start, 3);
    EXPECT_EQ(keys_down(), first) << "held while the shoulder is held";
    set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    EXPECT_EQ(keys_down(), Keys{});

    auto weapon_key = [&](int step) { return '1' + (start + step + 3) % 3; };
    const struct {
        SDL_GameControllerButton shoulder;
        int step;  // where the turn stands afterwards, from start
    } presses[] = {
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 2},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 3}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 2},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1},
    };
    for (const auto& p : presses) {
        set(p.shoulder, true);
        EXPECT_EQ(keys_down(), Keys{weapon_key(p.step)});
        set(p.shoulder, false);
        EXPECT_EQ(keys_down(), Keys{});
    }
}

TEST_F(Gamepad, TapShorterThanAPumpStillPressesTheWeaponKey) {
    // Down and up between two pumps: the press is seen once, then the key is up again.
    set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    SDL_JoystickUpdate();
    set(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    Keys down = keys_down();
    ASSERT_EQ(down.size(), 1u);
    EXPECT_GE(down[0], '1');
    EXPECT_LE(down[0], '3');
    EXPECT_EQ(keys_down(), Keys{});
}

TEST_F(Gamepad, PadsComeAndGoWhileRunning) {
    set(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(keys_down(), Keys{VK_UP});
    detach();  // unplugged with A held: nothing stays pressed
    EXPECT_EQ(keys_down(), Keys{});
    index_ = attach();  // plugged in again: it works at once
    ASSERT_GE(index_, 0);
    set(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_EQ(keys_down(), Keys{VK_SPACE});
    set(SDL_CONTROLLER_BUTTON_X, false);
}

}  // namespace
