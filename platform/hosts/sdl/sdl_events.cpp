// The sdl host's events, keyboard and clock: SDL's events become the layer's (close,
// pointer moved, display lost), Alt+Enter, Alt+F4, the pause and the weapon steps are the
// host's own, window events may pause the game or tell the frame clock that time went
// unseen, and the keyboard is read as Windows virtual keys: letters by the keyboard layout,
// every other key by its position. The keys the game reads for its actions come from the
// player's bindings alone; the gamepads add theirs (sdl_gamepad.cpp). No fault injection
// or trace here.
#include <windows.h>

#include "sdl_host.h"

namespace sdl_host {
namespace {

// Keys by position: Windows gives these the same code whatever the layout says.
struct KeyMap {
    SDL_Scancode scancode;
    int vk;
    int generic_vk;  // VK_SHIFT and the like, down while either side is; 0 for none
};

constexpr KeyMap kPositionKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0},
    {SDL_SCANCODE_TAB, VK_TAB, 0},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0},
    {SDL_SCANCODE_UP, VK_UP, 0},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0},
    {SDL_SCANCODE_PAGEUP, 0x21, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x22, 0},
    {SDL_SCANCODE_END, 0x23, 0},
    {SDL_SCANCODE_HOME, 0x24, 0},
    {SDL_SCANCODE_INSERT, 0x2D, 0},
    {SDL_SCANCODE_DELETE, 0x2E, 0},
    {SDL_SCANCODE_LSHIFT, 0xA0, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, 0xA1, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, 0xA2, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, 0xA3, VK_CONTROL},
    {SDL_SCANCODE_LALT, 0xA4, VK_MENU},
    {SDL_SCANCODE_RALT, 0xA5, VK_MENU},
};
constexpr int kVkF1 = 0x70, kVkNumpad0 = 0x60, kVk0 = '0', kVkA = 'A';

// Scancode of each letter 'A'..'Z' in the current layout (0: the layout has none).
SDL_Scancode g_letters[26];
// Keys pressed during this pump. A tap shorter than a frame is both pressed and released
// before the keyboard is read; it still counts as down until the next pump, so the
// game's once-a-frame poll sees every press.
bool g_pressed[SDL_NUM_SCANCODES];

// The scancode a bound key is: a letter where the layout puts it, any other key its usage
// (SDL's scancodes are the USB usages).
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_1 == 30 && SDL_SCANCODE_SPACE == 44 &&
                  SDL_SCANCODE_UP == 82 && SDL_SCANCODE_PAUSE == 72 && SDL_SCANCODE_RGUI == 231,
              "SDL's scancodes are the USB keyboard usages the bindings are written in");
int bound_scancode(uint16_t usage) {
    if (usage >= SDL_SCANCODE_A && usage <= SDL_SCANCODE_Z) return g_letters[usage - SDL_SCANCODE_A];
    return usage < SDL_NUM_SCANCODES ? usage : 0;
}

bool bound_to(host::Action action, SDL_Scancode scancode) {
    if (scancode == SDL_SCANCODE_UNKNOWN) return false;
    for (uint16_t usage : controls().keys[static_cast<int>(action)])
        if (usage && bound_scancode(usage) == scancode) return true;
    return false;
}

void fire(void (*event)()) {
    if (event) event();
}

void close_requested() {
    state.close_seen = true;
    fire(state.events.close_requested);
}

void on_window_event(const SDL_WindowEvent& e) {
    // Any of them may come with a new window surface or a damaged one: draw the borders
    // (and a paused picture) again.
    state.borders_w = state.borders_h = 0;
    state.redraw = true;
    switch (e.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            state.minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            state.minimised = false;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            state.hidden = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            state.hidden = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            state.focused = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            state.focused = true;
            break;
        case SDL_WINDOWEVENT_ENTER:
            fire(state.events.mouse_moved);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            close_requested();
            break;
        default:
            break;
    }
    switch (e.event) {
        // No frame is shown while the window is away, and the one after counts one slot.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            frame_clock().hold();
            break;
        // A window being moved or resized may have held the loop up meanwhile.
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            hold_if_late();
            break;
        default:
            break;
    }
    update_shown();
    update_auto_pause();
}

void on_key_down(const SDL_KeyboardEvent& e) {
    if (e.keysym.scancode > 0 && e.keysym.scancode < SDL_NUM_SCANCODES) g_pressed[e.keysym.scancode] = true;
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    // The host's own actions, once a press (a tap shorter than a frame counts); not while
    // Alt, Ctrl or the desktop's key makes the key a shortcut.
    const bool shortcut = (e.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) != 0;
    if (!e.repeat && !shortcut) {
        if (bound_to(host::Action::kPause, e.keysym.scancode)) toggle_pause();
        if (bound_to(host::Action::kNextWeapon, e.keysym.scancode)) step_weapon(1);
        if (bound_to(host::Action::kPreviousWeapon, e.keysym.scancode)) step_weapon(-1);
    }
    if (!alt || e.repeat) return;
    if (e.keysym.scancode == SDL_SCANCODE_RETURN || e.keysym.scancode == SDL_SCANCODE_KP_ENTER) {
        toggle_fullscreen();
        update_shown();
    } else if (e.keysym.scancode == SDL_SCANCODE_F4) {
        // A window manager may close us on Alt+F4 too; a second WM_CLOSE finds no window.
        close_requested();
    }
}

}  // namespace

void map_letters() {
    for (SDL_Scancode& s : g_letters) s = SDL_SCANCODE_UNKNOWN;
    for (int sc = SDL_SCANCODE_A; sc < SDL_SCANCODE_CAPSLOCK; ++sc) {
        SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
        if (key >= SDLK_a && key <= SDLK_z && !g_letters[key - SDLK_a])
            g_letters[key - SDLK_a] = static_cast<SDL_Scancode>(sc);
    }
}

void read_keys() {
    int count = 0;
    const Uint8* down = SDL_GetKeyboardState(&count);
    auto is_down = [&](int sc) { return sc > 0 && sc < count && (down[sc] || g_pressed[sc]); };
    bool* keys = state.keys;
    for (int vk = 0; vk < 256; ++vk) keys[vk] = false;
    for (int i = 0; i < 26; ++i) keys[kVkA + i] = is_down(g_letters[i]);
    for (int i = 0; i < 9; ++i) keys[kVk0 + 1 + i] = is_down(SDL_SCANCODE_1 + i);
    keys[kVk0] = is_down(SDL_SCANCODE_0);
    for (int i = 0; i < 9; ++i) keys[kVkNumpad0 + 1 + i] = is_down(SDL_SCANCODE_KP_1 + i);
    keys[kVkNumpad0] = is_down(SDL_SCANCODE_KP_0);
    for (int i = 0; i < 12; ++i) keys[kVkF1 + i] = is_down(SDL_SCANCODE_F1 + i);
    for (const KeyMap& k : kPositionKeys) {
        if (!is_down(k.scancode)) continue;
        keys[k.vk] = true;
        if (k.generic_vk) keys[k.generic_vk] = true;
    }
    // The keys the game reads for its actions are down only by the player's bindings: with
    // jump on W, the arrow up no longer jumps.
    const host::Controls& bound = controls();
    for (int a = 0; a < host::kActions; ++a)
        if (const int vk = action_key(static_cast<host::Action>(a))) keys[vk] = false;
    for (int a = 0; a < host::kActions; ++a) {
        const int vk = action_key(static_cast<host::Action>(a));
        if (!vk) continue;
        for (uint16_t usage : bound.keys[a])
            if (usage && is_down(bound_scancode(usage))) keys[vk] = true;
    }
    for (bool& pressed : g_pressed) pressed = false;
    read_pads(keys);
}

int action_key(host::Action action) {
    switch (action) {
        case host::Action::kLeft:
            return VK_LEFT;
        case host::Action::kRight:
            return VK_RIGHT;
        case host::Action::kJump:
            return VK_UP;
        case host::Action::kFire:
            return VK_SPACE;
        case host::Action::kWeapon1:
            return '1';
        case host::Action::kWeapon2:
            return '2';
        case host::Action::kWeapon3:
            return '3';
        case host::Action::kRestart:
            return 'R';
        case host::Action::kMusicRestart:
            return 'M';
        case host::Action::kMusicStop:
            return 'N';
        case host::Action::kQuit:
            return VK_ESCAPE;
        default:
            return 0;  // the weapon steps and the pause are the host's
    }
}

const host::Controls& controls() {
    if (!state.controls_set) {
        state.controls = host::default_controls();
        state.controls_set = true;
    }
    return state.controls;
}

}  // namespace sdl_host

using sdl_host::state;

namespace host {

void set_events(const Events& events) { state.events = events; }

void pump_events() {
    if (!state.video_ready) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                sdl_host::close_requested();
                break;
            case SDL_WINDOWEVENT:
                sdl_host::on_window_event(e.window);
                break;
            case SDL_MOUSEMOTION:
                sdl_host::fire(state.events.mouse_moved);
                break;
            case SDL_KEYDOWN:
                sdl_host::on_key_down(e.key);
                break;
            case SDL_KEYMAPCHANGED:
                sdl_host::map_letters();
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                sdl_host::on_pad_event(e);
                break;
            default:
                break;
        }
    }
    // A window that appears under the pointer gets WM_SETCURSOR on Windows without any
    // motion; full screen, the pointer is always over ours.
    if (state.greet_pointer && state.window) {
        state.greet_pointer = false;
        sdl_host::fire(state.events.mouse_moved);
    }
    sdl_host::read_keys();
}

// Paused, the game waits here. Minimised, the game's flips fail and nothing paces it:
// sleep a frame's time instead of spinning at full speed until the window comes back.
void idle() {
    if (sdl_host::paused())
        sdl_host::wait_while_paused();
    else if (state.window && !window_shown())
        SDL_WaitEventTimeout(nullptr, 16);
}

void wait_events(int max_ms) {
    if (state.video_ready)
        SDL_WaitEventTimeout(nullptr, max_ms);
    else
        SDL_Delay(static_cast<Uint32>(max_ms));
}

bool key_down(int vk) { return vk >= 0 && vk < 256 && state.keys[vk]; }

uint32_t ticks() { return sdl_host::frame_clock().now_ms(); }

bool should_fail(const char*) { return false; }
bool trace_enabled() { return false; }
void trace(const char*) {}

}  // namespace host
