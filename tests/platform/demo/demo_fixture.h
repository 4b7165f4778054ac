// Shared by the demo tests: frames recorded through the layer as the game meets them (the
// host holds a frame's clock and keys when it begins; the frame asks for the clock and some
// keys), and a demo played back through the script's Stepper into what each frame then sees.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "demo/hooks.h"
#include "fresh_start.h"
#include "headless.h"
#include "temp_folder.h"

namespace demo_test {

// One frame as the machine gives it.
struct In {
    uint32_t ticks;
    std::vector<int> down;   // keys held
    std::vector<int> asked;  // keys the game looks at in it
    bool lose = false;       // display memory goes just before it
    bool hidden = false;     // the window is minimised at its start
};

// The world the recorder digests: the test sets it as frames go.
inline uint64_t g_world = 0;
inline uint64_t world_digest() { return g_world; }
inline void world_settings(char* out, size_t size) {
    std::snprintf(out, size, "pixeldepth 32 usetimer true");
}
inline const tublo::demo::World kWorld = {world_digest, world_settings};
// What the world is after frame i (1-based) of a recording.
inline uint64_t world_after(size_t i, uint32_t ticks) { return 0x9E3779B97F4A7C15ull * (i + 1) ^ ticks; }

// Runs one frame of the machine's In through the layer's frame boundary, and checks that the
// game sees its clock and keys.
inline void run_frame(const In& f, size_t index) {
    headless::set_clock(f.ticks);
    headless::release_all_keys();
    for (int vk : f.down) headless::set_key(vk, true);
    headless::set_window_shown(!f.hidden);
    if (f.lose) tublo::demo::host_surfaces_lost();
    tublo::demo::frame_begins();
    g_world = world_after(index + 1, f.ticks);
    EXPECT_EQ(GetTickCount(), f.ticks) << "frame " << index + 1;
    for (int vk : f.asked) {
        bool down = false;
        for (int d : f.down) down = down || d == vk;
        EXPECT_EQ((GetAsyncKeyState(vk) & 0x8000) != 0, down) << "frame " << index + 1 << " key " << vk;
    }
}

struct Recorded {
    std::string text;
    bool ok = false;
};

// Records the frames into `path` with the given step and digest interval.
inline Recorded record(const std::string& path, const std::vector<In>& frames, uint32_t num = 16,
                       uint32_t den = 1, uint32_t every = 0) {
    tublo_test::fresh_start();
    tublo::demo::RecordOptions options;
    options.path = path;
    options.world = kWorld;
    options.digest_every = every;
    options.step_num = num;
    options.step_den = den;
    options.host = "test";
    std::string error;
    Recorded r;
    if (!tublo::demo::start_recording(options, error)) {
        ADD_FAILURE() << error;
        return r;
    }
    for (size_t i = 0; i < frames.size(); ++i) run_frame(frames[i], i);
    r.ok = tublo::demo::finish_recording(error);
    EXPECT_TRUE(r.ok) << error;
    r.text = tublo_test::read_text(path);
    return r;
}

// One frame as a demo plays it.
struct Out {
    uint32_t ticks;
    bool keys[256];
    bool lost;
    bool shown;
};

struct Played {
    std::vector<Out> frames;
    std::vector<std::pair<uint64_t, uint64_t>> digests;  // frame, digest
    bool parsed = false;
    std::string error;
};

class Collect final : public tublo::demo::Actions {
public:
    Out now{};
    bool lost = false;
    Played* played = nullptr;
    uint64_t frames = 0;
    void key(int vk, bool down) override { now.keys[vk] = down; }
    void release_all() override {
        for (bool& k : now.keys) k = false;
    }
    void advance(uint32_t ms) override { now.ticks += ms; }
    void set_clock(uint32_t ms) override { now.ticks = ms; }
    void lose() override { lost = true; }
    void show(bool shown) override { now.shown = shown; }
    void other(const tublo::demo::Command& c) override {
        if (c.op == tublo::demo::Op::Digest) played->digests.emplace_back(c.frame, c.digest);
    }
};

inline Played play(const std::string& text) {
    Played p;
    std::vector<tublo::demo::Command> commands;
    p.parsed = tublo::demo::parse_script(text, commands, p.error);
    if (!p.parsed) return p;
    tublo::demo::Stepper stepper(commands);
    Collect c;
    c.played = &p;
    c.now.shown = true;
    while (stepper.next_frame(c)) {
        Out out = c.now;
        out.lost = c.lost;
        c.lost = false;
        p.frames.push_back(out);
    }
    return p;
}

// The played frames against the recorded ones: the same clock, the keys the game looked at,
// the losses and the window.
inline void expect_same(const std::vector<In>& recorded, const Played& played) {
    ASSERT_TRUE(played.parsed) << played.error;
    ASSERT_EQ(played.frames.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const In& in = recorded[i];
        const Out& out = played.frames[i];
        EXPECT_EQ(out.ticks, in.ticks);
        for (int vk : in.asked) {
            bool down = false;
            for (int d : in.down) down = down || d == vk;
            EXPECT_EQ(out.keys[vk], down) << "key " << vk;
        }
        EXPECT_EQ(out.lost, in.lose);
        EXPECT_EQ(out.shown, !in.hidden);
    }
}

inline int count_lines(const std::string& text, const std::string& start) {
    int n = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, start.size(), start) == 0) ++n;
        at = end + 1;
    }
    return n;
}

}  // namespace demo_test
