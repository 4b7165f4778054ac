// tublo-replay --level N, which starts the game as tublo --level N does: the title shows
// level N, SPACE plays it, the level after it follows, and the closing message comes after
// the file's last level. A level the file does not have is refused with exit code 2.
#include <gtest/gtest.h>

#include <string>

#include "level_writer.h"
#include "replay_run.h"

namespace {

using replay_test::GameDir;
using replay_test::json_int;
using replay_test::run_replay;

// The top-left tile of the grid in a state JSON: FlatLevels marks each level with its number.
char top_left(const std::string& state) {
    const size_t at = state.find("\"dungeon1\":[\"");
    return at == std::string::npos ? '?' : state[at + 13];
}

TEST(LevelStart, TitleShowsTheLevelAndPlayGoesOnToTheFilesLastLevel) {
    GameDir dir;
    dir.write("levels.dat", tublo_test::FlatLevels(3, 21));  // one screen wide: 150 ticks to walk
    dir.set_setting("usetimer", "false");                    // one tick a frame
    const std::string script =
        "frames 2\nstate title.json\n"
        "press SPACE\nframes 1\nrelease SPACE\nstate first.json\n"
        "press RIGHT\nframes 200\nstate second.json\n"
        "frames 200\nstate closing.json\n";
    const auto run = run_replay(dir, script, "--level 1");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    const std::string title = tublo_test::read_text(dir.file("title.json"));
    EXPECT_EQ(json_int(title, "GameState"), 1);
    EXPECT_EQ(json_int(title, "NumLevels"), 1);
    EXPECT_EQ(top_left(title), '1');
    const std::string first = tublo_test::read_text(dir.file("first.json"));
    EXPECT_EQ(json_int(first, "currentlevel", "player"), 0);
    EXPECT_EQ(top_left(first), '1');
    const std::string second = tublo_test::read_text(dir.file("second.json"));
    EXPECT_EQ(json_int(second, "currentlevel", "player"), 1);
    EXPECT_EQ(top_left(second), '2');
    // At the end of the last level the closing message holds the player at the screen's edge.
    const std::string closing = tublo_test::read_text(dir.file("closing.json"));
    EXPECT_EQ(json_int(closing, "currentlevel", "player"), 1);
    EXPECT_GT(json_int(closing, "x", "player"), 600);
    EXPECT_EQ(top_left(closing), '2');
}

TEST(LevelStart, ALevelTheFileDoesNotHaveIsRefused) {
    GameDir dir;
    dir.write("levels.dat", tublo_test::FlatLevels(2, 21));
    auto run = run_replay(dir, "frames 2\n", "--level 2");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(
        run.stderr_text.find("tublo-replay: --level 2: levels.dat: the game plays its levels 0 to 1 only"),
        std::string::npos)
        << run.stderr_text;
    run = run_replay(dir, "frames 2\n", "--level x");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.stderr_text.find("'x' is not a level number from 0 to 9"), std::string::npos)
        << run.stderr_text;
}

}  // namespace
