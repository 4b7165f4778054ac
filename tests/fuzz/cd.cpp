// libFuzzer target: the input is a CD track file (track01.wav and again as track02.wav of
// the virtual disc), counted and measured by ReadCD, played from each track by PlayCD and
// mixed for a while, then stopped by StopCD.
#include <filesystem>

#include "CDMUSIC.h"
#include "fuzz_support.h"
#include "headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::create_directories(fuzz::scratch() + "/cdaudio");
    fuzz::write_file("cdaudio/track01.wav", data, size);
    fuzz::write_file("cdaudio/track02.wav", data, size);
    fuzz::SoundSession session;
    if (ReadCD() > 0) {
        PlayCD(1);
        headless::advance_clock(60);
        PlayCD(2);
        headless::advance_clock(60);
    }
    PlayCD(3);  // past the last track
    StopCD();
    headless::advance_clock(10);
    return 0;
}
