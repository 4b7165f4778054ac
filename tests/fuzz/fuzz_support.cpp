// The fuzz targets' scratch folder and window (see fuzz_support.h): the working folder is made on
// first use and kept to the end of the run; each window comes on a fresh headless host.
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>

#include "DS_FUNCT.h"
#include "display_fixture.h"
#include "headless.h"
#include "temp_folder.h"
#include "tublo.h"

namespace fuzz {

// The scratch folder is the working directory from the first use on and goes at exit.
const std::string& scratch() {
    static const tublo_test::WorkingFolder folder;
    static const std::string path = folder.path().string();
    return path;
}

void write_file(const std::string& name, const uint8_t* data, size_t size) {
    tublo_test::write_file(std::filesystem::path(scratch()) / name, reinterpret_cast<const char*>(data),
                           size);
}

HWND fresh_window() {
    scratch();
    return main_window_handle = tublo_test::fresh_window();
}

SoundSession::SoundSession() : hwnd_(fresh_window()) {
    if (!DS_Init()) std::abort();
}

SoundSession::~SoundSession() {
    DS_Fini();
    DestroyWindow(hwnd_);
    main_window_handle = nullptr;
}

void SoundSession::play_and_mix(std::initializer_list<int> slots) {
    const struct {
        int freq, volume, pan;
    } settings[] = {{22050, 100, 0}, {100, 50, -10000}, {200000, 0, 10000}, {44100, 80, 300}};
    for (const auto& s : settings) {
        for (int slot : slots) {
            DS_SetFreq(slot, s.freq);
            DS_SetVolume(slot, s.volume);
            DS_SetPan(slot, s.pan);
            DS_Play(slot);
            DS_Status(slot);
        }
        headless::advance_clock(20);
    }
    for (int slot : slots) DS_Stop(slot);
    headless::advance_clock(5);
}

}  // namespace fuzz
