// The sdl host's gamepads: SDL's game-controller API, pads joining and leaving at any
// time (up to kMaxPads at once). A pad presses the game's keys: D-pad and left stick are
// LEFT/RIGHT, A is UP (jump), X and B are SPACE, Y is R, Back and Start together ESC, and
// the shoulders step through the weapon keys 1, 2, 3. Start alone pauses and resumes (the
// host's pause, not a key). The game sees keys only.
#include <windows.h>

#include "sdl_host.h"

namespace sdl_host {
namespace {

constexpr int kMaxPads = 4;
constexpr Sint16 kStickDeadZone = 8000;  // of 32767: a resting stick never walks
constexpr int kWeapons = 3;

SDL_GameController* g_pads[kMaxPads];
bool g_started;
// The weapon key the shoulders last pressed, 0 to 2 for '1' to '3'. The host cannot see
// which weapons the player holds, so a shoulder press is the next key in turn; the game
// ignores the key of a weapon the player has not got, and the next press goes on. The
// number keys of the keyboard move it too, so both agree on where the turn stands.
int g_weapon;
bool g_weapon_pressed;  // a shoulder went down since the last read: counts as held once
// The pause that Start toggled while it is still held: Back pressed with it makes the pair
// ESC, and the pause is taken back so that the game sees it.
bool g_start_toggled;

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

void step_weapon(int step) {
    g_weapon = (g_weapon + step + kWeapons) % kWeapons;
    g_weapon_pressed = true;
}

// Start pressed alone toggles the pause; with Back already held it is half of ESC. Back
// pressed while Start is held takes back the toggle Start made.
void on_start_or_back(SDL_JoystickID id, Uint8 pressed) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(id);
    if (!pad) return;
    if (pressed == SDL_CONTROLLER_BUTTON_START && !button(pad, SDL_CONTROLLER_BUTTON_BACK)) {
        toggle_pause();
        g_start_toggled = true;
    } else if (pressed == SDL_CONTROLLER_BUTTON_BACK && g_start_toggled &&
               button(pad, SDL_CONTROLLER_BUTTON_START)) {
        toggle_pause();
        g_start_toggled = false;
    }
}

}  // namespace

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
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) step_weapon(1);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) step_weapon(-1);
            on_start_or_back(e.cbutton.which, e.cbutton.button);
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START) g_start_toggled = false;
            break;
        default:
            break;
    }
}

void read_pads(bool* keys) {
    for (int i = 0; i < kWeapons; ++i)
        if (keys['1' + i]) g_weapon = i;
    bool weapon_held = g_weapon_pressed;
    for (SDL_GameController* pad : g_pads) {
        if (!pad) continue;
        Sint16 x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        if (button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -kStickDeadZone) keys[VK_LEFT] = true;
        if (button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > kStickDeadZone) keys[VK_RIGHT] = true;
        if (button(pad, SDL_CONTROLLER_BUTTON_A)) keys[VK_UP] = true;
        if (button(pad, SDL_CONTROLLER_BUTTON_X) || button(pad, SDL_CONTROLLER_BUTTON_B))
            keys[VK_SPACE] = true;
        if (button(pad, SDL_CONTROLLER_BUTTON_Y)) keys['R'] = true;
        if (button(pad, SDL_CONTROLLER_BUTTON_BACK) && button(pad, SDL_CONTROLLER_BUTTON_START))
            keys[VK_ESCAPE] = true;
        if (button(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER) ||
            button(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER))
            weapon_held = true;
    }
    if (weapon_held) keys['1' + g_weapon] = true;
    g_weapon_pressed = false;
}

}  // namespace sdl_host
