// The replay runner's core: one run of the game on the headless host, driven by a parsed
// script. main.cpp reads the command line and the script; tests call run() in-process.
// The host is process-wide, so one run at a time; run() changes the working directory.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "script.h"

namespace replay {

struct RunOptions {
    std::vector<Command> commands;  // parsed script; file names relative to the start folder
    std::string dir;                // the game's working directory; "" keeps the current one
    std::string trace_path;         // "" writes no trace
    std::vector<std::pair<std::string, int>> failures;  // operation, nth call
    int level = -1;  // 0 to 9: the game starts at that level of levels.dat, as tublo --level does
};

// Whether any command writes audio. Mixed audio is kept only for a script that does, so a
// long run without one holds no sound at all.
bool wants_audio(const std::vector<Command>& commands);

// Runs the game to its end; the game's exit code, or 2 when an output could not be written,
// the folder or trace could not be opened or the game cannot start at `level` (said on
// stderr).
int run(RunOptions options);

}  // namespace replay
