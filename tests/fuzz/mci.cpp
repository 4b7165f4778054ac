// libFuzzer target: the input is a list of MCI command strings, one a line (at most 32),
// sent through mciSendStringA with a reply buffer, as the game and a script would; every
// device left open is closed at the end. The working folder has the game's MIDI file and
// a one-track virtual CD for the commands to find.
#include <filesystem>
#include <string>

#include <mmsystem.h>

#include "fuzz_support.h"
#include "headless.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::scratch();
    std::error_code ec;
    fs::copy_file(TUBLO_SOURCE_DIR "/data/TUBLO.MID", dir / "TUBLO.MID", fs::copy_options::overwrite_existing,
                  ec);
    fs::create_directories(dir / "cdaudio", ec);
    fs::copy_file(TUBLO_SOURCE_DIR "/tests/fuzz/corpus/cd/short-16bit-stereo.wav",
                  dir / "cdaudio/track01.wav", fs::copy_options::overwrite_existing, ec);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SoundSession session;
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int n = 0; n < 32 && start <= text.size(); ++n) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string command = text.substr(start, end - start);
        char reply[128];
        mciSendStringA(command.c_str(), reply, sizeof reply, nullptr);
        mciSendStringA(command.c_str(), nullptr, 0, nullptr);
        headless::advance_clock(5);
        start = end + 1;
    }
    mciSendStringA("close all", nullptr, 0, nullptr);
    return 0;
}
