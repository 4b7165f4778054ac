// The host interface: everything the layer needs from the machine it runs on. Three hosts
// implement it: hosts/sdl (a real window, vsync, keyboard, gamepads and audio device),
// hosts/headless (virtual clock, scripted keys, captured frames and audio, fault
// injection, the trace) and hosts/web (a browser page's canvas, keys, touch pad and Web
// Audio). Exactly one is linked into a program; nothing above knows which.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

// What the host tells the layer about, from inside pump_events(). Set once by the layer
// before the window is created; every pointer may be null.
struct Events {
    void (*close_requested)();  // the user closed the window: the layer posts WM_CLOSE
    void (*mouse_moved)();      // the pointer moved over the window: WM_SETCURSOR
    void (*surfaces_lost)();    // display memory is gone (minimised, focus lost full-screen)
};
void set_events(const Events& events);

// ---- Window -----------------------------------------------------------------------------
// An icon image for the window, 0xAARRGGBB pixels, rows top-down.
struct IconImage {
    int width;
    int height;
    const uint32_t* pixels;
};
// Creates the one window. False (with the reason on stderr for the sdl host) when it
// cannot: no display, or a failure injected as "CreateWindowExA".
bool create_window(const char* title, const IconImage* icon);
void destroy_window();
bool window_shown();                        // false while minimised: Restore then fails
void screen_size(int* width, int* height);  // the desktop's size (headless: 640x480)
void show_cursor(bool visible);             // the mouse pointer over the window

// ---- The desktop port's own settings (tublo-desktop.ini and the command line) -----------
// Set by the program entry before WinMain, through set_window_options and set_controls. The
// sdl host uses them; headless and web ignore them.
// How the 640x480 picture fills the window or screen. kFit: as large as it goes with its
// aspect kept, a whole multiple where one fills it within a few percent, otherwise sharp
// pixels smoothed only at their edges; kInteger: the largest whole multiple that fits;
// kStretch: all of it, aspect not kept.
enum class ScaleMode { kFit, kInteger, kStretch };

// What a player can press: the game's keys, and two the game never had (a step through
// the weapons for a gamepad's shoulders, and the pause).
enum class Action {
    kLeft,
    kRight,
    kJump,
    kFire,
    kWeapon1,
    kWeapon2,
    kWeapon3,
    kPreviousWeapon,
    kNextWeapon,
    kRestart,
    kMusicRestart,
    kMusicStop,
    kQuit,
    kPause,
    kCount
};
constexpr int kActions = static_cast<int>(Action::kCount);
// The game's weapon keys, '1' on, one for each of its weapons (kWeapon1 to kWeapon3).
constexpr int kWeaponKeys = static_cast<int>(Action::kWeapon3) - static_cast<int>(Action::kWeapon1) + 1;
constexpr int kMaxBindings = 4;  // inputs per action, each alone enough

// A gamepad input: a button, a stick held over to one side, a trigger pulled.
enum class PadInput : uint8_t {
    kNone,
    kA,
    kB,
    kX,
    kY,
    kBack,
    kGuide,
    kStart,
    kLeftStick,
    kRightStick,
    kLeftShoulder,
    kRightShoulder,
    kDpadUp,
    kDpadDown,
    kDpadLeft,
    kDpadRight,
    kLeftStickLeft,
    kLeftStickRight,
    kLeftStickUp,
    kLeftStickDown,
    kRightStickLeft,
    kRightStickRight,
    kRightStickUp,
    kRightStickDown,
    kLeftTrigger,
    kRightTrigger,
    kCount
};
// One or two pad inputs held together (second kNone for one).
struct PadChord {
    PadInput first = PadInput::kNone, second = PadInput::kNone;
};

struct Controls {
    // Keys as USB HID keyboard usage ids, the numbering SDL's scancodes follow; 0 is an
    // empty place. Letters (usages 4 to 29) go by the keyboard layout, as Windows' letter
    // keys do; every other key by its position.
    uint16_t keys[kActions][kMaxBindings];
    PadChord pads[kActions][kMaxBindings];
};
// The controls the game has always had: the arrows, SPACE, 1 to 3, R, M, N and ESC (and P
// or Pause for the pause); a pad's D-pad and left stick, A, X or B, Y, the shoulders,
// Back+Start and Start. Until set_controls is called the sdl host plays with these.
inline Controls default_controls() {
    Controls c = {};
    auto keys = [&](Action a, uint16_t first, uint16_t second = 0) {
        c.keys[static_cast<int>(a)][0] = first;
        c.keys[static_cast<int>(a)][1] = second;
    };
    auto pad = [&](Action a, int place, PadInput first, PadInput second = PadInput::kNone) {
        c.pads[static_cast<int>(a)][place] = {first, second};
    };
    constexpr uint16_t kA = 4, k1 = 30, kSpace = 44, kEscape = 41, kPause = 72;
    constexpr uint16_t kRight = 79, kLeft = 80, kUp = 82;
    keys(Action::kLeft, kLeft);
    keys(Action::kRight, kRight);
    keys(Action::kJump, kUp);
    keys(Action::kFire, kSpace);
    keys(Action::kWeapon1, k1);
    keys(Action::kWeapon2, k1 + 1);
    keys(Action::kWeapon3, k1 + 2);
    keys(Action::kRestart, kA + ('R' - 'A'));
    keys(Action::kMusicRestart, kA + ('M' - 'A'));
    keys(Action::kMusicStop, kA + ('N' - 'A'));
    keys(Action::kQuit, kEscape);
    keys(Action::kPause, kA + ('P' - 'A'), kPause);
    pad(Action::kLeft, 0, PadInput::kDpadLeft);
    pad(Action::kLeft, 1, PadInput::kLeftStickLeft);
    pad(Action::kRight, 0, PadInput::kDpadRight);
    pad(Action::kRight, 1, PadInput::kLeftStickRight);
    pad(Action::kJump, 0, PadInput::kA);
    pad(Action::kFire, 0, PadInput::kX);
    pad(Action::kFire, 1, PadInput::kB);
    pad(Action::kPreviousWeapon, 0, PadInput::kLeftShoulder);
    pad(Action::kNextWeapon, 0, PadInput::kRightShoulder);
    pad(Action::kRestart, 0, PadInput::kY);
    pad(Action::kQuit, 0, PadInput::kBack, PadInput::kStart);
    pad(Action::kPause, 0, PadInput::kStart);
    return c;
}
void set_controls(const Controls& controls);

// How the window starts and behaves, as the player asked (tublo-desktop.ini, the command
// line); set by the program entry before WinMain (the headless host has no window and
// ignores it).
struct WindowOptions {
    bool windowed = false;  // a window rather than full screen
    int scale = 0;          // the window is scale times 640x480; 0: the largest that fits the desktop
    bool autopause = true;  // losing the focus or minimising the window pauses the game (sdl)
    ScaleMode scale_mode = ScaleMode::kFit;
};
void set_window_options(const WindowOptions& options);

// The frame the next picture is written into: 640x480 pixels of 0x00RRGGBB (the top
// byte zero), rows top-down, row y at `pixels + y * pitch / 4`. The host owns the memory
// (sdl: the locked streaming texture; headless: its captured frame). Null pixels: there is
// nothing to show it on (no window yet); the layer then writes nothing.
struct FrameBuffer {
    uint32_t* pixels;
    std::ptrdiff_t pitch;  // bytes from one row to the next: a multiple of 4, at least 640 * 4
};
// Flip calls these once per frame (unless it presents a page, below), in this order:
// frame_buffer() hands out the frame, the layer writes every pixel of it, present() shows
// it. Where the layer converts a page of its own into the frame, nothing comes between the
// two. What the frame holds when handed out is undefined (not necessarily the last
// picture), and after present() it is the host's again: the layer never reads it then.
// The sdl host's present() waits for the frame's slot of a steady 60 Hz cadence (and the
// display's refresh); that paces the game.
FrameBuffer frame_buffer();
void present();
// A host whose frame is ordinary memory, keeping what is written into it until present(),
// says so with draws_in_frame(): the layer then draws each frame straight into it, at 32
// bits the back buffer's words as drawn (0x??RRGGBB: the host ignores the top bytes), at 8,
// 16 and 24 bits its picture's colours. It asks for the frame at the frame's first drawing,
// reads back what it wrote and writes every pixel before present(); anything of the host's
// (events, idle, the clock) may come between. It stops using a frame it holds before
// destroy_window().
bool draws_in_frame();
// At 32 bits the pages of the layer's flipping chain already hold the picture, as
// 0x??RRGGBB (top bytes as drawn). Where the layer draws a page in its own memory (a host
// not drawing in its frame, or one that gave none), a host that can take such a page as it
// is says so with shows_pages(); Flip then hands over the page it has just made the front
// one with present_page, in place of frame_buffer() and present(), and copies nothing
// itself. The host ignores the top bytes. The page stays as it is until the next present of
// either kind, or until page_leaving(pixels) says the layer is about to write into it or
// free it; a host that kept it then keeps a copy of what it shows.
bool shows_pages();
void present_page(const uint32_t* pixels, std::ptrdiff_t pitch);
void page_leaving(const uint32_t* pixels);

// Reads the machine's events and key states; called by the layer's message functions.
void pump_events();
// The layer is about to report an empty queue: the program goes on with its own work (the
// game: a frame). The headless host hands control to its driver here; it may post messages,
// so the layer looks at the queue again afterwards. A host that paces the program by its
// presents gives the machine its turn here when nothing was presented since the last call
// (sdl: minimised; web: a failed flip). Hosts count frames at present(), never here. The sdl
// host holds the program here while the game is paused, until the pause ends or the window
// is closed (a close request is then waiting).
void idle();
// GetMessageA found the queue empty: sleep until the machine has an event or max_ms have
// passed (sdl). The headless host returns at once; with no idle hook to post anything it
// stops the program, since nothing could ever arrive.
void wait_events(int max_ms);

// ---- Input, time, dialogs -----------------------------------------------------------------
bool key_down(int vk);  // physical state of a Windows virtual key, as last pumped
// Milliseconds, wrapping at 2^32. The real hosts' clock advances with the frames shown
// (hosts/shared/frame_clock.h); the headless host's is set by its driver.
uint32_t ticks();
void message_box(const char* caption, const char* text);  // modal, one OK button
void debug_output(const char* text);  // the debugger's output (sdl: stderr if TUBLO_DEBUG set)

// ---- Audio ---------------------------------------------------------------------------------
// The mixer the host pulls from: fill `frames` stereo frames of 16-bit samples at 44100 Hz.
using MixFunction = void (*)(int16_t* out, int frames, void* user);
// Opens the output device; false when there is none (or headless audio is switched off).
bool audio_open(MixFunction mix, void* user);
void audio_close();
// Held by the layer while it changes what the mixer reads (sdl: the audio thread's lock).
void audio_lock();
void audio_unlock();
// True when the mixer is pulled off the clock on the layer's own thread (headless: inside
// advance_clock), so a source may wait for its data; false for a real-time output (sdl's
// audio thread, holding the audio lock), where a source must never wait.
bool audio_pull_may_wait();

// ---- Testing hooks (no-ops on the sdl host) ------------------------------------------------
// True when a failure was injected for this call of the named operation (each call counts).
bool should_fail(const char* operation);
bool trace_enabled();
// One trace line without its frame prefix and line feed, e.g. `ds play 2`.
void trace(const char* line);

}  // namespace host
