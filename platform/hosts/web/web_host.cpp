// The web host: the game in a browser page (tublo.html). The frame goes to the 2D canvas
// #canvas (640x480 backing store, scaled by the page's CSS), keys come from the keyboard
// by physical key (KeyboardEvent.code), the touch pad and gamepads, the mixer is pulled a
// little ahead of Web Audio's clock at every frame. Each frame waits for the animation
// frame of its 60 Hz slot, and GetTickCount is the frame clock over those frames'
// timestamps; message boxes wait for OK or Enter, a pause for its end. The waits suspend
// the game's own loop through ASYNCIFY. One thread; no fault injection.
#include <emscripten.h>
#include <wasm_simd128.h>

#include <cstdio>

#include "frame_clock.h"
#include "host.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kMixChunk = 1024;      // stereo frames mixed per call of the mixer
constexpr int kMaxMixFrames = 8820;  // never more than 0.2 s in one go, after a stall

struct State {
    host::Events events;
    bool window;
    bool presented;  // a frame was shown since the last idle()
    bool keys[256];
    host::MixFunction mix;
    void* mix_user;
    int16_t mixed[kMixChunk * 2];
    uint32_t frame[kWidth * kHeight];  // the layer's frame, then the canvas's pixels
    host_shared::FrameClock clock;     // GetTickCount
} state;

// clang-format off
EM_JS(void, js_start_page, (const char* title), {
    const T = Module.tubloPage;
    document.title = UTF8ToString(title);
    T.windowOpen = true;
});

// Writes the key table (256 bools): the keyboard's, the touch pad's and the gamepads'
// keys, merged by page.js's readKeys.
EM_JS(void, js_read_keys, (bool* out), { Module.tubloPage.readKeys(out); });

// Puts the frame's R, G, B, A bytes at `rgba` (640x480, rows top-down) on the canvas.
EM_JS(void, js_put_frame, (const uint32_t* rgba), {
    const T = Module.tubloPage, F = Module.tubloFrames;
    F.mark(F.kConverted);
    T.putFrame(rgba);
    F.mark(F.kPut);
    T.frameShown();
});

// The timestamp of the animation frame that starts the next slot (page.js asks
// tublo_web_new_slot at each one); a pause is waited out in here too.
EM_ASYNC_JS(double, js_wait_for_slot, (), {
    Module.tubloFrames.unwinding();
    return await Module.tubloPage.waitForSlot();
});

// The moments of a frame the page's frame parts are measured between (page.js).
EM_JS(void, js_frame_resumed, (), { Module.tubloFrames.mark(Module.tubloFrames.kResumed); });
EM_JS(void, js_frame_drawn, (), { Module.tubloFrames.mark(Module.tubloFrames.kDrawn); });

EM_ASYNC_JS(void, js_next_animation_frame, (), {
    await new Promise(resolve => requestAnimationFrame(resolve));
});

EM_ASYNC_JS(void, js_message_box, (const char* caption, const char* text), {
    await Module.tubloPage.messageBox(UTF8ToString(caption), UTF8ToString(text));
});

EM_JS(void, js_window_closed, (), { Module.tubloPage.ended(); });
EM_JS(bool, js_page_visible, (), { return !document.hidden; });
EM_JS(int, js_screen_width, (), { return screen.width | 0; });
EM_JS(int, js_screen_height, (), { return screen.height | 0; });
EM_JS(void, js_show_cursor, (bool visible), {
    Module.tubloPage.canvas.style.cursor = visible ? "default" : "none";
});
EM_JS(bool, js_audio_open, (), { return Module.tubloAudio.open(); });
EM_JS(void, js_audio_close, (), { Module.tubloAudio.close(); });
EM_JS(int, js_audio_wanted, (), { return Module.tubloAudio.wanted(); });
EM_JS(void, js_audio_push, (const int16_t* stereo, int frames), { Module.tubloAudio.push(stereo, frames); });
// clang-format on

// Keeps Web Audio's queue a little ahead of its clock: mixes what it will need next.
void feed_audio() {
    if (!state.mix) return;
    int wanted = js_audio_wanted();
    if (wanted > kMaxMixFrames) wanted = kMaxMixFrames;
    while (wanted > 0) {
        const int n = wanted < kMixChunk ? wanted : kMixChunk;
        state.mix(state.mixed, n, state.mix_user);
        js_audio_push(state.mixed, n);
        wanted -= n;
    }
}

}  // namespace

namespace host {

void set_events(const Events& events) { state.events = events; }

void set_window_options(const WindowOptions&) {}  // the page decides the canvas's size
void set_controls(const Controls&) {}             // the page maps its own keys

bool create_window(const char* title, const IconImage*) {
    js_start_page(title ? title : "");
    state.window = true;
    return true;
}

void destroy_window() {
    if (!state.window) return;
    state.window = false;
    js_window_closed();
}

bool window_shown() { return state.window && js_page_visible(); }

void screen_size(int* width, int* height) {
    if (width) *width = js_screen_width();
    if (height) *height = js_screen_height();
}

void show_cursor(bool visible) { js_show_cursor(visible); }

// The layer writes 0x00RRGGBB words here; present() turns them, in place, into the
// canvas's R, G, B, A bytes.
FrameBuffer frame_buffer() {
    if (!state.window) return {nullptr, 0};
    js_frame_drawn();
    return {state.frame, kWidth * 4};
}

namespace {

// 0x??RRGGBB words as the canvas's R, G, B, A bytes (A opaque), in place or from a page:
// four pixels a step, each word's bytes B, G, R, X shuffled into R, G, B and the X byte
// made opaque. Rows are 640 pixels, a whole number of steps.
void to_canvas(const uint32_t* in, std::ptrdiff_t pitch, uint32_t* out) {
    static_assert(kWidth % 4 == 0);
    const v128_t opaque =
        wasm_i32x4_const(int32_t(0xFF000000), int32_t(0xFF000000), int32_t(0xFF000000), int32_t(0xFF000000));
    for (int y = 0; y < kHeight; ++y, in += pitch / 4, out += kWidth)
        for (int x = 0; x < kWidth; x += 4) {
            const v128_t p = wasm_v128_load(in + x);
            const v128_t rgb = wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
            wasm_v128_store(out + x, wasm_v128_or(rgb, opaque));
        }
}

void show_frame() {
    js_put_frame(state.frame);
    feed_audio();
    state.clock.shown(js_wait_for_slot());
    js_frame_resumed();
    state.presented = true;
}

}  // namespace

void present() {
    if (!state.window) return;
    to_canvas(state.frame, kWidth * 4, state.frame);
    show_frame();
}

// The layer keeps its 32-bit pages in its own memory here; a page is turned into the
// canvas's bytes straight from where it lies: one pass instead of the layer's copy and then
// this one. Nothing of it is kept.
bool draws_in_frame() { return false; }
bool shows_pages() { return true; }
void present_page(const uint32_t* pixels, std::ptrdiff_t pitch) {
    if (!state.window) return;
    js_frame_drawn();
    to_canvas(pixels, pitch, state.frame);
    show_frame();
}
void page_leaving(const uint32_t*) {}

void pump_events() { js_read_keys(state.keys); }

// A frame that shows nothing (a failed flip) must still give the page its turn, or the
// loop would never let the browser run.
void idle() {
    if (!state.presented) {
        feed_audio();
        js_next_animation_frame();
        state.clock.hold();  // nothing was shown: the time does not count
    }
    state.presented = false;
}

void wait_events(int max_ms) {
    feed_audio();
    emscripten_sleep(static_cast<unsigned>(max_ms > 0 ? max_ms : 0));
}

bool key_down(int vk) { return vk >= 0 && vk < 256 && state.keys[vk]; }

uint32_t ticks() { return state.clock.now_ms(); }

void message_box(const char* caption, const char* text) {
    js_message_box(caption ? caption : "", text ? text : "");
    state.clock.hold();  // the game stood while the box was up
}

void debug_output(const char* text) {
    if (text) std::fputs(text, stderr);
}

bool audio_open(MixFunction mix, void* user) {
    if (!mix || !js_audio_open()) return false;
    state.mix = mix;
    state.mix_user = user;
    return true;
}

void audio_close() {
    if (!state.mix) return;
    js_audio_close();
    state.mix = nullptr;
    state.mix_user = nullptr;
}

// One thread: the mixer only runs from feed_audio, never while the layer changes its state.
void audio_lock() {}
void audio_unlock() {}
bool audio_pull_may_wait() { return false; }

bool should_fail(const char*) { return false; }
bool trace_enabled() { return false; }
void trace(const char*) {}

}  // namespace host

// Called by page.js: tublo_web_new_slot at each animation frame while a frame waits for its
// slot, tublo_web_hold whenever time nobody sees passes (mostly while the game is
// suspended; the MIDI stand-in calls it inside a frame, after loading the SoundFont); by
// demo.js: tublo_web_close.
extern "C" {

// True when the animation frame at t_ms (its timestamp) is the one to show the next frame
// at, on a display refreshing every refresh_ms (0: not known yet).
EMSCRIPTEN_KEEPALIVE int tublo_web_new_slot(double t_ms, double refresh_ms) {
    return state.clock.is_new_slot(t_ms, refresh_ms) ? 1 : 0;
}

// A pause, a hidden tab, a fetch or the page's own work: the next frame shown counts one
// slot, however long it was.
EMSCRIPTEN_KEEPALIVE void tublo_web_hold() { state.clock.hold(); }

// The page ends the game, as a window's close button does (demo.js: the record switch
// turned off, a demo dropped on the page while a game runs).
EMSCRIPTEN_KEEPALIVE void tublo_web_close() {
    if (state.window && state.events.close_requested) state.events.close_requested();
}

}  // extern "C"
