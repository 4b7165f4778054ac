// libFuzzer target: the input is a demo (a replay script), read as tublo --playdemo and
// tublo-replay read it, then walked frame by frame as both play it (up to 100,000 frames):
// the header checked against the data here, the settings and digest lines compared. Whatever
// the bytes, the reader refuses them or gives commands whose frames and digests agree.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_script.h"
#include "fuzz_support.h"

namespace {

constexpr uint64_t kMaxFrames = 100000;

uint64_t g_world = 0;
uint64_t world_digest() { return g_world; }
void world_settings(char* out, size_t size) {
    std::snprintf(out, size, "pixeldepth 32 usetimer true targetmspf 16");
}

// Plays every command; digests are checked against a world that changes each frame.
class Walk final : public tublo::demo::Actions {
public:
    tublo::demo::DigestCheck digests;
    uint64_t frames = 0;
    uint32_t clock = 0;
    bool keys[256] = {};
    void key(int vk, bool down) override {
        if (vk < 0 || vk > 255) std::abort();
        keys[vk] = down;
    }
    void release_all() override {
        for (bool& k : keys) k = false;
    }
    void advance(uint32_t ms) override { clock += ms; }
    void set_clock(uint32_t ms) override { clock = ms; }
    void lose() override {}
    void show(bool) override {}
    void other(const tublo::demo::Command& c) override {
        const tublo::demo::World world = {world_digest, world_settings};
        if (c.op == tublo::demo::Op::Digest) {
            if (c.frame != frames) std::abort();  // the reader promised this
            digests.check(c, frames, g_world, false);
        } else if (c.op == tublo::demo::Op::Settings) {
            tublo::demo::check_settings(c, world);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratch();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<tublo::demo::Command> commands;
    std::string error;
    if (!tublo::demo::parse_script(text, commands, error)) {
        if (error.compare(0, 5, "line ") != 0) std::abort();  // every refusal names its line
        return 0;
    }
    tublo::demo::check_recorded_with(commands);
    tublo::demo::Stepper stepper(commands);
    Walk walk;
    while (walk.frames < kMaxFrames && stepper.next_frame(walk)) {
        ++walk.frames;
        // Whoever plays the script sees the clock the script says, frame by frame.
        if (stepper.clock().now() != walk.clock || stepper.frames() != walk.frames) std::abort();
        g_world = walk.frames * 0x9E3779B97F4A7C15ull ^ walk.clock;
    }
    if (walk.frames < kMaxFrames && walk.frames != tublo::demo::frames_in(commands)) std::abort();
    return 0;
}
