// tublo-replay: runs the game on the headless host, driven by a script of key presses,
// frames and clock changes, and writes what it was asked to see: world state, frames,
// audio and a trace of every event a user could see or hear.
// Usage: tublo-replay [--dir DIR] [--trace FILE] [--fail OP[:N]]... SCRIPT
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "headless.h"
#include "outputs.h"
#include "script.h"
#include "tublo.h"

namespace {

// A script that ends while the game still runs posts WM_CLOSE; a game that then keeps
// running this many more frames is taken to be stuck.
constexpr uint32_t kFramesAfterCloseLimit = 100000;

struct Driver {
    std::vector<replay::Command> commands;
    size_t next = 0;           // next command to run
    uint32_t frames_owed = 0;  // frames still to run for the current `frames` command
    uint32_t step = 16;        // clock advance before each frame
    bool close_posted = false;
    uint32_t frames_after_close = 0;
    bool ok = true;  // every output was written
};

const char* kOperations[] = {
    "CreateWindowExA", "DirectDrawCreate",   "SetCooperativeLevel",   "SetDisplayMode",
    "CreateSurface",   "GetAttachedSurface", "CreatePalette",         "LoadImageA",
    "Restore",         "DirectSoundCreate",  "DSSetCooperativeLevel", "CreateSoundBuffer",
    "DSLock",          "DSUnlock",           "mciSendStringA",        "mciSendCommandA"};

bool known_operation(const std::string& op) {
    for (const char* known : kOperations)
        if (op == known) return true;
    return false;
}

std::string absolute(const std::string& start_dir, const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return start_dir + "/" + path;
}

// Runs a command that needs no frame; returns false for one that does (frames).
void run_output(Driver& d, const replay::Command& c) {
    switch (c.op) {
        case replay::Op::State:
            d.ok = replay::write_state(c.file, headless::frame_count()) && d.ok;
            break;
        case replay::Op::Shot:
            d.ok = replay::write_shot(c.file, headless::last_frame()) && d.ok;
            break;
        case replay::Op::Audio:
            d.ok = replay::write_audio(c.file, headless::captured_audio()) && d.ok;
            break;
        default:
            break;
    }
}

void run_command(Driver& d, const replay::Command& c) {
    switch (c.op) {
        case replay::Op::Press:
            for (int vk : c.keys) headless::set_key(vk, true);
            break;
        case replay::Op::Release:
            for (int vk : c.keys) headless::set_key(vk, false);
            break;
        case replay::Op::ReleaseAll:
            headless::release_all_keys();
            break;
        case replay::Op::Frames:
            d.frames_owed = c.value;
            break;
        case replay::Op::Step:
            d.step = c.value;
            break;
        case replay::Op::Wait:
            headless::advance_clock(c.value);
            break;
        case replay::Op::Clock:
            headless::set_clock(c.value);
            break;
        case replay::Op::Lose:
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

int usage() {
    std::fprintf(stderr, "usage: tublo-replay [--dir DIR] [--trace FILE] [--fail OP[:N]]... SCRIPT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, trace_path, script_path;
    std::vector<std::pair<std::string, int>> failures;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--dir" || arg == "--trace" || arg == "--fail") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--dir") {
                dir = value;
            } else if (arg == "--trace") {
                trace_path = value;
            } else {
                std::string op = value;
                int nth = 1;
                if (size_t colon = value.find(':'); colon != std::string::npos) {
                    op = value.substr(0, colon);
                    char* end = nullptr;
                    long n = std::strtol(value.c_str() + colon + 1, &end, 10);
                    if (*end != '\0' || n < 1 || n > INT_MAX) {
                        std::fprintf(stderr, "tublo-replay: bad --fail count in '%s'\n", value.c_str());
                        return 2;
                    }
                    nth = static_cast<int>(n);
                }
                if (!known_operation(op)) {
                    std::fprintf(stderr, "tublo-replay: unknown operation '%s' for --fail\n", op.c_str());
                    return 2;
                }
                failures.emplace_back(op, nth);
            }
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return usage();
        } else if (script_path.empty()) {
            script_path = arg;
        } else {
            return usage();
        }
    }
    if (script_path.empty()) return usage();

    std::string text;
    if (script_path == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        text = all.str();
    } else {
        std::ifstream in(script_path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tublo-replay: cannot read script %s\n", script_path.c_str());
            return 2;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }

    Driver driver;
    std::string error;
    if (!replay::parse_script(text, driver.commands, error)) {
        std::fprintf(stderr, "tublo-replay: %s: %s\n", script_path.c_str(), error.c_str());
        return 2;
    }

    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
        std::perror("tublo-replay: getcwd");
        return 2;
    }
    for (replay::Command& c : driver.commands)
        if (!c.file.empty()) c.file = absolute(cwd, c.file);

    std::FILE* trace = nullptr;
    if (!trace_path.empty()) {
        trace = std::fopen(absolute(cwd, trace_path).c_str(), "w");
        if (!trace) {
            std::fprintf(stderr, "tublo-replay: cannot write trace %s\n", trace_path.c_str());
            return 2;
        }
    }
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "tublo-replay: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
        return 2;
    }

    headless::reset();
    headless::set_trace(trace);
    for (const auto& [op, nth] : failures) headless::arm_failure(op.c_str(), nth);
    headless::set_idle_hook(on_idle, &driver);

    char command_line[] = "";
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, command_line, SW_SHOWDEFAULT);

    // The game has ended: what is left of the script only reads the final state.
    headless::set_idle_hook(nullptr, nullptr);
    for (; driver.next < driver.commands.size(); ++driver.next)
        run_output(driver, driver.commands[driver.next]);

    headless::trace_line(("exit " + std::to_string(code)).c_str());
    headless::set_trace(nullptr);
    if (trace) std::fclose(trace);
    if (!driver.ok) return 2;
    return code;
}
