// What the player sees: the title screen is the same picture at every pixel depth (8 bits
// through the palette), it matches the golden image, and lost display memory is restored
// with its pictures on the next frame.
#include <gtest/gtest.h>

#include "png_reader.h"
#include "replay_run.h"

using replay_test::expect_matches_golden;
using replay_test::GameDir;
using replay_test::run_replay;
using tublo_test::read_png;

namespace {

class TitleAtDepth : public testing::TestWithParam<int> {};

TEST_P(TitleAtDepth, MatchesTheGoldenTitleScreen) {
    GameDir dir;
    dir.set_setting("pixeldepth", std::to_string(GetParam()));
    auto run = run_replay(dir, "frames 2\nshot title.png\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.has("displaymode 640 480 " + std::to_string(GetParam()) + " 0x00000000"));
    // Every depth shows the same picture: exactly, except that 16 bits (RGB 565) keeps only
    // the top five or six bits of each colour channel, so it has a golden image of its own.
    const int depth = GetParam();
    expect_matches_golden(dir.file("title.png"), depth == 16 ? "title-16.png" : "title-32.png");
    if (depth == 16) expect_matches_golden(dir.file("title.png"), "title-32.png", 8);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, TitleAtDepth, testing::Values(32, 24, 16, 8));

TEST(LostSurfaces, NextFrameRestoresEverySurfaceAndItsPicture) {
    GameDir dir;
    auto run = run_replay(dir,
                          "frames 2\nshot before.png\nlose\nframes 1\nshot dropped.png\n"
                          "frames 1\nshot after.png\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.count(" lost"), 1);
    std::vector<uint32_t> before = read_png(dir.file("before.png"));
    std::vector<uint32_t> dropped = read_png(dir.file("dropped.png"));
    std::vector<uint32_t> after = read_png(dir.file("after.png"));
    ASSERT_EQ(before.size(), 640u * 480u);
    EXPECT_NE(before, dropped);  // the copy that met the loss is left out of that frame
    EXPECT_EQ(before, after);
}

}  // namespace
