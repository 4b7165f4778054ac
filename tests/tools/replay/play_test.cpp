// The shipped levels played as a player plays them: the recorded playthrough
// (playthrough.txt, written by tools/autoplay) finishes all three levels, carries hit points
// and weapons over the first level end, ends on the closing message, restarts with R, and
// looks exactly like the golden frames at 8 and 32 bits per pixel. ESC quits the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "png_reader.h"
#include "replay_run.h"

using replay_test::GameDir;
using replay_test::json_bool;
using replay_test::json_int;
using tublo_test::read_png;
using Played = replay_test::Run;  // (testing::Test has a Run of its own)
using replay_test::run_replay;

namespace {

const std::string kSource = TUBLO_SOURCE_DIR;
const std::string kPlaythrough = kSource + "/tests/tools/replay/playthrough.txt";

// The frames the playthrough shoots: mid-level in each level, and the closing message.
const char* const kShots[] = {"play-level0.png", "play-level1.png", "play-level2.png", "play-closing.png"};

// The array `name` at the top level of a state; null when absent.
nlohmann::ordered_json json_array(const std::string& json, const std::string& name) {
    const nlohmann::ordered_json state = replay_test::parse_state(json);
    if (!state.is_object() || !state.contains(name) || !state[name].is_array()) return nullptr;
    return state[name];
}

// True when any weapon of a state's `weapons` is owned.
bool armed(const std::string& json) {
    const nlohmann::ordered_json weapons = json_array(json, "weapons");
    if (!weapons.is_array()) return false;
    return std::any_of(weapons.begin(), weapons.end(),
                       [](const nlohmann::ordered_json& w) { return w.value("active", false); });
}

// One shot against its golden image, pixel for pixel; TUBLO_UPDATE_GOLDEN=1 rewrites it.
void expect_golden(const GameDir& dir, const std::string& name) {
    replay_test::expect_matches_golden(dir.file(name), name);
}

// The playthrough at the shipped settings, replayed once for every test of the suite.
class Playthrough : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new GameDir;
        run_ = new Played(run_replay(*dir_, tublo_test::read_text(kPlaythrough)));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete dir_;
    }
    void SetUp() override {
        ASSERT_FALSE(tublo_test::read_text(kPlaythrough).empty()) << "no " << kPlaythrough;
        ASSERT_EQ(run_->exit_code, 0) << run_->stderr_text;
    }
    static std::string state(const std::string& name) { return tublo_test::read_text(dir_->file(name)); }

    static GameDir* dir_;
    static Played* run_;
};
GameDir* Playthrough::dir_ = nullptr;
Played* Playthrough::run_ = nullptr;

TEST_F(Playthrough, FinishesAllThreeLevelsOnTheClosingMessage) {
    std::string closing = state("closing.json");
    ASSERT_FALSE(closing.empty());
    EXPECT_EQ(json_int(closing, "NumLevels"), 2);
    EXPECT_EQ(json_int(closing, "currentlevel", "player"), json_int(closing, "NumLevels"));
    EXPECT_GT(json_int(closing, "x", "player"), 600);
    EXPECT_EQ(json_int(closing, "tilex"), json_int(closing, "LevelLength"));
    EXPECT_TRUE(json_bool(closing, "active", "player"));
    // The game never closed on the way: the only close is the runner's at the script's end.
    EXPECT_EQ(run_->count(" close"), 1);
}

TEST_F(Playthrough, RStartsANewGameAtLevelZero) {
    std::string restart = state("restart.json");
    ASSERT_FALSE(restart.empty());
    EXPECT_EQ(json_int(restart, "GameState"), 2);
    EXPECT_EQ(json_int(restart, "currentlevel", "player"), 0);
    EXPECT_EQ(json_int(restart, "hp", "player"), 10);
    EXPECT_EQ(json_int(restart, "x", "player"), 32);
    EXPECT_EQ(json_int(restart, "tilex"), 0);
    EXPECT_TRUE(json_array(restart, "weapons").is_array());
    EXPECT_FALSE(armed(restart));
}

TEST_F(Playthrough, LevelEndKeepsHitPointsWeaponsAndAmmunition) {
    std::string before = state("level-end-before.json"), after = state("level-end-after.json");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(json_int(before, "currentlevel", "player"), 0);
    EXPECT_EQ(json_int(after, "currentlevel", "player"), 1);
    EXPECT_EQ(json_int(after, "frame"), json_int(before, "frame") + 1);
    EXPECT_EQ(json_int(after, "x", "player"), 32);
    EXPECT_EQ(json_int(after, "tilex"), 0);
    EXPECT_EQ(json_int(after, "hp", "player"), json_int(before, "hp", "player"));
    EXPECT_NE(json_int(before, "hp", "player"), 10) << "a level end that keeps 10 hit points shows nothing";
    EXPECT_EQ(json_int(after, "currentweapon", "player"), json_int(before, "currentweapon", "player"));
    EXPECT_EQ(json_array(after, "weapons"), json_array(before, "weapons"));
    EXPECT_TRUE(armed(before));
    EXPECT_TRUE(json_array(before, "dungeon1").is_array());
    EXPECT_NE(json_array(after, "dungeon1"), json_array(before, "dungeon1"));  // the next level's grid
}

// The runner writes its states by hand, straight into a file or the demos' digest without
// building anything: each must be JSON, exactly the compact text a JSON library writes for
// what it holds (no blank, no stray comma, numbers in plain decimal), members in the order
// the demos' digests were taken over.
TEST_F(Playthrough, StatesAreCompactJsonInTheirFixedOrder) {
    const std::vector<std::string> top = {
        "frame",     "GameState",     "NumLevels", "LevelLength",     "tilex",
        "tiley",     "xoff",          "yoff",      "can_scroll_left", "can_scroll_right",
        "DS_InitOK", "music_enabled", "player",    "weapons",         "monsters",
        "bullets",   "pickups",       "dungeon1",  "Timer",           "config"};
    for (const char* name :
         {"level-end-before.json", "level-end-after.json", "closing.json", "restart.json"}) {
        SCOPED_TRACE(name);
        const std::string text = state(name);
        ASSERT_FALSE(text.empty());
        const nlohmann::ordered_json parsed = replay_test::parse_state(text);
        ASSERT_TRUE(parsed.is_object());
        EXPECT_EQ(parsed.dump() + "\n", text);  // one line
        std::vector<std::string> keys;
        for (const auto& member : parsed.items()) keys.push_back(member.key());
        EXPECT_EQ(keys, top);
        EXPECT_EQ(parsed["weapons"].size(), 3u);
        EXPECT_EQ(parsed["dungeon1"].size(), 15u);
        for (const auto& row : parsed["dungeon1"]) EXPECT_EQ(row.get<std::string>().size(), 100u);
    }
    // A level's start has monsters and pickups, each entry with its index first.
    const nlohmann::ordered_json start = replay_test::parse_state(state("level-end-after.json"));
    for (const char* table : {"monsters", "pickups"}) {
        ASSERT_FALSE(start[table].empty()) << table;
        EXPECT_EQ(start[table].front().begin().key(), "index") << table;
    }
}

TEST_F(Playthrough, FramesMatchTheGoldenImages) {
    for (const char* shot : kShots) expect_golden(*dir_, shot);
}

TEST(PlaythroughAt8Bits, ShowsTheSameFrames) {
    ASSERT_FALSE(tublo_test::read_text(kPlaythrough).empty()) << "no " << kPlaythrough;
    if (std::getenv("TUBLO_UPDATE_GOLDEN")) GTEST_SKIP() << "goldens are made at the shipped depth";
    GameDir dir;
    dir.set_setting("pixeldepth", "8");
    Played run = run_replay(dir, tublo_test::read_text(kPlaythrough));
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.has("displaymode 640 480 8 0x00000000"));
    for (const char* shot : kShots) expect_golden(dir, shot);
}

// ESC during play, and on the closing message (the recorded game up to it, then ESC).
struct EscCase {
    const char* name;
    bool at_closing;
    int closes;  // close requests in that frame: the frame's own, and on the closing message
                 // those of the tick's and the frame's level-end checks too
};

void PrintTo(const EscCase& c, std::ostream* os) { *os << c.name; }

class Escape : public testing::TestWithParam<EscCase> {};

TEST_P(Escape, ClosesTheGameInTheFirstFrameThatSeesIt) {
    std::string script =
        "step 16\nframes 2\npress SPACE\nframes 1\nrelease SPACE\nframes 20\nstate before.json\n";
    if (GetParam().at_closing) {
        std::string whole = tublo_test::read_text(kPlaythrough);
        size_t cut = whole.find("state closing.json");
        ASSERT_NE(cut, std::string::npos) << "no closing checkpoint in " << kPlaythrough;
        script = whole.substr(0, cut) + "state before.json\n";
    }
    GameDir dir;
    Played run = run_replay(dir, script + "press ESC\nframes 3\nstate end.json\n");
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    std::string before = tublo_test::read_text(dir.file("before.json")),
                end = tublo_test::read_text(dir.file("end.json"));
    EXPECT_EQ(json_int(before, "GameState"), 2);
    EXPECT_EQ(json_int(before, "x", "player") > 600, GetParam().at_closing);
    long long seen = json_int(before, "frame") + 1;
    EXPECT_EQ(run.count(" close"), GetParam().closes);
    EXPECT_EQ(run.count(std::to_string(seen) + " close"), GetParam().closes);
    EXPECT_EQ(json_int(end, "frame"), seen);  // no frame after it
    EXPECT_EQ(run.trace.back(), std::to_string(seen) + " exit 0");
}

INSTANTIATE_TEST_SUITE_P(Moments, Escape,
                         testing::Values(EscCase{"DuringPlay", false, 1},
                                         EscCase{"OnTheClosingMessage", true, 3}),
                         [](const testing::TestParamInfo<EscCase>& info) { return info.param.name; });

}  // namespace
