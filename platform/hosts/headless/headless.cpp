// The headless host: no window, no device, no real time. The driver (headless.h) sets
// the keys and the clock and reads back what a user would have seen and heard; message
// boxes are answered at once; faults are injected by call count. Single-threaded: the
// mixer runs inside advance_clock, so the audio lock has nothing to guard.
#include "headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kMixChunk = 1024;                      // stereo frames mixed per mixer call
constexpr size_t kCaptureReserve = 44100 * 2 * 120;  // two minutes of samples up front
constexpr int kMaxOperations = 32;
constexpr int kMaxArmed = 16;
constexpr int kMaxOperationName = 48;

// The picture last presented: nowhere yet, in g_frame as the layer drew it, copied into
// g_shown, in the layer's page shown where it lies, or drawn over (a driver that looks only
// between frames needs no copy).
enum class Shown { Nothing, InFrame, Kept, Page, DrawnOver };

struct Operation {
    char name[kMaxOperationName];
    int calls;
    int armed[kMaxArmed];
    int armed_count;
};

struct State {
    host::Events events;
    bool window;
    bool shown;
    bool cursor;
    bool keys[256];
    uint32_t clock;
    uint32_t audio_tenths;  // tenths of a sample frame owed to the next advance
    uint64_t frames;        // frames presented (Flip) since reset()
    Shown picture;          // where the picture last presented is
    const uint32_t* page;   // the layer's page shown in place (Shown::Page)
    std::ptrdiff_t page_pitch;
    bool looping;       // the program has looked at its messages: start-up is over
    bool in_idle;       // the driver's idle hook is running (between two frames)
    int held_lines;     // trace lines of the frame under way, waiting for its present
    int spilled_lines;  // more of them, in g_spill after the held ones
    void (*idle_hook)(void*);
    void* idle_user;
    bool audio_enabled;
    bool audio_realtime;  // pulls behave as a real-time output's: sources never wait
    bool capture_on;
    headless::FrameMode frame_mode;
    bool looks_between_frames;  // the driver looks only before the layer draws the next frame
    host::MixFunction mix;
    void* mix_user;
    std::FILE* trace;
    int message_boxes;
    char last_box[1024];
    char title[256];
    int icon_width;
    Operation operations[kMaxOperations];
    int operation_count;
};

State g;
// A frame's trace lines are held until the present that ends it, so that they carry that
// frame's number; lines the program writes between frames (while it looks at its messages,
// in the driver's hook, after its last frame) are written with the number of frames shown.
// A frame writing more lines than g_held holds spills the rest into a temporary file, so
// every line of it still waits for its number without memory allocated per frame.
constexpr int kHeldLines = 64;
constexpr int kLineBytes = 1024;  // a trace line is at most 1000 characters
char g_held[kHeldLines][kLineBytes];
std::FILE* g_spill = nullptr;  // made on first need, kept for the run (reset() keeps it)
// The frame the layer writes, and the picture shown (top bytes cleared) once it is looked at.
alignas(64) uint32_t g_frame[kWidth * kHeight];
alignas(64) uint32_t g_shown[kWidth * kHeight];
int16_t g_mix_buffer[kMixChunk * 2];

std::string& debug_text() {
    static std::string text;
    return text;
}

std::vector<int16_t>& capture() {
    static std::vector<int16_t> samples;
    return samples;
}

Operation* find_operation(const char* name, bool create) {
    for (int i = 0; i < g.operation_count; ++i)
        if (std::strcmp(g.operations[i].name, name) == 0) return &g.operations[i];
    if (!create || g.operation_count == kMaxOperations || std::strlen(name) >= kMaxOperationName)
        return nullptr;
    Operation& op = g.operations[g.operation_count++];
    std::memset(&op, 0, sizeof op);
    std::strcpy(op.name, name);
    return &op;
}

void copy_text(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

void write_line(const char* line) {
    std::fprintf(g.trace, "%llu %s\n", static_cast<unsigned long long>(g.frames), line);
    std::fflush(g.trace);
}

// Keeps one more line of the frame under way after g_held is full: its length, then its
// bytes. False when no temporary file can be had.
bool spill_line(const char* line) {
    if (!g_spill && !(g_spill = std::tmpfile())) return false;
    if (g.spilled_lines == 0) std::rewind(g_spill);
    const uint32_t n = static_cast<uint32_t>(std::min(std::strlen(line), size_t{kLineBytes - 1}));
    const long at = std::ftell(g_spill);
    if (std::fwrite(&n, sizeof n, 1, g_spill) != 1 || std::fwrite(line, 1, n, g_spill) != n) {
        std::fseek(g_spill, at, SEEK_SET);  // the next line goes where this one failed
        return false;
    }
    ++g.spilled_lines;
    return true;
}

// The held lines (spilled ones last), numbered with the frames shown so far.
void write_held_lines() {
    if (g.trace)
        for (int i = 0; i < g.held_lines; ++i) write_line(g_held[i]);
    if (g.spilled_lines > 0 && g_spill) {
        std::rewind(g_spill);
        char line[kLineBytes];
        uint32_t n = 0;
        for (int i = 0; i < g.spilled_lines; ++i) {
            if (std::fread(&n, sizeof n, 1, g_spill) != 1 || n >= kLineBytes ||
                std::fread(line, 1, n, g_spill) != n)
                break;
            line[n] = '\0';
            if (g.trace) write_line(line);
        }
    }
    g.held_lines = 0;
    g.spilled_lines = 0;
}

// The picture shown, wherever it lies, into g_shown with its top bytes cleared.
void keep_shown() {
    const uint32_t* from = g.picture == Shown::Page ? g.page : g_frame;
    const std::ptrdiff_t pitch = g.picture == Shown::Page ? g.page_pitch : kWidth * 4;
    if (g.picture != Shown::Page && g.picture != Shown::InFrame) return;
    const auto* row = reinterpret_cast<const uint8_t*>(from);
    for (int y = 0; y < kHeight; ++y, row += pitch) {
        const auto* in = reinterpret_cast<const uint32_t*>(row);
        uint32_t* out = g_shown + y * kWidth;
        for (int x = 0; x < kWidth; ++x) out[x] = in[x] & 0x00FFFFFF;
    }
    g.picture = Shown::Kept;
    g.page = nullptr;
}

}  // namespace

// ---- The driver ------------------------------------------------------------------------------

namespace headless {

void reset() {
    std::memset(&g, 0, sizeof g);
    g.shown = true;
    g.cursor = true;
    g.audio_enabled = true;
    g.capture_on = true;
    capture().clear();
    debug_text().clear();
    if (capture().capacity() < kCaptureReserve) capture().reserve(kCaptureReserve);
}

void set_key(int vk, bool down) {
    if (vk >= 0 && vk < 256) g.keys[vk] = down;
}

void release_all_keys() { std::memset(g.keys, 0, sizeof g.keys); }

void request_close() {
    if (g.window && g.events.close_requested) g.events.close_requested();
}

void move_mouse() {
    if (g.window && g.events.mouse_moved) g.events.mouse_moved();
}

void set_window_shown(bool shown) { g.shown = shown; }

void set_clock(uint32_t ms) { g.clock = ms; }

void advance_clock(uint32_t ms) {
    g.clock += ms;
    uint64_t tenths = static_cast<uint64_t>(ms) * 441 + g.audio_tenths;
    g.audio_tenths = static_cast<uint32_t>(tenths % 10);
    if (!g.mix) return;
    for (uint64_t left = tenths / 10; left > 0;) {
        int n = left < kMixChunk ? static_cast<int>(left) : kMixChunk;
        g.mix(g_mix_buffer, n, g.mix_user);
        if (g.capture_on) capture().insert(capture().end(), g_mix_buffer, g_mix_buffer + 2 * n);
        left -= n;
    }
}

uint32_t clock() { return g.clock; }

void set_idle_hook(void (*hook)(void* user), void* user) {
    g.idle_hook = hook;
    g.idle_user = user;
}

uint64_t frame_count() { return g.frames; }
const uint32_t* last_frame() {
    keep_shown();
    return g.picture == Shown::Kept ? g_shown : nullptr;
}
bool cursor_visible() { return g.cursor; }
int message_box_count() { return g.message_boxes; }
std::string last_message_box() { return g.last_box; }
const std::string& debug_output() { return debug_text(); }
std::string window_title() { return g.window ? g.title : ""; }
int window_icon_width() { return g.window ? g.icon_width : 0; }

void arm_failure(const char* operation, int nth) {
    Operation* op = operation ? find_operation(operation, true) : nullptr;
    if (op && nth >= 1 && op->armed_count < kMaxArmed) op->armed[op->armed_count++] = nth;
}

void lose_surfaces() {
    if (g.events.surfaces_lost) g.events.surfaces_lost();
}

void set_audio_enabled(bool on) { g.audio_enabled = on; }
void set_audio_capture(bool on) { g.capture_on = on; }
void set_audio_realtime(bool on) { g.audio_realtime = on; }
void set_frame_mode(FrameMode mode) { g.frame_mode = mode; }
void set_looks_between_frames(bool on) { g.looks_between_frames = on; }
const std::vector<int16_t>& captured_audio() { return capture(); }

void set_trace(std::FILE* out) {
    write_held_lines();
    g.trace = out;
}

void flush_trace() { write_held_lines(); }

void trace_line(const char* line) {
    write_held_lines();
    if (g.trace) write_line(line);
}

}  // namespace headless

// ---- The host interface ------------------------------------------------------------------------

namespace host {

void set_events(const Events& events) { g.events = events; }

void set_window_options(const WindowOptions&) {}
void set_controls(const Controls&) {}  // scripted keys are virtual keys already

bool create_window(const char* title, const IconImage* icon) {
    g.window = true;
    copy_text(g.title, sizeof g.title, title);
    g.icon_width = icon ? icon->width : 0;
    return true;
}

void destroy_window() { g.window = false; }
bool window_shown() { return g.shown; }

void screen_size(int* width, int* height) {
    if (width) *width = kWidth;
    if (height) *height = kHeight;
}

void show_cursor(bool visible) { g.cursor = visible; }

// The layer draws (or converts) straight into the captured frame, so the driver reads what
// Flip showed. The picture shown there is copied out first unless the driver
// looks only between frames: most frames are never looked at.
FrameBuffer frame_buffer() {
    if (g.picture == Shown::InFrame) {
        if (g.looks_between_frames)
            g.picture = Shown::DrawnOver;
        else
            keep_shown();
    }
    return {g_frame, kWidth * 4};
}
// A present ends a frame: that is where the headless host counts one, whatever loop runs.
void present() {
    g.page = nullptr;
    g.picture = Shown::InFrame;
    ++g.frames;
    write_held_lines();
}

bool draws_in_frame() { return g.frame_mode == headless::FrameMode::DrawnInFrame; }

// A 32-bit page is kept where it lies and copied out only when the driver looks at it or
// the layer is about to change it.
bool shows_pages() { return g.frame_mode == headless::FrameMode::PagesInPlace; }
void present_page(const uint32_t* pixels, std::ptrdiff_t pitch) {
    present();
    g.picture = Shown::Page;
    g.page = pixels;
    g.page_pitch = pitch;
}
void page_leaving(const uint32_t* pixels) {
    if (g.picture == Shown::Page && g.page == pixels) keep_shown();
}

void pump_events() {
    g.looping = true;
    write_held_lines();
}

void idle() {
    write_held_lines();
    g.in_idle = true;
    if (g.idle_hook) g.idle_hook(g.idle_user);
    g.in_idle = false;
}

void wait_events(int) {
    if (g.idle_hook) return;
    std::fprintf(stderr, "headless host: GetMessageA would wait for ever (empty queue, no idle hook)\n");
    std::abort();
}

bool key_down(int vk) { return vk >= 0 && vk < 256 && g.keys[vk]; }
uint32_t ticks() { return g.clock; }

void message_box(const char* caption, const char* text) {
    ++g.message_boxes;
    std::snprintf(g.last_box, sizeof g.last_box, "%s|%s", caption ? caption : "", text ? text : "");
}

void debug_output(const char* text) {
    constexpr size_t kMaxDebugText = 64 * 1024;
    std::string& kept = debug_text();
    if (text && kept.size() < kMaxDebugText)
        kept.append(text, std::min(std::strlen(text), kMaxDebugText - kept.size()));
}

bool audio_open(MixFunction mix, void* user) {
    if (!g.audio_enabled || !mix) return false;
    g.mix = mix;
    g.mix_user = user;
    return true;
}

void audio_close() {
    g.mix = nullptr;
    g.mix_user = nullptr;
}

void audio_lock() {}
void audio_unlock() {}
bool audio_pull_may_wait() { return !g.audio_realtime; }

bool should_fail(const char* operation) {
    Operation* op = operation ? find_operation(operation, true) : nullptr;
    if (!op) return false;
    ++op->calls;
    for (int i = 0; i < op->armed_count; ++i)
        if (op->armed[i] == op->calls) return true;
    return false;
}

bool trace_enabled() { return g.trace != nullptr; }
void trace(const char* line) {
    if (!g.trace) return;
    if (!g.looping || g.in_idle) {  // not inside a frame
        headless::trace_line(line);
        return;
    }
    if (g.held_lines < kHeldLines && g.spilled_lines == 0)
        copy_text(g_held[g.held_lines++], kLineBytes, line);
    else if (!spill_line(line))  // no temporary file: written at once, as between frames
        headless::trace_line(line);
}

}  // namespace host
