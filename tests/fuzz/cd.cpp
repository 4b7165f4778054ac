// libFuzzer target: the input is a CD track file (track01.wav and again as track02.wav of
// the virtual disc), counted and measured by ReadCD, played from each track by PlayCD and
// mixed for a moment, then stopped by StopCD. The drive decodes on the mixer's pull, as in
// the browser build (drive.cpp built again without threads): a play decodes the one piece
// the mix takes, the main thread never waits for a decoder, and the same input always
// takes the same way. The first piece of track 1 runs on into track 2 when track 1 is short.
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
        headless::advance_clock(100);  // past the end of the first piece
        PlayCD(2);
        headless::advance_clock(5);
    }
    PlayCD(3);  // past the last track
    StopCD();
    headless::advance_clock(5);
    return 0;
}
