// libFuzzer target: the input is a CD track file (track01.wav and again as track02.wav of
// the virtual disc), counted and measured by ReadCD, played from track 1 by PlayCD and
// mixed past the end of the drive's first piece (the second is decoded and taken up), then
// played from track 2, past the last track, and stopped by StopCD. The drive decodes on the
// mixer's pull, as in the browser build (drive.cpp built again without threads): a play
// decodes only the pieces the mix takes, the main thread never waits for a decoder, and the
// same input always takes the same way. The first piece runs on into track 2 when track 1
// is short. The decoder thread's own waiting is the CD stream tests' (tests/platform/mci).
#include <filesystem>

#include "CDMUSIC.h"
#include "fuzz_support.h"
#include "headless.h"

namespace {

// track02.wav is a second name of track01.wav where the file system has hard links: one
// write per input serves both tracks. True when it is (else it is written too).
bool tracks_share_a_file() {
    static const bool linked = [] {
        namespace fs = std::filesystem;
        fs::create_directories(fuzz::scratch() + "/cdaudio");
        const uint8_t nothing = 0;
        fuzz::write_file("cdaudio/track01.wav", &nothing, 0);
        std::error_code ec;
        fs::remove("cdaudio/track02.wav", ec);
        fs::create_hard_link("cdaudio/track01.wav", "cdaudio/track02.wav", ec);
        return !ec;
    }();
    return linked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool one_write = tracks_share_a_file();
    fuzz::write_file("cdaudio/track01.wav", data, size);
    if (!one_write) fuzz::write_file("cdaudio/track02.wav", data, size);
    fuzz::SoundSession session;
    if (ReadCD() > 0) {
        PlayCD(1);
        headless::advance_clock(94);  // past the end of the first piece (4096 frames)
        PlayCD(2);
    }
    PlayCD(3);  // past the last track
    StopCD();
    headless::advance_clock(1);
    return 0;
}
