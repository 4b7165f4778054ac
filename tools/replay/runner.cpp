// The replay runner's core: the driver that feeds the script to the game from the message
// loop's idle hook, and one run of WinMain with it. Audio is captured only when the script
// has an `audio` command, so memory stays flat over runs of any length without one.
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

struct Driver {
    std::vector<Command> commands;
    size_t next = 0;           // next command to run
    uint32_t frames_owed = 0;  // frames still to run for the current `frames` command
    uint32_t step = 16;        // clock advance before each frame
    bool close_posted = false;
    uint32_t frames_after_close = 0;
    bool ok = true;  // every output was written
};

std::string absolute(const std::string& start_dir, const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return start_dir + "/" + path;
}

// Writes what an output command (state, shot, audio) asks for; any other command is left
// alone. A failed write clears d.ok, so the run ends with exit code 2.
void run_output(Driver& d, const Command& c) {
    switch (c.op) {
        case Op::State:
            d.ok = write_state(c.file, headless::frame_count()) && d.ok;
            break;
        case Op::Shot:
            d.ok = write_shot(c.file, headless::last_frame()) && d.ok;
            break;
        case Op::Audio:
            d.ok = write_audio(c.file, headless::captured_audio()) && d.ok;
            break;
        default:
            break;
    }
}

void run_command(Driver& d, const Command& c) {
    switch (c.op) {
        case Op::Press:
            for (int vk : c.keys) headless::set_key(vk, true);
            break;
        case Op::Release:
            for (int vk : c.keys) headless::set_key(vk, false);
            break;
        case Op::ReleaseAll:
            headless::release_all_keys();
            break;
        case Op::Frames:
            d.frames_owed = c.value;
            break;
        case Op::Step:
            d.step = c.value;
            break;
        case Op::Wait:
            headless::advance_clock(c.value);
            break;
        case Op::Clock:
            headless::set_clock(c.value);
            break;
        case Op::Lose:
            headless::lose_surfaces();
            break;
        default:
            run_output(d, c);
            break;
    }
}

// Called whenever the game's message loop finds its queue empty and would run a frame.
void on_idle(void* user) {
    Driver& d = *static_cast<Driver*>(user);
    while (d.frames_owed == 0 && d.next < d.commands.size()) run_command(d, d.commands[d.next++]);
    if (d.frames_owed > 0) {
        --d.frames_owed;
        headless::advance_clock(d.step);
        return;
    }
    if (!d.close_posted) {
        d.close_posted = true;
        PostMessageA(main_window_handle, WM_CLOSE, 0, 0);
        return;
    }
    if (++d.frames_after_close > kFramesAfterCloseLimit) {
        std::fprintf(stderr, "tublo-replay: the game did not close after the script ended\n");
        std::exit(3);
    }
    headless::advance_clock(d.step);
}

}  // namespace

bool wants_audio(const std::vector<Command>& commands) {
    for (const Command& c : commands)
        if (c.op == Op::Audio) return true;
    return false;
}

int run(RunOptions o) {
    Driver d;
    d.commands = std::move(o.commands);
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
        std::perror("tublo-replay: getcwd");
        return 2;
    }
    for (Command& c : d.commands)
        if (!c.file.empty()) c.file = absolute(cwd, c.file);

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
    headless::set_audio_capture(wants_audio(d.commands));
    headless::set_trace(trace);
    for (const auto& [op, nth] : o.failures) headless::arm_failure(op.c_str(), nth);
    headless::set_idle_hook(on_idle, &d);

    char command_line[] = "";
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, command_line, SW_SHOWDEFAULT);

    // The game has ended: what is left of the script only reads the final state.
    headless::set_idle_hook(nullptr, nullptr);
    for (; d.next < d.commands.size(); ++d.next) run_output(d, d.commands[d.next]);

    headless::trace_line(("exit " + std::to_string(code)).c_str());
    headless::set_trace(nullptr);
    if (trace) std::fclose(trace);
    if (chdir(cwd) != 0) std::perror("tublo-replay: back to the start folder");
    if (!d.ok) return 2;
    return code;
}

}  // namespace replay
