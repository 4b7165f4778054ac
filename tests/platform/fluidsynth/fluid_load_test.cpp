// FluidSynth is no part of program start-up: the library comes in when the sequencer
// opens, and when it cannot be loaded the open fails with MCIERR_SEQ_NOMIDIPRESENT (the
// answer for a machine without a SoundFont) and the game plays on without music.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <cstdlib>

#include "fresh_start.h"
#include "headless.h"
#include "mci/sequencer.h"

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
    for (int attempt = 0; attempt < 2; ++attempt) {
        tublo::mci::Sequence* sequence = nullptr;
        EXPECT_EQ(tublo::mci::Sequence::open(nullptr, &sequence), MCIERR_SEQ_NOMIDIPRESENT) << attempt;
        EXPECT_EQ(sequence, nullptr);
    }
}

}  // namespace
