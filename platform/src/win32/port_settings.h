// The desktop port's own settings file, tublo-desktop.ini: what the original game never had
// (window or full screen at start, the window's scale, the scale mode, key and gamepad
// bindings, the music and effects volumes, the automatic pause). The program entry reads it
// once before WinMain, beside the game's tublo.ini, which keeps its eight settings; nothing
// ever writes it. The text is tublo.ini's: "key = value" lines, ';' comments, keys in any case.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host.h"
#include "win32/command_line.h"

namespace tublo::win32 {

constexpr char kPortSettingsFile[] = "tublo-desktop.ini";

struct PortSettings {
    bool windowed = false;  // start in a window rather than full screen
    int window_scale = 0;   // the window is this many times 640x480; 0: the largest that fits
    host::ScaleMode scale_mode = host::ScaleMode::kFit;
    int music_volume = 100;    // 0 (silent) to 100: MIDI, CD and WAV music
    int effects_volume = 100;  // 0 to 100: the sound effects
    bool autopause = true;     // pause while the window has not got the focus
    host::Controls controls = host::default_controls();
};

// Reads the settings text of `file` (its name, for the complaints). Every line that is not
// "key = value", every unknown key and every value out of its range adds one complaint
// (file:line: what is wrong and what is used instead), and that setting keeps its default; a
// later line of the same key wins over an earlier one. Reads only inside `text`.
PortSettings parse_port_settings(std::string_view text, const std::string& file,
                                 std::vector<std::string>* complaints);

// The file at `path`, each complaint on stderr; the defaults when path is empty or the file
// cannot be read (then saying so, unless it is simply not there). Reads at most 64 KiB.
PortSettings load_port_settings(const std::string& path);

// The command line wins over the file: --window and --fullscreen over start, --scale over
// windowscale, --no-autopause over autopause.
void apply_command_line(const StartOptions& options, PortSettings* settings);

// The mixer's gain for a volume from 0 to 100: the square of its share of 100, so that 50
// is a quarter of the amplitude (-12 dB), about half as loud to the ear, and 0 is silence.
float volume_gain(int volume);

// The whole file with every setting at its default and a comment above each, as
// `tublo --print-settings` prints it: ready to copy and edit. Reading it gives the defaults.
std::string default_port_settings_text();

// The names the file gives keys and pad inputs (and the bindings' own spelling, for the
// printed file and the complaints). Names are matched without regard to case.
// 0 and PadInput::kNone for a name that is none.
uint16_t key_from_name(std::string_view name);
const char* key_name(uint16_t usage);  // nullptr for a key without a name
host::PadInput pad_input_from_name(std::string_view name);
const char* pad_input_name(host::PadInput input);

}  // namespace tublo::win32
