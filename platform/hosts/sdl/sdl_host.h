// The state the sdl host's files share: the window, renderer and frame texture, whether
// the game can be seen, the frame clock and pacing, the pause, the key table, the events to
// raise and the audio device. Private to hosts/sdl; the layer only sees host.h. Everything
// but the audio callback runs on the game's one thread.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "frame_clock.h"
#include "host.h"
#include "sdl_pacing.h"
#include "sdl_scale.h"
#include "sdl_sharp.h"

namespace sdl_host {

constexpr int kFrameWidth = 640, kFrameHeight = 480;

struct State {
    bool video_ready;   // SDL's video is up (started on first need)
    bool video_failed;  // it could not start: said once on stderr
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    SDL_Texture* enlarged;       // the sharp filter's frame, enlarged by whole pixels (or none)
    int enlarged_x, enlarged_y;  // its factors
    SDL_Texture* sharpened;      // the software renderer's: the picture at its size (or none)
    int sharpened_w, sharpened_h;
    SharpScaler sharp;           // and the filter that makes it
    host::ScaleMode scale_mode;  // how the picture fills the output
    bool swap_red_blue;          // the texture is BGR888: red and blue are swapped before an upload
    bool frame_locked;           // the texture is locked for the layer to draw the next frame into
    uint32_t* frame_pixels;      // and where, while it is
    std::ptrdiff_t frame_pitch;
    host_shared::FrameClock clock{};  // what GetTickCount reads: advanced by each present
    bool clock_started;               // the clock has its start (the first tick count asked for)
    double last_shown_ms;             // now_ms() when the last frame was shown
    VsyncCheck vsync;                 // whether the renderer's vsync waits for the refresh
    bool keeps_output;                // the renderer's output keeps what was drawn between presents
    bool software_renderer;           // SDL's software renderer: the sharp filter is done on the CPU
    int borders_w, borders_h;         // output size the borders were last drawn at (0: draw them)
    bool fullscreen;
    bool start_windowed;  // the player asked for a window
    int window_scale;     // and its size in multiples of 640x480 (0: fit the desktop)
    bool minimised;
    bool hidden;
    bool focused;
    bool no_autopause;   // the player turned the automatic pause off
    bool paused_by_key;  // P, Pause or a pad's Start: until pressed again
    bool paused_auto;    // the focus went or the window was minimised or hidden: until it is back
    bool unseen;         // the window was last found unfocused, minimised or hidden
    bool close_seen;     // a close was asked for since the pause began waiting
    bool redraw;         // a window event since the paused picture was drawn
    bool was_shown;      // window_shown() when last looked at
    bool cursor_visible;
    bool greet_pointer;  // the window has just appeared under the pointer
    host::Events events;
    bool controls_set;        // set_controls was called; until then the defaults
    host::Controls controls;  // the player's keys and pad inputs for each action
    bool keys[256];
    SDL_AudioDeviceID audio;
    host::MixFunction mix;
    void* mix_user;
};

extern State state;

// Starts SDL's video the first time it is needed (the screen size is asked before the
// window is made). False, with the reason on stderr once, when there is no display.
bool start_video();

// True while the game can be seen: not minimised, and not full screen without the focus.
// Each change to false raises surfaces_lost, as display memory goes on Windows.
void update_shown();

// Reads the keyboard into the virtual-key table; called after each event pump.
void read_keys();
// The keyboard layout changed: letters follow the layout, as Windows' letter keys do.
void map_letters();

void toggle_fullscreen();

// Makes the frame texture for state.renderer (sdl_texture.cpp): RGB888, or BGR888 where
// its uploads are much the quicker (a software GL); false when none can be made.
bool create_frame_texture();
// Which texture create_frame_texture makes: measured (the game), or one order (tests).
enum class TextureOrder { Measured, Rgb, Bgr };
void set_texture_order(TextureOrder order);
// A 640x480 frame of 0x??RRGGBB words as 0x00BBGGRR, for a BGR888 texture; `in` may be `out`.
void swap_red_blue(const uint32_t* in, std::ptrdiff_t in_pitch, uint32_t* out, std::ptrdiff_t out_pitch);

// Ends the layer's writing into the frame texture (sdl_frame.cpp); false when no frame was
// handed out, so there is nothing new to show.
bool unlock_frame();
// Draws the frame texture into the w x h output where the scale mode puts it
// (sdl_scale.h), black around it, and returns that rectangle. A size that is no whole
// multiple goes through the sharp filter: on a GPU's renderer the frame enlarged by whole
// pixels into a target texture (made again only when the factors change), then smoothed down
// into place; on the software renderer in one pass on the CPU (sdl_sharp.h). The
// borders are drawn each frame, except where the renderer keeps its output (the software
// one draws into the window's surface): there only after a size change or a window event.
SDL_Rect draw_frame(int w, int h);
// Draws the texture into the window and presents it (what present() does after the unlock),
// at the time the frame clock gives, and tells the clock when it was shown.
void show_texture();

// Makes state.renderer for state.window (sdl_renderer.cpp): SDL's software renderer drawing
// straight into the window's memory where the only GL is a software one, otherwise the
// accelerated renderer with vsync; SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in
// the environment still decide. False when none can be made.
bool choose_renderer();
// Whether a GL_RENDERER string names Mesa's (or another) software rasteriser.
bool software_gl(const char* gl_renderer);
// Whether choose_renderer will ask GL what it is (the machine has a GPU's device node and the
// environment names no renderer): the window is then made with GL from the start.
bool gl_worth_asking();
// Where the GPU device nodes are looked for: /dev, or a folder of a test's own.
void set_device_folder(const char* folder);

// The game's clock (sdl_window.cpp), started on first use.
host_shared::FrameClock& frame_clock();
// A window event that may have come after the game loop was held up (a move, a resize,
// an expose): when the last frame was shown over one and a half slots ago, that time is
// not the game's, and the next frame counts one slot.
void hold_if_late();

// The pause (sdl_pause.cpp). The pause's keys and pad inputs (P, Pause and Start unless
// the player bound others) toggle it; a toggle while paused for any reason resumes.
void toggle_pause();
bool paused();
// After each window event: losing the focus, minimising or hiding the window pauses unless
// the command line said not to; that pause ends by itself when the window is back.
void update_auto_pause();
// Called by idle() before each frame: while paused, holds the game here with the event pump
// running, the audio device paused and "Paused" drawn over the last frame, until the pause
// ends or a close is asked for. The clock then starts afresh.
void wait_while_paused();
// Draws "Paused" over the frame drawn at `target` (sdl_overlay.cpp): a dark band across
// it with large white letters of the host's own. The frame texture is not touched.
void draw_paused_overlay(const SDL_Rect& target);
// Pauses or resumes the audio device (sdl_audio.cpp): a paused device plays silence and the
// mixer stands still, so every sound goes on from where it was.
void pause_audio(bool paused);

// The virtual key the game reads for an action (sdl_events.cpp); 0 for the two the host
// does itself, the weapon steps and the pause.
int action_key(host::Action action);
// The player's controls (the defaults until set_controls).
const host::Controls& controls();

// Gamepads (sdl_gamepad.cpp): started with the video; pump_events hands each
// controller event to on_pad_event, and read_keys lets read_pads add the pads' keys to
// the virtual-key table after the keyboard's. Each action's pad inputs press its key; the
// weapon steps press the next or previous of 1, 2, 3 in turn.
void start_gamepads();
void on_pad_event(const SDL_Event& e);
void read_pads(bool* keys);
// The weapon key a step presses next, one of 1 to 3 in turn (the keyboard's steps too).
void step_weapon(int step);

}  // namespace sdl_host
