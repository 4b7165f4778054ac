// tublo-replay: runs the game on the headless host, driven by a script of key presses,
// frames and clock changes, and writes what it was asked to see: world state, frames,
// audio and a trace of every event a user could see or hear.
// Usage: tublo-replay [--dir DIR] [--level N] [--trace FILE] [--fail OP[:N]]... SCRIPT
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "layer.h"
#include "runner.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: tublo-replay [--dir DIR] [--level N] [--trace FILE] [--fail OP[:N]]... SCRIPT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, trace_path, script_path;
    std::vector<std::pair<std::string, int>> failures;
    int level = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--dir" || arg == "--trace" || arg == "--fail" || arg == "--level") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--dir") {
                dir = value;
            } else if (arg == "--level") {
                if (value.size() != 1 || value[0] < '0' || value[0] > '9') {
                    std::fprintf(stderr, "tublo-replay: --level: '%s' is not a level number from 0 to 9\n",
                                 value.c_str());
                    return 2;
                }
                level = value[0] - '0';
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
                if (!tublo::is_fault_name(op.c_str())) {  // the layer's one list of them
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

    replay::RunOptions options;
    std::string error;
    if (!replay::parse_script(text, options.commands, error)) {
        std::fprintf(stderr, "tublo-replay: %s: %s\n", script_path.c_str(), error.c_str());
        return 2;
    }
    options.dir = dir;
    options.trace_path = trace_path;
    options.failures = failures;
    options.level = level;
    return replay::run(std::move(options));
}
