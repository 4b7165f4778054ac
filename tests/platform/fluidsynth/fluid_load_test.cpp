// FluidSynth is no part of program start-up: the library comes in when the sequencer
// opens, and when it cannot be loaded the open fails with MCIERR_SEQ_NOMIDIPRESENT (the
// answer for a machine without a SoundFont) and the game plays on without music.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <cstdlib>
#include <string>

#include "fresh_start.h"
#include "headless.h"
#include "mci/sequencer.h"
#include "trace_capture.h"

namespace {

bool fluidsynth_loaded() {
    void* handle = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Runs alone in its process (ctest gives it one), so nothing opened a sequencer before.
TEST(Loading, NotLoadedUntilTheSequencerOpens) {
    tublo_test::fresh_start();
    ASSERT_FALSE(fluidsynth_loaded());
    tublo::mci::Sequence* sequence = nullptr;
    const MCIERROR error = tublo::mci::Sequence::open(nullptr, &sequence);
    EXPECT_TRUE(error == 0 || error == MCIERR_SEQ_NOMIDIPRESENT) << error;
    EXPECT_TRUE(fluidsynth_loaded());
    tublo::mci::Sequence::close(sequence);
}

TEST(Unloadable, OpenFailsAsWithoutASoundFontEveryTime) {
    if (!std::getenv("TUBLO_BROKEN_FLUIDSYNTH"))
        GTEST_SKIP() << "needs the broken library first on the loader's path (its ctest entry sets it)";
    tublo_test::fresh_start();
    tublo_test::TraceCapture trace;
    for (int attempt = 0; attempt < 2; ++attempt) {
        tublo::mci::Sequence* sequence = nullptr;
        EXPECT_EQ(tublo::mci::Sequence::open(nullptr, &sequence), MCIERR_SEQ_NOMIDIPRESENT) << attempt;
        EXPECT_EQ(sequence, nullptr);
    }
    // It failed for want of the library (not of a SoundFont), and said so once, not per open,
    // on the debug output and in the trace.
    EXPECT_FALSE(fluidsynth_loaded());
    const std::string said = "FluidSynth: cannot load libfluidsynth.so.3";
    const std::string& debug = headless::debug_output();
    const size_t first = debug.find(said);
    EXPECT_NE(first, std::string::npos) << debug;
    EXPECT_EQ(debug.find(said, first + 1), std::string::npos) << debug;
    int traced = 0;
    for (const std::string& event : trace.events())
        if (event.rfind("debug \"" + said, 0) == 0) ++traced;
    EXPECT_EQ(traced, 1) << trace.text();
}

}  // namespace
