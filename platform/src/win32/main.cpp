// The program entry of tublo: reads its own options (command_line.h), answers --version and
// --help, refuses a bad option with exit code 2, sets where the game's files are found
// (game_folders.h), the level file it is to play (level_start.h) and the window options,
// then does what the C runtime does on Windows before WinMain: the remaining words are the
// command line, WinMain's result the exit code.
#include <windows.h>

#include <cstdio>
#include <string>

#include "files/resolve.h"
#include "host.h"
#include "win32/command_line.h"
#include "win32/game_folders.h"
#include "win32/level_start.h"

int main(int argc, char** argv) {
    using tublo::win32::StartOptions;
    StartOptions options = tublo::win32::parse_command_line(argc, argv);
    switch (options.action) {
        case StartOptions::Action::Version:
            std::printf("Tublo %s\n", TUBLO_VERSION);  // the project's version, from CMake
            return 0;
        case StartOptions::Action::Help:
            std::fputs(tublo::win32::kUsage, stdout);
            return 0;
        case StartOptions::Action::Error:
            std::fprintf(stderr, "tublo: %s\n%s", options.error.c_str(), tublo::win32::kUsage);
            return 2;
        case StartOptions::Action::Run:
            break;
    }
    // The game opens its files by bare name; the layer looks them up along this path.
    tublo::files::set_search_roots(
        tublo::win32::search_roots_for(tublo::win32::this_machine(options.data_dir)));
    if (!options.levels.empty() || options.level >= 0) {
        std::string why;
        if (!tublo::levels::serve_levels(options.levels, options.level, &why)) {
            const std::string option =
                options.level >= 0 ? "--level " + std::to_string(options.level) : "--levels";
            std::fprintf(stderr, "tublo: %s: %s\n%s", option.c_str(), why.c_str(), tublo::win32::kUsage);
            return 2;
        }
    }
    host::WindowOptions window;
    window.windowed = options.mode == StartOptions::Mode::Window;
    window.scale = options.scale;
    window.autopause = options.autopause;
    host::set_window_options(window);
    return WinMain(GetModuleHandleA(nullptr), nullptr, options.game_command.data(), SW_SHOWDEFAULT);
}
