// libFuzzer target: the input is the desktop port's tublo-desktop.ini, read by the program
// entry. Whatever it holds, every setting comes out in its range and every binding is a key
// or pad input the file can name, with one complaint at most per line.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "win32/port_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> complaints;
    const tublo::win32::PortSettings s = tublo::win32::parse_port_settings(text, "fuzz.ini", &complaints);
    if (s.window_scale < 0 || s.window_scale > 16) std::abort();
    if (s.music_volume < 0 || s.music_volume > 100 || s.effects_volume < 0 || s.effects_volume > 100)
        std::abort();
    if (static_cast<int>(s.scale_mode) < 0 || static_cast<int>(s.scale_mode) > 2) std::abort();
    for (int a = 0; a < host::kActions; ++a)
        for (int k = 0; k < host::kMaxBindings; ++k) {
            const uint16_t key = s.controls.keys[a][k];
            if (key && !tublo::win32::key_name(key)) std::abort();
            const host::PadChord& chord = s.controls.pads[a][k];
            if (chord.first >= host::PadInput::kCount || chord.second >= host::PadInput::kCount) std::abort();
            if (chord.first == host::PadInput::kNone && chord.second != host::PadInput::kNone) std::abort();
        }
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (complaints.size() > lines) std::abort();
    return 0;
}
