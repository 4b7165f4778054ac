// What the player sees: the title screen is the same picture at every pixel depth (8 bits
// through the palette), it matches the golden image, and lost display memory is restored
// with its pictures on the next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "replay_run.h"

using replay_test::GameDir;
using replay_test::read_png;

using replay_test::run_replay;

namespace {

const std::string kGolden = std::string(TUBLO_SOURCE_DIR) + "/tests/replay/golden/";

// Largest difference of one colour channel between two pixels.
int channel_distance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        most = std::max(most, d < 0 ? -d : d);
    }
    return most;
}

// Compares with the golden image, allowing `tolerance` per colour channel;
// TUBLO_UPDATE_GOLDEN=1 writes it instead.
void expect_matches_golden(const std::string& shot, const std::string& golden_name, int tolerance = 0) {
    std::string golden = kGolden + golden_name;
    if (std::getenv("TUBLO_UPDATE_GOLDEN") && tolerance == 0) {
        std::filesystem::create_directories(kGolden);
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    std::vector<uint32_t> want = read_png(golden);
    ASSERT_EQ(want.size(), 640u * 480u) << "missing golden image " << golden
                                        << " (run with TUBLO_UPDATE_GOLDEN=1 to make it)";
    std::vector<uint32_t> got = read_png(shot);
    ASSERT_EQ(got.size(), want.size());
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += channel_distance(got[i], want[i]) > tolerance;
    EXPECT_EQ(differing, 0u) << "pixels differing from " << golden_name;
}

class TitleAtDepth : public testing::TestWithParam<int> {};

TEST_P(TitleAtDepth, MatchesTheGoldenTitleScreen) {
    GameDir dir;
    dir.set_setting("pixeldepth", std::to_string(GetParam()));
    auto run = run_replay(dir, "frames 2\nshot title.png\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.has("displaymode 640 480 " + std::to_string(GetParam()) + " 0x00000000"));
    const int depth = GetParam();
    expect_matches_golden(dir.file("title.png"), "title-" + std::to_string(depth) + ".png");
    // Every depth shows the same picture: exactly, except that 16 bits (RGB 565) keeps
    // only the top five or six bits of each colour channel.
    expect_matches_golden(dir.file("title.png"), "title-32.png", depth == 16 ? 8 : 0);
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
    std::vector<uint32_t> after = read_png(dir.file("after.png"));
    ASSERT_EQ(before.size(), 640u * 480u);
    EXPECT_EQ(before, after);
}

}  // namespace
