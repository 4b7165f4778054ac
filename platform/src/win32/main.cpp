// The program entry of tublo: reads its own options (command_line.h), answers --version,
// --help and --print-settings, refuses a bad option with exit code 2, sets where the game's
// files are found (game_folders.h) and the level file it is to play (level_start.h), reads
// the desktop settings file (port_settings.h) and hands the host its window options and
// controls and the mixer its volumes, starts a demo's recording or playback (demo.h), then
// does what the C runtime does on Windows before WinMain: the remaining words are the
// command line, WinMain's result the exit code.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "audio/mixer.h"
#include "demo.h"
#include "files/resolve.h"
#include "host.h"
#include "win32/command_line.h"
#include "win32/game_folders.h"
#include "win32/level_start.h"
#include "win32/port_settings.h"

namespace {

#ifdef __EMSCRIPTEN__
const char kHost[] = "web";
#else
const char kHost[] = "sdl";
#endif

// --playdemo: the demo read and checked before the game starts. False (said) when it
// cannot be read.
bool start_playback(const std::string& path, std::vector<tublo::demo::Command>& commands) {
    std::string text, error;
    if (!tublo::demo::read_demo(path, text, error)) {
        std::fprintf(stderr, "tublo: %s\n", error.c_str());
        return false;
    }
    if (!tublo::demo::parse_script(text, commands, error)) {
        std::fprintf(stderr, "tublo: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    for (const std::string& difference : tublo::demo::check_recorded_with(commands))
        std::fprintf(stderr, "tublo: %s: the demo was %s\n", path.c_str(), difference.c_str());
    tublo::demo::start_playback(commands, tublo::demo::program_world());
    return true;
}

void say_how_it_played(const std::string& path) {
    tublo::demo::PlaybackEnd end = tublo::demo::finish_playback();
    for (const std::string& note : end.notes)
        std::fprintf(stderr, "tublo: %s: %s\n", path.c_str(), note.c_str());
    if (end.stopped)
        std::fprintf(stderr, "tublo: %s: stopped after frame %llu of %llu\n", path.c_str(),
                     static_cast<unsigned long long>(end.frames),
                     static_cast<unsigned long long>(end.demo_frames));
    else if (end.digests.out_of_step())
        std::fprintf(stderr, "tublo: %s: %s\n", path.c_str(), end.digests.report().c_str());
    else if (end.digests.checked())
        std::fprintf(stderr, "tublo: %s: played as recorded (%llu frames, %d digests equal)\n", path.c_str(),
                     static_cast<unsigned long long>(end.frames), end.digests.checked());
}

}  // namespace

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

    std::vector<tublo::demo::Command> demo;  // lives until the playback has finished
    if (!options.playdemo.empty() && !start_playback(options.playdemo, demo)) return 2;
    if (!options.record.empty()) {
        tublo::demo::RecordOptions record;
        record.path = options.record;
        record.world = tublo::demo::program_world();
        if (options.every >= 0) record.digest_every = static_cast<uint32_t>(options.every);
        record.step_num = 50;  // the real hosts' frame clock: 60 frames a second
        record.step_den = 3;
        record.host = kHost;
        std::string error;
        if (!tublo::demo::start_recording(record, error)) {
            std::fprintf(stderr, "tublo: %s\n", error.c_str());
            return 2;
        }
    }

    host::WindowOptions window;
    window.windowed = settings.windowed;
    window.scale = settings.window_scale;
    window.autopause = settings.autopause;
    window.scale_mode = settings.scale_mode;
    host::set_window_options(window);
    host::set_controls(settings.controls);
    tublo::mixer::set_volumes(tublo::win32::volume_gain(settings.music_volume),
                              tublo::win32::volume_gain(settings.effects_volume));
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, options.game_command.data(), SW_SHOWDEFAULT);

    if (!options.record.empty()) {
        std::string error;
        if (!tublo::demo::finish_recording(error)) {
            std::fprintf(stderr, "tublo: %s\n", error.c_str());
            return 2;
        }
    }
    if (!options.playdemo.empty()) say_how_it_played(options.playdemo);
    return code;
}
