// The replay runner's core: the driver that feeds the script to the game from the message
// loop's idle hook, and one run of WinMain with it. Audio is captured only when the script
// has an `audio` command, so memory stays flat over runs of any length without one. A demo's
// header is checked before the game starts and its digests as they come.
#include "runner.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "headless.h"
#include "layer.h"
#include "outputs.h"
#include "tublo.h"
#include "win32/level_start.h"

namespace replay {
namespace {

// A script that ends while the game still runs posts WM_CLOSE; a game that then keeps
// running this many more frames is taken to be stuck.
constexpr uint32_t kFramesAfterCloseLimit = 100000;

struct Driver final : tublo::demo::Actions {
    explicit Driver(const std::vector<Command>& script) : commands(script), stepper(commands) {}

    const std::vector<Command>& commands;
    tublo::demo::Stepper stepper;
    tublo::demo::World world = tublo::demo::program_world();
    tublo::demo::DigestCheck digests;
    std::string name;
    bool close_posted = false;
    uint32_t frames_after_close = 0;
    bool ok = true;  // every output was written

    void key(int vk, bool down) override { headless::set_key(vk, down); }
    void release_all() override { headless::release_all_keys(); }
    void advance(uint32_t ms) override { headless::advance_clock(ms); }
    void set_clock(uint32_t ms) override { headless::set_clock(ms); }
    void lose() override { headless::lose_surfaces(); }
    void show(bool shown) override { headless::set_window_shown(shown); }
    void other(const Command& c) override { run_output(c, false); }

    // Writes what an output command (state, shot, audio) asks for and checks a digest or
    // the settings; the header's other lines were checked before the run. A failed write
    // clears ok, so the run ends with exit code 2.
    void run_output(const Command& c, bool game_over) {
        switch (c.op) {
            case Op::State:
                ok = write_state(c.file, headless::frame_count()) && ok;
                break;
            case Op::Shot:
                ok = write_shot(c.file, headless::last_frame()) && ok;
                break;
            case Op::Audio:
                ok = write_audio(c.file, headless::captured_audio()) && ok;
                break;
            case Op::Digest:
                digests.check(c, stepper.frames(), world.digest(), game_over);
                break;
            case Op::Settings:
                if (std::string difference = tublo::demo::check_settings(c, world); !difference.empty())
                    std::fprintf(stderr, "tublo-replay: %s: the demo was %s\n", name.c_str(),
                                 difference.c_str());
                break;
            default:
                break;
        }
    }
};

std::string absolute(const std::string& start_dir, const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return start_dir + "/" + path;
}

// Called whenever the game's message loop finds its queue empty and would run a frame.
void on_idle(void* user) {
    Driver& d = *static_cast<Driver*>(user);
    if (!d.close_posted && d.stepper.next_frame(d)) return;
    if (!d.close_posted) {
        d.close_posted = true;
        PostMessageA(main_window_handle, WM_CLOSE, 0, 0);
        return;
    }
    if (++d.frames_after_close > kFramesAfterCloseLimit) {
        std::fprintf(stderr, "tublo-replay: the game did not close after the script ended\n");
        std::exit(3);
    }
    headless::advance_clock(d.stepper.clock().peek(1) - d.stepper.clock().now());
}

// The step a recording of this script starts from: the one in force at its first frame.
void first_step(const std::vector<Command>& commands, tublo::demo::RecordOptions& record) {
    for (const Command& c : commands) {
        if (c.op == Op::Frames || c.op == Op::Ticks) return;
        if (c.op == Op::Step) {
            record.step_num = c.value;
            record.step_den = c.denominator;
        }
    }
}

// After the run: the verdict on a script that carries digests.
int verdict(const Driver& d) {
    bool carries = false, closing = false;
    const uint64_t total = tublo::demo::frames_in(d.commands);
    for (const Command& c : d.commands) {
        carries = carries || c.op == Op::Digest;
        closing = closing || (c.op == Op::Digest && c.frame == total);
    }
    if (!carries) return 0;
    if (d.digests.out_of_step()) {
        std::fprintf(stderr, "tublo-replay: %s: %s\n", d.name.c_str(), d.digests.report().c_str());
        return 1;
    }
    std::printf("%s: played as recorded: %llu frames, %d digests equal%s\n", d.name.c_str(),
                static_cast<unsigned long long>(d.stepper.frames()), d.digests.checked(),
                closing ? "" : " (no closing digest: the recording did not end normally)");
    return 0;
}

}  // namespace

bool wants_audio(const std::vector<Command>& commands) {
    for (const Command& c : commands)
        if (c.op == Op::Audio) return true;
    return false;
}

int run(RunOptions o) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
        std::perror("tublo-replay: getcwd");
        return 2;
    }
    for (Command& c : o.commands)
        if (!c.file.empty() && (c.op == Op::State || c.op == Op::Shot || c.op == Op::Audio))
            c.file = absolute(cwd, c.file);
    Driver d(o.commands);
    d.name = o.name;

    std::FILE* trace = nullptr;
    if (!o.trace_path.empty()) {
        trace = std::fopen(absolute(cwd, o.trace_path).c_str(), "w");
        if (!trace) {
            std::fprintf(stderr, "tublo-replay: cannot write trace %s\n", o.trace_path.c_str());
            return 2;
        }
    }
    if (!o.dir.empty() && chdir(o.dir.c_str()) != 0) {
        std::fprintf(stderr, "tublo-replay: cannot enter %s: %s\n", o.dir.c_str(), std::strerror(errno));
        if (trace) std::fclose(trace);
        return 2;
    }

    headless::reset();
    tublo::reset_layer();
    if (o.level >= 0) {
        std::string why;
        if (!tublo::levels::serve_levels("", o.level, &why)) {
            std::fprintf(stderr, "tublo-replay: --level %d: %s\n", o.level, why.c_str());
            if (trace) std::fclose(trace);
            if (chdir(cwd) != 0) std::perror("tublo-replay: back to the start folder");
            return 2;
        }
    }
    // A demo recorded with other data or another version says so before anything runs.
    for (const std::string& difference : tublo::demo::check_recorded_with(d.commands))
        std::fprintf(stderr, "tublo-replay: %s: the demo was %s\n", d.name.c_str(), difference.c_str());
    bool recording = false;
    if (!o.record_path.empty()) {
        tublo::demo::RecordOptions record;
        record.path = absolute(cwd, o.record_path);
        record.world = d.world;
        record.digest_every = o.digest_every;
        record.host = "headless";
        record.note = "Played by tublo-replay from " + d.name.substr(d.name.rfind('/') + 1) + ".";
        first_step(d.commands, record);
        std::string error;
        if (!tublo::demo::start_recording(record, error)) {
            std::fprintf(stderr, "tublo-replay: %s\n", error.c_str());
            if (trace) std::fclose(trace);
            if (chdir(cwd) != 0) std::perror("tublo-replay: back to the start folder");
            return 2;
        }
        recording = true;
    }
    headless::set_audio_capture(wants_audio(d.commands));
    headless::set_trace(trace);
    for (const auto& [op, nth] : o.failures) headless::arm_failure(op.c_str(), nth);
    headless::set_idle_hook(on_idle, &d);
    // Shots are taken in the idle hook and once the game has ended, never while a frame is
    // being drawn: the host need not copy each picture out before the next is drawn over it.
    headless::set_looks_between_frames(true);

    char command_line[] = "";
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, command_line, SW_SHOWDEFAULT);

    // The game has ended: what is left of the script only reads the final state.
    headless::set_idle_hook(nullptr, nullptr);
    for (size_t i = d.stepper.next_command(); i < d.commands.size(); ++i) d.run_output(d.commands[i], true);
    if (recording) {
        std::string error;
        if (!tublo::demo::finish_recording(error)) {
            std::fprintf(stderr, "tublo-replay: %s\n", error.c_str());
            d.ok = false;
        }
    }

    headless::trace_line(("exit " + std::to_string(code)).c_str());
    headless::set_trace(nullptr);
    if (trace) std::fclose(trace);
    if (chdir(cwd) != 0) std::perror("tublo-replay: back to the start folder");
    if (!d.ok) return 2;
    if (verdict(d) != 0) return 1;
    return code;
}

}  // namespace replay
