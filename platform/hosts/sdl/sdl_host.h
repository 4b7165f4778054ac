// The state the sdl host's files share: the window, renderer and frame texture, whether
// the game can be seen, the key table, the events to raise and the audio device. Private
// to hosts/sdl; the layer only sees host.h. Everything but the audio callback runs on the
// game's one thread.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "host.h"

namespace sdl_host {

constexpr int kFrameWidth = 640, kFrameHeight = 480;

struct State {
    bool video_ready;   // SDL's video is up (started on first need)
    bool video_failed;  // it could not start: said once on stderr
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    bool swap_red_blue;      // the texture is BGR888: red and blue are swapped before an upload
    bool frame_locked;       // the texture is locked for the layer to draw the next frame into
    uint32_t* frame_pixels;  // and where, while it is
    std::ptrdiff_t frame_pitch;
    bool vsync;                // the renderer waits for the refresh; otherwise present() paces
    uint64_t next_present;     // performance-counter time the next unsynced present is due
    int vsync_frames;          // presents counted since vsync_since, to catch a vsync that
    uint64_t vsync_since;      // the renderer claims but does not do
    int refresh_hz;            // the display's refresh rate, that vsync would pace at
    bool keeps_output;         // the renderer's output keeps what was drawn between presents
    int borders_w, borders_h;  // output size the borders were last drawn at (0: draw them)
    bool fullscreen;
    bool start_windowed;  // the command line asked for a window
    int window_scale;     // and its size in multiples of 640x480 (0: fit the desktop)
    bool minimised;
    bool focused;
    bool was_shown;  // window_shown() when last looked at
    bool cursor_visible;
    bool greet_pointer;  // the window has just appeared under the pointer
    host::Events events;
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
// Draws the frame texture at `target` in the w x h output, black around it. The borders
// are drawn each frame, except where the renderer keeps its output (the software one
// draws into the window's surface): there only after a size change or a window event.
void draw_frame(const SDL_Rect& target, int w, int h);
// Draws the texture into the window and presents it (what present() does after the unlock).
void show_texture();

// Gamepads (sdl_gamepad.cpp): started with the video; pump_events hands each
// controller event to on_pad_event, and read_keys lets read_pads add the pads' keys to
// the virtual-key table after the keyboard's.
void start_gamepads();
void on_pad_event(const SDL_Event& e);
void read_pads(bool* keys);

}  // namespace sdl_host
