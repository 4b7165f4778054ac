// A synthesiser that renders nothing yet (the browser's, while it is still being fetched)
// holds the piece: the open and the play succeed as they would with it up, the device says
// it plays, and the position stays at the start until the synthesiser renders; from then
// the piece runs on. Needs the stand-in (late_fluidsynth.cpp) first on the loader's path
// and TUBLO_SOUNDFONT naming a .sf2 file, as its ctest entry sets them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio_capture.h"
#include "fresh_start.h"
#include "temp_folder.h"

namespace {

std::string status(const char* item) {
    char reply[64] = "";
    EXPECT_EQ(mciSendStringA((std::string("status jazz ") + item).c_str(), reply, sizeof reply, nullptr), 0u);
    return reply;
}

TEST(LateSynthesiser, ThePieceWaitsAtItsStartUntilTheSynthesiserRenders) {
    if (!std::getenv("TUBLO_LATE_FLUIDSYNTH"))
        GTEST_SKIP() << "needs the stand-in library first on the loader's path (its ctest entry sets it)";
    tublo_test::fresh_start();
    tublo_test::WorkingFolder folder;
    // One note, then the end, 960 ticks at 480 a beat and 120 beats a minute: one second.
    tublo_test::write_file(
        "piece.mid", std::vector<uint8_t>{'M',  'T',  'h',  'd',  0,    0,   0, 6,    0,    0,    0,    1,
                                          0x01, 0xE0, 'M',  'T',  'r',  'k', 0, 0,    0,    13,   0x00, 0x90,
                                          60,   100,  0x87, 0x40, 0x80, 60,  0, 0x00, 0xFF, 0x2F, 0x00});
    ASSERT_EQ(mciSendStringA("open piece.mid type sequencer alias jazz", nullptr, 0, nullptr), 0u);
    ASSERT_EQ(mciSendStringA("play jazz from 0", nullptr, 0, nullptr), 0u);
    tublo_test::listen(300);
    EXPECT_EQ(status("mode"), "playing");
    EXPECT_EQ(status("position"), "0");

    void* library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto up = reinterpret_cast<void (*)()>(dlsym(library, "late_fluidsynth_up"));
    ASSERT_NE(up, nullptr) << "the real FluidSynth was loaded, not the stand-in";
    up();
    tublo_test::listen(200);
    EXPECT_EQ(status("position"), "200");
    dlclose(library);
    mciSendStringA("close jazz", nullptr, 0, nullptr);
}

}  // namespace
