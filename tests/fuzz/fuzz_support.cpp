// The fuzz targets' scratch folder and window (see fuzz_support.h): the working folder is made on
// first use and kept to the end of the run; each window comes on a fresh headless host.
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <dsound.h>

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

// The file is written over where it stands and then cut to its new length, never emptied
// first: ext4 writes a file out to the disk when it is closed after being truncated to
// nothing (its guard for programs that rewrite files in place), which cost more than many
// targets' whole run per input. The stream is the C++ library's, whose fopen is not the
// layer's, so the write does not look the name up along the game's search path.
void write_file(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path path = std::filesystem::path(scratch()) / name;
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!out.is_open()) {
        std::filesystem::create_directories(path.parent_path());
        out.open(path, std::ios::out | std::ios::binary);
    }
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    std::error_code ec;
    std::filesystem::resize_file(path, size, ec);
    if (!out || ec) std::abort();
}

void cut_declared_size(uint8_t* header, size_t available) {
    const uint32_t declared = static_cast<uint32_t>(header[40]) | static_cast<uint32_t>(header[41]) << 8 |
                              static_cast<uint32_t>(header[42]) << 16 |
                              static_cast<uint32_t>(header[43]) << 24;
    const size_t most = available + 65536;
    if (declared > DSBSIZE_MAX || declared <= most) return;
    for (int i = 0; i < 4; ++i) header[40 + i] = static_cast<uint8_t>(most >> (8 * i));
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
        headless::advance_clock(7);  // more than one of the mixer's 256-frame pieces
    }
    for (int slot : slots) DS_Stop(slot);
    headless::advance_clock(2);
}

}  // namespace fuzz
