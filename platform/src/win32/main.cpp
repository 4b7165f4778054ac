// The program entry of tublo: reads its own options (command_line.h), answers --version,
// --help and --print-settings, refuses a bad option with exit code 2, sets where the game's
// files are found (game_folders.h) and the level file it is to play (level_start.h), reads
// the desktop settings file (port_settings.h) and hands the host its window options and
// controls and the mixer its volumes, then does what the C runtime does on Windows before
// WinMain: the remaining words are the command line, WinMain's result the exit code.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "audio/mixer.h"
#include "files/resolve.h"
#include "host.h"
#include "win32/command_line.h"
#include "win32/game_folders.h"
#include "win32/level_start.h"
#include "win32/port_settings.h"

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
        case StartOptions::Action::PrintSettings:
            std::fputs(tublo::win32::default_port_settings_text().c_str(), stdout);
            return 0;
        case StartOptions::Action::Error:
            std::fprintf(stderr, "tublo: %s\n%s", options.error.c_str(), tublo::win32::kUsage);
            return 2;
        case StartOptions::Action::Run:
            break;
    }
    // The game opens its files by bare name; the layer looks them up along this path.
    const tublo::win32::GameFolders folders = tublo::win32::this_machine(options.data_dir);
    tublo::files::set_search_roots(tublo::win32::search_roots_for(folders));
    if (!options.levels.empty() || options.level >= 0) {
        std::string why;
        if (!tublo::levels::serve_levels(options.levels, options.level, &why)) {
            const std::string option =
                options.level >= 0 ? "--level " + std::to_string(options.level) : "--levels";
            std::fprintf(stderr, "tublo: %s: %s\n%s", option.c_str(), why.c_str(), tublo::win32::kUsage);
            return 2;
        }
    }
    // The desktop port's own settings, the player's file first; the command line wins.
    const std::optional<std::string> settings_file =
        tublo::files::resolve_existing_in(tublo::win32::port_settings_roots_for(folders),
                                          tublo::win32::kPortSettingsFile, tublo::files::Entry::kFile);
    tublo::win32::PortSettings settings = tublo::win32::load_port_settings(settings_file.value_or(""));
    tublo::win32::apply_command_line(options, &settings);
    host::WindowOptions window;
    window.windowed = settings.windowed;
    window.scale = settings.window_scale;
    window.autopause = settings.autopause;
    window.scale_mode = settings.scale_mode;
    host::set_window_options(window);
    host::set_controls(settings.controls);
    tublo::mixer::set_volumes(tublo::win32::volume_gain(settings.music_volume),
                              tublo::win32::volume_gain(settings.effects_volume));
    return WinMain(GetModuleHandleA(nullptr), nullptr, options.game_command.data(), SW_SHOWDEFAULT);
}
