// The sdl host's gamepads: SDL's game-controller API, pads joining and leaving at any
// time (up to kMaxPads at once). A pad presses the game's keys by the player's bindings
// (host::Controls; by default D-pad and left stick are LEFT/RIGHT, A is UP (jump), X and B
// are SPACE, Y is R, Back and Start together ESC, and the shoulders step through the weapon
// keys 1, 2, 3). The pause's input (Start) pauses and resumes: the host's pause, not a key.
// The game sees keys only.
#include <windows.h>

#include <initializer_list>

#include "sdl_host.h"

namespace sdl_host {

using host::Action;
using host::PadChord;
using host::PadInput;

namespace {

constexpr int kMaxPads = 4;
constexpr Sint16 kStickDeadZone = 8000;   // of 32767: a resting stick never walks
constexpr Sint16 kTriggerPulled = 16384;  // half way down
constexpr int kWeapons = host::kWeaponKeys;

SDL_GameController* g_pads[kMaxPads];
bool g_started;
// The weapon key the shoulders last pressed, 0 to 2 for '1' to '3'. The host cannot see
// which weapons the player holds, so a shoulder press is the next key in turn; the game
// ignores the key of a weapon the player has not got, and the next press goes on. The
// number keys of the keyboard move it too, so both agree on where the turn stands.
int g_weapon;
bool g_weapon_pressed;  // a shoulder went down since the last read: counts as held once
// The pause that a pad input toggled while it is still held (kNone for none): pressed
// together with another one into a pair some action is bound to (Back with Start makes
// ESC), the toggle is taken back so that the pair's action is all the game sees.
PadInput g_pause_input = PadInput::kNone;
// Pad inputs pressed during this pump (on any pad): a tap shorter than a frame still counts
// once.
bool g_tapped[static_cast<int>(PadInput::kCount)];
// The weapon steps' and the pause's inputs as last read, so each press acts once.
bool g_was_held[host::kActions][host::kMaxBindings];

bool button(SDL_GameController* pad, SDL_GameControllerButton b) {
    return SDL_GameControllerGetButton(pad, b) != 0;
}

void open_pad(int device_index) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (SDL_GameController* pad : g_pads)
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
    for (SDL_GameController*& slot : g_pads) {
        if (slot) continue;
        slot = SDL_GameControllerOpen(device_index);
        return;
    }
}

void close_pad(SDL_JoystickID id) {
    for (SDL_GameController*& pad : g_pads) {
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    }
}

// The input a button is, to the bindings.
PadInput input_of(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadInput::kA;
        case SDL_CONTROLLER_BUTTON_B:
            return PadInput::kB;
        case SDL_CONTROLLER_BUTTON_X:
            return PadInput::kX;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadInput::kY;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadInput::kBack;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadInput::kGuide;
        case SDL_CONTROLLER_BUTTON_START:
            return PadInput::kStart;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadInput::kLeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadInput::kRightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadInput::kLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadInput::kRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadInput::kDpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadInput::kDpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadInput::kDpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadInput::kDpadRight;
        default:
            return PadInput::kNone;
    }
}

// An input held on this pad now (or tapped during this pump).
bool held(SDL_GameController* pad, PadInput input) {
    const auto axis = [pad](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(pad, a); };
    switch (input) {
        case PadInput::kNone:
            return false;
        case PadInput::kLeftStickLeft:
            return axis(SDL_CONTROLLER_AXIS_LEFTX) < -kStickDeadZone;
        case PadInput::kLeftStickRight:
            return axis(SDL_CONTROLLER_AXIS_LEFTX) > kStickDeadZone;
        case PadInput::kLeftStickUp:
            return axis(SDL_CONTROLLER_AXIS_LEFTY) < -kStickDeadZone;
        case PadInput::kLeftStickDown:
            return axis(SDL_CONTROLLER_AXIS_LEFTY) > kStickDeadZone;
        case PadInput::kRightStickLeft:
            return axis(SDL_CONTROLLER_AXIS_RIGHTX) < -kStickDeadZone;
        case PadInput::kRightStickRight:
            return axis(SDL_CONTROLLER_AXIS_RIGHTX) > kStickDeadZone;
        case PadInput::kRightStickUp:
            return axis(SDL_CONTROLLER_AXIS_RIGHTY) < -kStickDeadZone;
        case PadInput::kRightStickDown:
            return axis(SDL_CONTROLLER_AXIS_RIGHTY) > kStickDeadZone;
        case PadInput::kLeftTrigger:
            return axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerPulled;
        case PadInput::kRightTrigger:
            return axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerPulled;
        default:
            break;
    }
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (input_of(static_cast<Uint8>(b)) == input)
            return g_tapped[static_cast<int>(input)] || button(pad, static_cast<SDL_GameControllerButton>(b));
    return false;
}

bool chord_held(SDL_GameController* pad, const PadChord& chord) {
    return chord.first != PadInput::kNone && held(pad, chord.first) &&
           (chord.second == PadInput::kNone || held(pad, chord.second));
}

// Some action is bound to the pair of `a` and `b` held together.
bool pair_bound(PadInput a, PadInput b) {
    for (const auto& chords : controls().pads)
        for (const PadChord& c : chords)
            if ((c.first == a && c.second == b) || (c.first == b && c.second == a)) return true;
    return false;
}

// Some action's pair holding `input` is held on `pad`.
bool pair_held_with(SDL_GameController* pad, PadInput input) {
    for (const auto& chords : controls().pads)
        for (const PadChord& c : chords)
            if (c.second != PadInput::kNone && (c.first == input || c.second == input) && chord_held(pad, c))
                return true;
    return false;
}

// The host's own actions, once a press: the pause, and the weapon steps.
void press_host_action(Action action, const PadChord& chord) {
    if (action == Action::kPause) {
        toggle_pause();
        g_pause_input = chord.second == PadInput::kNone ? chord.first : PadInput::kNone;
    } else {
        step_weapon(action == Action::kNextWeapon ? 1 : -1);
    }
}

// A button went down on `pad`: a pause its other input of a bound pair had just toggled is
// taken back.
void on_press(SDL_GameController* pad, PadInput input) {
    if (g_pause_input != PadInput::kNone && input != g_pause_input && held(pad, g_pause_input) &&
        pair_bound(g_pause_input, input)) {
        toggle_pause();
        g_pause_input = PadInput::kNone;
    }
}

}  // namespace

void step_weapon(int step) {
    g_weapon = (g_weapon + step + kWeapons) % kWeapons;
    g_weapon_pressed = true;
}

void start_gamepads() {
    if (g_started) return;
    // Pads already plugged in arrive as "device added" events like later ones.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        host::debug_output("Tublo: no gamepads: ");
        host::debug_output(SDL_GetError());
        host::debug_output("\n");
        return;
    }
    g_started = true;
}

void on_pad_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            open_pad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            close_pad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (const PadInput input = input_of(e.cbutton.button); input != PadInput::kNone) {
                g_tapped[static_cast<int>(input)] = true;
                if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cbutton.which))
                    on_press(pad, input);
            }
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (input_of(e.cbutton.button) == g_pause_input) g_pause_input = PadInput::kNone;
            break;
        default:
            break;
    }
}

void read_pads(bool* keys) {
    for (int i = 0; i < kWeapons; ++i)
        if (keys['1' + i]) g_weapon = i;
    const host::Controls& bound = controls();
    // The host's own actions act on a press: a bound input (or pair) down now and not at
    // the last read, on any pad.
    // A single input pressed as half of a bound pair held with it (Start with Back already
    // down) is the pair's, not its own.
    for (Action a : {Action::kPause, Action::kPreviousWeapon, Action::kNextWeapon}) {
        const int i = static_cast<int>(a);
        for (int k = 0; k < host::kMaxBindings; ++k) {
            const PadChord& chord = bound.pads[i][k];
            bool down = false, in_pair = false;
            for (SDL_GameController* pad : g_pads) {
                if (!pad || !chord_held(pad, chord)) continue;
                down = true;
                in_pair = in_pair || (chord.second == PadInput::kNone && pair_held_with(pad, chord.first));
            }
            if (down && !g_was_held[i][k] && !in_pair) press_host_action(a, chord);
            g_was_held[i][k] = down;
        }
    }
    bool weapon_held = g_weapon_pressed;
    for (SDL_GameController* pad : g_pads) {
        if (!pad) continue;
        for (int a = 0; a < host::kActions; ++a) {
            const int vk = action_key(static_cast<Action>(a));
            for (const PadChord& chord : bound.pads[a]) {
                if (!chord_held(pad, chord)) continue;
                if (vk) keys[vk] = true;
                if (a == static_cast<int>(Action::kPreviousWeapon) ||
                    a == static_cast<int>(Action::kNextWeapon))
                    weapon_held = true;
            }
        }
    }
    if (weapon_held) keys['1' + g_weapon] = true;
    g_weapon_pressed = false;
    for (bool& tapped : g_tapped) tapped = false;
}

}  // namespace sdl_host
