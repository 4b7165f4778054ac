// The recorder's encoding of frames into script lines, and the demo's header and closing
// digest. The clock is predicted with the script's own ScriptClock, so what it writes plays
// back to exactly the tick counts recorded.
#include "demo/recorder.h"

#include <cstdio>
#include <cstring>

#include "demo/check.h"
#include "demo/demo_file.h"

namespace tublo::demo::recorder {
namespace {

constexpr int kMaxSkip = 3;              // a frame shown up to four steps late is a `skip`
constexpr size_t kTicksPerLine = 16;     // values a `ticks` line holds
constexpr uint32_t kMaxNewStep = 60000;  // the longest steady pace taken for a `step`

struct State {
    RecordOptions options;
    ScriptClock model;  // the clock as the script written so far plays it
    bool emitted[256];  // keys the script holds down
    bool shown;         // the window as the script has it
    uint64_t run;       // frames of the `frames` line under way
    uint32_t ticks[kTicksPerLine];
    size_t tick_count;         // values of the `ticks` line under way
    bool irregular;            // the last frame was written as a `ticks` value
    uint32_t irregular_delta;  // and came this long after the one before
    uint32_t last;             // the tick count of the last frame
    uint64_t frames;
    bool digest_written;  // a digest for `frames` is in the file
    bool settings_written;
    bool recording;
} g;

void put(const char* text) { file::append(text, std::strlen(text)); }

void put_number(uint64_t value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    put(digits);
}

// The line under way, as it would be written now: the tail a crash leaves.
size_t render_pending(char* out, size_t size) {
    int n = 0;
    if (g.run > 0) {
        n = std::snprintf(out, size, "frames %llu\n", static_cast<unsigned long long>(g.run));
    } else if (g.tick_count > 0) {
        n = std::snprintf(out, size, "ticks");
        for (size_t i = 0; i < g.tick_count; ++i) n += std::snprintf(out + n, size - n, " %u", g.ticks[i]);
        n += std::snprintf(out + n, size - n, "\n");
    }
    return static_cast<size_t>(n);
}

void flush_pending() {
    char line[file::kTailRoom];
    size_t n = render_pending(line, sizeof line);
    file::append(line, n);
    g.run = 0;
    g.tick_count = 0;
}

void write_settings() {
    if (g.settings_written) return;
    g.settings_written = true;
    if (!g.options.world.settings) return;
    char settings[128] = "";
    g.options.world.settings(settings, sizeof settings);
    if (!settings[0]) return;
    put("settings ");
    put(settings);
    put("\n");
}

void write_digest() {
    if (!g.options.world.digest) return;
    flush_pending();
    put("digest ");
    put_number(g.frames);
    put(" ");
    char digits[17];
    hex_digits(g.options.world.digest(), digits);
    put(digits);
    put("\n");
    g.digest_written = true;
}

// Press or release lines for the keys the game looked at that the script has otherwise.
void write_keys(const Frame& f, bool down) {
    bool any = false;
    for (int vk = 1; vk < 256; ++vk) {
        if (!f.asked[vk] || f.keys[vk] != down || g.emitted[vk] == down) continue;
        if (!any) put(down ? "press" : "release");
        any = true;
        char name[8];
        key_name(vk, name);
        put(" ");
        put(name);
        g.emitted[vk] = down;
    }
    if (any) put("\n");
}

bool keys_change(const Frame& f) {
    for (int vk = 1; vk < 256; ++vk)
        if (f.asked[vk] && f.keys[vk] != g.emitted[vk]) return true;
    return false;
}

// The frame's tick count, against what the script would give it.
void write_clock(uint32_t v) {
    if (g.model.peek(1) == v) {
        if (g.tick_count || g.run == 0xFFFFFFFFu) flush_pending();  // a `frames` line holds 32 bits
        g.model.advance(1);
        ++g.run;
        g.irregular = false;
        return;
    }
    for (uint32_t late = 1; late <= kMaxSkip; ++late) {
        if (g.model.peek(late + 1) != v) continue;
        flush_pending();
        put("skip ");
        put_number(late);
        put("\n");
        g.model.advance(late + 1);
        g.run = 1;
        g.irregular = false;
        return;
    }
    const uint32_t delta = v - g.last;
    if (g.irregular && delta == g.irregular_delta && delta <= kMaxNewStep) {
        // Two frames at the same new pace: that is the step from here on.
        flush_pending();
        put("step ");
        put_number(delta);
        put("\n");
        g.model.set_step(delta, 1);
        g.model.advance(1);
        g.run = 1;
        g.irregular = false;
        return;
    }
    if (g.run) flush_pending();
    if (g.tick_count == kTicksPerLine) flush_pending();
    g.ticks[g.tick_count++] = v;
    g.model.set_exactly(v);
    g.irregular = true;
    g.irregular_delta = delta;
}

}  // namespace

bool start(const RecordOptions& options, std::string& error) {
    abandon();
    g = State{};
    g.options = options;
    g.shown = true;
    if (!file::open(options.path, error)) return false;
    g.recording = true;

    std::string header =
        "# A Tublo demo, recorded on the " + (options.host.empty() ? std::string("unnamed") : options.host) +
        " host: the tick count the game read and the keys it looked at, frame by frame.\n"
        "# Play it in the window with `tublo --playdemo FILE`; check it with `tublo-replay FILE`.\n";
    if (!options.note.empty()) header += "# " + options.note + "\n";
    header += "demo " TUBLO_VERSION "\n";
    for (const char* name : kCheckedFiles) {
        uint64_t digest = 0;
        std::string path;
        if (data_file_digest(name, path, digest))
            header += std::string("file ") + name + " " + hex(digest) + "\n";
        else
            header += std::string("# ") + name + ": none was found\n";
    }
    if (options.step_num != 16 || options.step_den != 1) {
        header += "step " + std::to_string(options.step_num);
        if (options.step_den != 1) header += "/" + std::to_string(options.step_den);
        header += options.step_num == 50 && options.step_den == 3 ? "  # 60 frames a second\n" : "\n";
        g.model.set_step(options.step_num, options.step_den);
    }
    file::append(header.data(), header.size());
    file::commit(0);
    return true;
}

void frame(const Frame& f) {
    if (!g.recording) return;
    write_settings();
    const bool keys = keys_change(f);
    if (f.lost || f.shown != g.shown || keys) flush_pending();
    if (f.lost) put("lose\n");
    if (f.shown != g.shown) put(f.shown ? "show\n" : "hide\n");
    g.shown = f.shown;
    if (keys) {
        write_keys(f, false);
        write_keys(f, true);
    }
    write_clock(f.ticks);
    g.last = f.ticks;
    ++g.frames;
    g.digest_written = false;
    if (g.options.digest_every && g.frames % g.options.digest_every == 0) write_digest();

    char tail[file::kTailRoom];
    file::set_tail(tail, render_pending(tail, sizeof tail));
    file::commit(g.frames);
}

bool finish(std::string& error) {
    if (!g.recording) return true;
    write_settings();
    flush_pending();
    file::set_tail("", 0);
    if (!g.digest_written) write_digest();
    put("# the game ended after frame ");
    put_number(g.frames);
    put("\n");
    file::commit(g.frames);
    g.recording = false;
    return file::close(error);
}

void abandon() {
    if (g.recording) file::abandon();
    g.recording = false;
}

}  // namespace tublo::demo::recorder
