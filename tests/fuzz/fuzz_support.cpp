// The fuzz targets' scratch folder and window (see fuzz_support.h): the working folder is made on
// first use and kept to the end of the run; each window comes on a fresh headless host.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

// The C library's own fopen, past the layer's lookup along the game's search path (every
// program linking the layer has its fopen sent there, --wrap in platform/CMakeLists.txt).
extern "C" std::FILE* __real_fopen(const char* name, const char* mode);

// The file is written over where it stands and then cut to its new length, never emptied
// first: ext4 writes a file out to the disk when it is closed after being truncated to
// nothing (its guard for programs that rewrite files in place), which cost more than many
// targets' whole run per input. The name is relative to the scratch folder, the working
// directory.
void write_file(const std::string& name, const uint8_t* data, size_t size) {
    scratch();
    std::FILE* f = __real_fopen(name.c_str(), "r+b");
    if (!f) {
        const std::filesystem::path folder = std::filesystem::path(name).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder);
        f = __real_fopen(name.c_str(), "wb");
    }
    if (!f || std::fwrite(data, 1, size, f) != size || std::fflush(f) != 0 ||
        ftruncate(fileno(f), static_cast<off_t>(size)) != 0 || std::fclose(f) != 0)
        std::abort();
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
    headless::set_audio_capture(false);  // nothing listens: the mix is thrown away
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
