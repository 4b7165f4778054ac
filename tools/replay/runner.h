// The replay runner's core: one run of the game on the headless host, driven by a parsed
// script. main.cpp reads the command line and the script; tests call run() in-process.
// The host is process-wide, so one run at a time; run() changes the working directory.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "demo.h"
#include "demo_script.h"

namespace replay {

// The script format is the layer's, shared with demos (platform/demo_script.h).
using tublo::demo::Command;
using tublo::demo::key_code;
using tublo::demo::Op;
using tublo::demo::parse_script;

struct RunOptions {
    std::vector<Command> commands;  // parsed script; file names relative to the start folder
    std::string dir;                // the game's working directory; "" keeps the current one
    std::string trace_path;         // "" writes no trace
    std::vector<std::pair<std::string, int>> failures;  // operation, nth call
    int level = -1;  // 0 to 9: the game starts at that level of levels.dat, as tublo --level does
    std::string name = "script";  // the script as messages name it
    std::string record_path;      // "" records nothing; else the run is recorded as a demo
    uint32_t digest_every = tublo::demo::kDefaultDigestEvery;  // the recording's digest lines
};

// Whether any command writes audio. Mixed audio is kept only for a script that does, so a
// long run without one holds no sound at all.
bool wants_audio(const std::vector<Command>& commands);

// Runs the game to its end. The game's exit code; 1 when the script carries digests of the
// world (a demo) and the world differs from one (said on stderr, with the frame); 2 when an
// output could not be written, the folder or trace could not be opened or the game cannot
// start at `level` (said on stderr).
int run(RunOptions options);

}  // namespace replay
