// The fuzz targets' scratch folder and window (see fuzz_support.h).
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "DS_FUNCT.h"
#include "display_fixture.h"
#include "headless.h"
#include "tublo.h"

namespace fuzz {

namespace {

std::string g_dir;

void remove_scratch() {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

}  // namespace

const std::string& scratch() {
    if (g_dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tublo-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
            std::perror("fuzz: scratch folder");
            std::abort();
        }
        g_dir = pattern;
        std::atexit(remove_scratch);
    }
    return g_dir;
}

void write_file(const std::string& name, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen((scratch() + "/" + name).c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(("fuzz: " + name).c_str());
        std::abort();
    }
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
