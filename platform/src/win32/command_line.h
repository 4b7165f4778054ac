// The options a player gives `tublo` on the command line, read by the program entry
// before WinMain: where the data is, another level file and the level to start at, window
// or full screen, the window's scale, whether losing the focus pauses, recording a demo or
// playing one, and the three that answer and stop (--version, --help, --print-settings).
// Words that are not options are left for WinMain's command line, which the game ignores.
// The desktop settings file says some of the same things; these win over it.
#pragma once
#include <string>

namespace tublo::win32 {

struct StartOptions {
    enum class Mode { Default, Window, Fullscreen };
    enum class Action { Run, Version, Help, PrintSettings, Error };
    Action action = Action::Run;
    std::string error;     // one line, for Action::Error
    std::string data_dir;  // --data DIR; empty when not given
    std::string levels;    // --levels FILE; empty when not given
    int level = -1;        // --level N, 0 to 9; -1 when not given
    Mode mode = Mode::Default;
    int scale = 0;             // --scale N, 1 to kMaxScale; 0 when not given
    bool autopause = true;     // false with --no-autopause
    std::string record;        // --record FILE: the demo to write; empty when not given
    std::string playdemo;      // --playdemo FILE: the demo to play; empty when not given
    int every = -1;            // --every N: frames between a recording's digests; -1: the default
    std::string game_command;  // the rest, for WinMain (quoted where it holds blanks)
};

constexpr int kMaxScale = 16;
constexpr int kMaxEvery = 1000000;
extern const char kUsage[];

// Reads argv[1..argc-1]. An unknown option, a missing or bad value, or two options that
// contradict each other give Action::Error with the reason; --version, --help and
// --print-settings stop the reading. A folder given with --data must exist, and a file
// given with --levels.
StartOptions parse_command_line(int argc, const char* const* argv);

}  // namespace tublo::win32
