// tublo-replay: runs the game on the headless host, driven by a script of key presses,
// frames and clock changes, and writes what it was asked to see: world state, frames,
// audio and a trace of every event a user could see or hear. A demo is such a script: its
// digests of the world are checked as they come (exit 1 at the first that differs), and any
// run can be recorded as a demo.
// Usage: tublo-replay [--dir DIR] [--level N] [--trace FILE] [--fail OP[:N]]...
//                     [--record FILE [--every N]] SCRIPT
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "demo.h"
#include "layer.h"
#include "runner.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: tublo-replay [--dir DIR] [--level N] [--trace FILE] [--fail OP[:N]]... "
                 "[--record FILE [--every N]] SCRIPT\n");
    return 2;
}

// A whole number of frames from 0 to 1000000, in decimal digits only.
bool parse_every(const std::string& text, uint32_t& every) {
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long n = std::strtol(text.c_str(), nullptr, 10);
    if (n > 1000000) return false;
    every = static_cast<uint32_t>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, trace_path, script_path, record_path;
    uint32_t every = tublo::demo::kDefaultDigestEvery;
    bool every_given = false;
    std::vector<std::pair<std::string, int>> failures;
    int level = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--dir" || arg == "--trace" || arg == "--fail" || arg == "--level" || arg == "--record" ||
             arg == "--every") &&
            i + 1 < argc) {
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
            } else if (arg == "--record") {
                record_path = value;
            } else if (arg == "--every") {
                if (!parse_every(value, every)) {
                    std::fprintf(stderr,
                                 "tublo-replay: --every needs a whole number of frames (0 to 1000000)\n");
                    return 2;
                }
                every_given = true;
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
    if (every_given && record_path.empty()) {
        std::fprintf(
            stderr,
            "tublo-replay: --every says how often a recording digests the world: it needs --record\n");
        return 2;
    }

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
    options.name = script_path == "-" ? "standard input" : script_path;
    options.record_path = record_path;
    options.digest_every = every;
    return replay::run(std::move(options));
}
