// Start-up and shutdown seen from outside: every display failure ends with exactly one
// "DirectDraw Init FAILED" box and exit code 0, a missing level file with a close request
// and "Unable to Load the Level", a normal run closes cleanly when asked, and the title
// screen reads SPACE alone.
#include <gtest/gtest.h>

#include <string>

#include "layer.h"
#include "replay_run.h"

using replay_test::GameDir;

using replay_test::run_replay;

namespace {

const char kInitFailed[] = "msgbox \"Tublo v0.1 BETA\" \"DirectDraw Init FAILED\"";

TEST(Startup, NormalRunShowsTitleAndClosesOnRequest) {
    GameDir dir;
    auto run = run_replay(dir, "frames 3\nstate s.json\n");
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.count("msgbox"), 0);
    EXPECT_TRUE(run.has("displaymode 640 480 "));
    ASSERT_FALSE(run.trace.empty());
    EXPECT_NE(run.index_of("close"), std::string::npos);
    EXPECT_EQ(run.trace.back().substr(run.trace.back().find(' ') + 1), "exit 0");
    std::string state = tublo_test::read_text(dir.file("s.json"));
    EXPECT_EQ(replay_test::json_int(state, "GameState"), 1);
    EXPECT_EQ(replay_test::json_int(state, "frame"), 3);
}

TEST(Startup, WindowFailureEndsSilently) {
    GameDir dir;
    auto run = run_replay(dir, "frames 3\n", "--fail CreateWindowExA");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.count("msgbox"), 0);
    EXPECT_FALSE(run.has("displaymode"));
}

class DisplayFailure : public testing::TestWithParam<const char*> {};

TEST_P(DisplayFailure, ShowsOneBoxAndExitsZero) {
    GameDir dir;
    auto run = run_replay(dir, "frames 3\nstate s.json\n", std::string("--fail ") + GetParam());
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.count("msgbox"), 1);
    EXPECT_EQ(run.count(kInitFailed), 1);
    // The game never ran a frame: the box came during start-up.
    std::string state = tublo_test::read_text(dir.file("s.json"));
    EXPECT_EQ(replay_test::json_int(state, "frame"), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryDisplayStep, DisplayFailure,
                         testing::Values("DirectDrawCreate", "SetCooperativeLevel", "SetDisplayMode",
                                         "CreateSurface:1", "GetAttachedSurface", "CreateSurface:2",
                                         "CreateSurface:3", "CreateSurface:4", "CreateSurface:5",
                                         "CreateSurface:6", "CreateSurface:7"));

// --fail takes every operation of the layer's one list and refuses any other name.
TEST(Startup, FailTakesTheLayersOperationsAndNoOther) {
    GameDir dir;
    for (const char* op : tublo::kFaultNames) {
        auto run = run_replay(dir, "frames 1\n", std::string("--fail ") + op);
        EXPECT_NE(run.exit_code, 2) << op << ": " << run.stderr_text;
    }
    for (const char* op : {"Flip", "dslock", "CreateSurface2"}) {
        auto run = run_replay(dir, "frames 1\n", std::string("--fail ") + op);
        EXPECT_EQ(run.exit_code, 2) << op;
        EXPECT_NE(run.stderr_text.find("unknown operation"), std::string::npos) << op;
    }
}

TEST(Startup, MissingLevelFileShowsItsMessageThenCloses) {
    GameDir dir;
    dir.remove("levels.dat");
    auto run = run_replay(dir, "frames 3\n");
    EXPECT_EQ(run.exit_code, 0);
    size_t close = run.index_of("close");
    size_t box = run.index_of("msgbox \"Debug Message\" \"Unable to Load the Level\"");
    ASSERT_NE(close, std::string::npos);
    ASSERT_NE(box, std::string::npos);
    EXPECT_LT(box, close);  // shown first: a waiting close would take the box down unread
    EXPECT_EQ(run.count("msgbox"), 1);
    EXPECT_EQ(run.trace[box].substr(0, 2), "0 ");
}

TEST(Startup, MissingSettingsFileAsksForDepthZeroAndFails) {
    GameDir dir;
    dir.remove("tublo.ini");
    auto run = run_replay(dir, "frames 3\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.has("displaymode 640 480 0 0x"));
    EXPECT_EQ(run.count(kInitFailed), 1);
}

TEST(Title, OnlySpaceIsReadThere) {
    GameDir dir;
    // ESC and the play keys on the title screen change nothing; the first SPACE starts a game.
    auto run = run_replay(dir,
                          "frames 2\npress ESC LEFT RIGHT UP R M N 1\nframes 30\nstate title.json\n"
                          "release all\npress SPACE\nframes 1\nstate game.json\n");
    ASSERT_EQ(run.exit_code, 0);
    std::string title = tublo_test::read_text(dir.file("title.json"));
    EXPECT_EQ(replay_test::json_int(title, "GameState"), 1);
    EXPECT_EQ(replay_test::json_int(title, "frame"), 32);
    size_t first_close = run.index_of(" close");
    ASSERT_NE(first_close, std::string::npos);  // the runner's own close at the script's end
    EXPECT_EQ(run.trace[first_close].substr(0, run.trace[first_close].find(' ')), "33");
    EXPECT_EQ(replay_test::json_int(tublo_test::read_text(dir.file("game.json")), "GameState"), 2);
}

TEST(Runner, RefusesAScriptItCannotRead) {
    GameDir dir;
    auto run = run_replay(dir, "frames 2\njump 3\n");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.stderr_text.find("line 2"), std::string::npos) << run.stderr_text;
    run = run_replay(dir, "press SPACE PLUGH\n");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.stderr_text.find("line 1"), std::string::npos);
}

TEST(Runner, OutputsAfterTheGameEndedStillWriteTheFinalState) {
    GameDir dir;
    // ESC quits during play; the frames after that are skipped, the state still written.
    auto run = run_replay(
        dir, "frames 1\npress SPACE\nframes 1\nrelease SPACE\npress ESC\nframes 50\nstate s.json\n");
    EXPECT_EQ(run.exit_code, 0);
    std::string state = tublo_test::read_text(dir.file("s.json"));
    EXPECT_EQ(replay_test::json_int(state, "GameState"), 2);
    EXPECT_LT(replay_test::json_int(state, "frame"), 10);
}

}  // namespace
