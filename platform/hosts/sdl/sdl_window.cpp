// The sdl host's window: full-screen-desktop (or a window of a multiple of 640x480 when the
// player asks) with the game's title and icon, the 640x480 frame placed by the scale mode
// (sdl_scale.h; black borders), presents on a steady 60 Hz cadence that the game's clock
// follows (vsync where it really waits, the host's own sleep where it lies or is missing),
// Alt+Enter between full screen and a window with or without a window manager, the
// pointer, message boxes and the debug output.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "sdl_host.h"

namespace sdl_host {

State state = {};

namespace {

constexpr int kDefaultRefreshHz = 60;

// The refresh rate of the display the window is on; 60 when the display does not say.
int display_refresh_hz() {
    SDL_DisplayMode mode;
    int display = state.window ? SDL_GetWindowDisplayIndex(state.window) : 0;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
        return kDefaultRefreshHz;
    return mode.refresh_rate;
}

bool create_renderer() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!choose_renderer()) return false;
    SDL_RendererInfo info;
    const bool known = SDL_GetRendererInfo(state.renderer, &info) == 0;
    state.vsync.start(known && (info.flags & SDL_RENDERER_PRESENTVSYNC), display_refresh_hz());
    state.software_renderer = known && info.name && SDL_strcmp(info.name, "software") == 0;
    state.keeps_output = state.software_renderer;  // it draws into the window's own memory
    state.borders_w = state.borders_h = 0;
    state.enlarged = nullptr;
    state.sharpened = nullptr;
    state.last_shown_ms = 0;  // its texture holds no frame yet
    frame_clock().hold();     // and its first frame counts one slot
    return create_frame_texture();
}

// The window: with GL from the start where the renderer choice will ask GL what it is, so
// SDL need not make the window again for a GL renderer.
SDL_Window* make_window(const char* title, int x, int y, int w, int h, Uint32 flags) {
    if (gl_worth_asking())
        if (SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags | SDL_WINDOW_OPENGL))
            return window;
    return SDL_CreateWindow(title, x, y, w, h, flags);
}

void set_icon(const host::IconImage* icon) {
    if (!icon || !icon->pixels || icon->width <= 0 || icon->height <= 0) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->pixels), icon->width, icon->height, 32,
                                           icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(state.window, surface);
    SDL_FreeSurface(surface);
}

// The size the window takes when it starts windowed or Alt+Enter leaves full screen: the
// multiple of 640x480 the command line gave, else the largest that leaves some of the
// desktop around it.
void windowed_size(int* w, int* h) {
    if (state.window_scale > 0) {
        *w = kFrameWidth * state.window_scale;
        *h = kFrameHeight * state.window_scale;
        return;
    }
    int scale = 1;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        while (kFrameWidth * (scale + 1) * 10 <= desktop.w * 9 &&
               kFrameHeight * (scale + 1) * 10 <= desktop.h * 9)
            ++scale;
    *w = kFrameWidth * scale;
    *h = kFrameHeight * scale;
}

// The window's class (X11's WM_CLASS, Wayland's app id) is the desktop entry's id, so the
// desktop shows the window under the menu entry's name and icon. SDL reads these when its
// video starts; a value the environment already gives is left as it is.
void name_window_class() {
    for (const char* variable : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
        const char* given = std::getenv(variable);
        if (!given || !*given) setenv(variable, TUBLO_APP_ID, 1);
    }
}

}  // namespace

bool start_video() {
    if (state.video_ready) return true;
    if (state.video_failed) return false;
    name_window_class();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Tublo: cannot open a window: %s\n", SDL_GetError());
        state.video_failed = true;
        return false;
    }
    // With no display SDL falls back to drivers that show nothing; a game nobody can see
    // is no use unless someone asked for one by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr,
                     "Tublo: cannot open a window: no display (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.video_failed = true;
        return false;
    }
    std::atexit(SDL_Quit);  // gives the desktop its mode and pointer back however we end
    state.video_ready = true;
    state.focused = true;
    state.cursor_visible = true;
    map_letters();
    start_gamepads();
    return true;
}

void update_shown() {
    bool shown = host::window_shown();
    if (state.was_shown && !shown && state.events.surfaces_lost) state.events.surfaces_lost();
    state.was_shown = shown;
}

void toggle_fullscreen() {
    if (!state.window) return;
    if (state.fullscreen) {
        if (SDL_SetWindowFullscreen(state.window, 0) != 0) return;
        state.fullscreen = false;
        int w, h;
        windowed_size(&w, &h);
        SDL_SetWindowSize(state.window, w, h);
        SDL_SetWindowPosition(state.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    // The window covers its display itself first, as create_window makes it: where no window
    // manager carries out the full-screen request (a bare X server, a kiosk) it would stay
    // as it was, and SDL draw a picture of the display's size into it.
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(state.window);
    int was_x, was_y, was_w, was_h;
    SDL_GetWindowPosition(state.window, &was_x, &was_y);
    SDL_GetWindowSize(state.window, &was_w, &was_h);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
        SDL_SetWindowPosition(state.window, bounds.x, bounds.y);
        SDL_SetWindowSize(state.window, bounds.w, bounds.h);
    }
    if (SDL_SetWindowFullscreen(state.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SDL_SetWindowSize(state.window, was_w, was_h);
        SDL_SetWindowPosition(state.window, was_x, was_y);
        return;
    }
    state.fullscreen = true;
}

host_shared::FrameClock& frame_clock() {
    if (!state.clock_started) {
        // GetTickCount counts from some moment before the game started, as on Windows.
        state.clock = host_shared::FrameClock(static_cast<uint32_t>(static_cast<int64_t>(now_ms())));
        state.clock_started = true;
    }
    return state.clock;
}

void hold_if_late() {
    if (now_ms() - state.last_shown_ms > 1.5 * host_shared::FrameClock::kSlotMs) frame_clock().hold();
}

namespace {

// The real machine: the monotonic clock, a precise sleep and the renderer's present.
class RealMachine final : public PresentMachine {
public:
    double now_ms() override { return sdl_host::now_ms(); }
    void sleep_until(double t_ms) override { sdl_host::sleep_until(t_ms); }
    void present() override { SDL_RenderPresent(state.renderer); }
};

}  // namespace

// The texture drawn into the window with its borders and presented in its slot of the 60 Hz
// cadence (a faster display holds each frame for two or three refreshes).
void show_texture() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(state.renderer, &w, &h);
    draw_frame(w, h);
    RealMachine machine;
    state.last_shown_ms = present_in_slot(machine, frame_clock(), state.vsync);
}

}  // namespace sdl_host

using sdl_host::state;

namespace host {

bool create_window(const char* title, const IconImage* icon) {
    if (!sdl_host::start_video()) return false;
    // Full screen, it is made as large as the desktop, so that it covers the screen even
    // where no window manager carries out the full-screen request (a bare X server).
    int w, h;
    if (state.start_windowed) {
        sdl_host::windowed_size(&w, &h);
        state.window = sdl_host::make_window(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                             SDL_WINDOW_RESIZABLE);
    } else {
        screen_size(&w, &h);
        state.window =
            sdl_host::make_window(title, 0, 0, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE);
    }
    if (!state.window || !sdl_host::create_renderer()) {
        std::fprintf(stderr, "Tublo: cannot open a window: %s\n", SDL_GetError());
        destroy_window();
        return false;
    }
    state.fullscreen = !state.start_windowed;
    state.minimised = false;
    state.hidden = false;
    state.focused = true;
    state.unseen = false;
    state.was_shown = true;
    state.greet_pointer = true;
    sdl_host::set_icon(icon);
    SDL_ShowCursor(state.cursor_visible ? SDL_ENABLE : SDL_DISABLE);
    // Black until the game's first flip, rather than whatever the screen held.
    SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
    SDL_RenderClear(state.renderer);
    SDL_RenderPresent(state.renderer);
    return true;
}

void set_window_options(const WindowOptions& options) {
    state.start_windowed = options.windowed;
    state.window_scale = options.scale;
    state.no_autopause = !options.autopause;
    state.scale_mode = options.scale_mode;
}

void set_controls(const Controls& controls) {
    state.controls = controls;
    state.controls_set = true;
}

void destroy_window() {
    sdl_host::unlock_frame();
    if (state.enlarged) SDL_DestroyTexture(state.enlarged);
    if (state.sharpened) SDL_DestroyTexture(state.sharpened);
    if (state.texture) SDL_DestroyTexture(state.texture);
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    if (state.window) SDL_DestroyWindow(state.window);
    state.enlarged = nullptr;
    state.sharpened = nullptr;
    state.texture = nullptr;
    state.renderer = nullptr;
    state.window = nullptr;
}

bool window_shown() { return state.window && !state.minimised && (!state.fullscreen || state.focused); }

void screen_size(int* width, int* height) {
    SDL_DisplayMode desktop;
    bool known = sdl_host::start_video() && SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    if (width) *width = known ? desktop.w : sdl_host::kFrameWidth;
    if (height) *height = known ? desktop.h : sdl_host::kFrameHeight;
}

void show_cursor(bool visible) {
    state.cursor_visible = visible;
    if (state.video_ready) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void present() {
    if (!state.renderer || !state.frame_locked) return;
    if (state.swap_red_blue)
        sdl_host::swap_red_blue(state.frame_pixels, state.frame_pitch, state.frame_pixels, state.frame_pitch);
    sdl_host::unlock_frame();
    sdl_host::show_texture();
}

void message_box(const char* caption, const char* text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, state.window) != 0)
        std::fprintf(stderr, "%s: %s\n", caption, text);
    sdl_host::frame_clock().hold();  // the time the box was up was nobody's play
}

void debug_output(const char* text) {
    static const bool wanted = std::getenv("TUBLO_DEBUG") != nullptr;
    if (wanted) std::fputs(text, stderr);
}

}  // namespace host
