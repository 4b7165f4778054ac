// The program entry of every executable that runs the game: it reads tublo's own options
// (command_line.h), answers --version and --help, refuses a bad option with exit code 2,
// hands the window options to the host, then does what the C runtime does on Windows
// before WinMain, passing the remaining words as the command line and returning WinMain's
// result as the exit code.
#include <windows.h>

#include <unistd.h>

#include <cstdio>

#include "host.h"
#include "win32/command_line.h"

int main(int argc, char** argv) {
    using tublo::win32::StartOptions;
    StartOptions options = tublo::win32::parse_command_line(argc, argv);
    switch (options.action) {
        case StartOptions::Action::Version:
            std::printf("%s\n", tublo::win32::kVersionLine);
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
    // The game reads its files by bare name from the folder it runs in.
    if (!options.data_dir.empty() && chdir(options.data_dir.c_str()) != 0) {
        std::fprintf(stderr, "tublo: --data: cannot enter '%s'\n%s", options.data_dir.c_str(), tublo::win32::kUsage);
        return 2;
    }
    host::WindowOptions window = {options.mode == StartOptions::Mode::Window, options.scale};
    host::set_window_options(window);
    return WinMain(GetModuleHandleA(nullptr), nullptr, options.game_command.data(), SW_SHOWDEFAULT);
}
