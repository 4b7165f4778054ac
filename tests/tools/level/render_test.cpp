// tublo-level render: a small level with every tile, both monster facings and every pickup
// equals its committed golden picture; its first screen is, pixel for pixel, the frame the
// game itself shows after SPACE (tublo-replay), status bar and frame counter left out; the
// README's picture is the shipped level 0; a level the file lacks is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level_tool.h"
#include "png_reader.h"

namespace {

using tublo_test::read_png;
using tublo_test::shell_quote;

const std::string kSmall = TUBLO_SOURCE_DIR "/tests/tools/level/small.dat";

TEST(Render, ASmallLevelEqualsItsGoldenPicture) {
    level_test::Folder folder;
    const level_test::Result r = folder.level_tool("render " + shell_quote(kSmall) + " -o small.png");
    ASSERT_EQ(0, r.code) << r.err;
    int width = 0, height = 0;
    const std::vector<uint32_t> got = read_png(folder.file("small.png"), &width, &height);
    EXPECT_EQ(24 * 32, width);
    EXPECT_EQ(480, height);
    const std::vector<uint32_t> golden = read_png(TUBLO_SOURCE_DIR "/tests/tools/level/golden/small.png");
    ASSERT_EQ(golden.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(golden[i], got[i]) << "first difference at x " << i % width << ", y " << i / width;
}

TEST(Render, TheFirstScreenIsWhatTheGameShows) {
    level_test::Folder folder;
    folder.write("game/levels.dat", tublo_test::read_text(kSmall));
    folder.write("game/tublo.ini",
                 "directsound=false\nmidimusic=false\ncdmusic=false\nwavemusic=false\npixeldepth=32\n"
                 "usetimer=false\ntargetmspf=16\n");
    ASSERT_EQ(0, tublo_test::run_shell("cd " + shell_quote(folder.path().string()) +
                                       " && printf 'frames 2\\npress "
                                       "SPACE\\nframes 1\\nshot game.png\\n' | " +
                                       shell_quote(TUBLO_REPLAY) + " --dir game - >/dev/null 2>&1"));
    ASSERT_EQ(0, folder.level_tool("render game/levels.dat -o level.png").code);
    int width = 0;
    const std::vector<uint32_t> level = read_png(folder.file("level.png"), &width);
    const std::vector<uint32_t> game = read_png(folder.file("game.png"));
    ASSERT_EQ(640u * 480u, game.size());
    ASSERT_EQ(static_cast<size_t>(width) * 480u, level.size());
    // Above y 16 the status bar (hearts, the weapon), from y 460 the frame counter.
    int differing = 0;
    for (int y = 16; y < 460; ++y)
        for (int x = 0; x < 640; ++x) differing += level[y * width + x] != game[y * 640 + x];
    EXPECT_EQ(0, differing);
}

TEST(Render, TheReadmePictureIsTheShippedLevel0) {
    level_test::Folder folder;
    ASSERT_EQ(
        0, folder.level_tool("render " + shell_quote(TUBLO_SOURCE_DIR "/data/levels.dat") + " -o level0.png")
               .code);
    // Made again, when level 0 changes, with the same command (README, "Making levels").
    EXPECT_TRUE(read_png(folder.file("level0.png")) == read_png(TUBLO_SOURCE_DIR "/tools/level/level0.png"));
}

TEST(Render, ALevelTheGameCannotLoadIsRefused) {
    level_test::Folder folder;
    folder.write("levels.dat", level_test::flat(0).str());
    level_test::Result r = folder.level_tool("render levels.dat --level 3 -o out.png");
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("tublo-level: levels.dat: the game finds no level 3 in it\n", r.err);
    folder.write("empty.dat", "!0 no rows\n");
    r = folder.level_tool("render empty.dat -o out.png");
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("tublo-level: empty.dat: level 0 has no tile row with a column\n", r.err);
    r = folder.level_tool("render levels.dat -o no/such/folder/out.png");
    EXPECT_EQ(2, r.code);
    EXPECT_NE(std::string::npos, r.err.find("cannot write no/such/folder/out.png")) << r.err;
}

}  // namespace
