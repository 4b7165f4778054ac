// Demos through tublo-replay, as a player or CI would use them: the committed demo of the
// whole playthrough plays as recorded (and recording the playthrough again gives it byte for
// byte); any run recorded plays back to the same world, stalls, losses and a minimised
// window included; a demo out of step is named at the right frame, whether its digests were
// made with a tick shifted or the game's rules changed (a scratch build of the runner whose
// chasing monsters walk faster); other data or settings are said plainly before the run; a
// damaged file is refused with its line; a recording killed by a signal still verifies.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <regex>
#include <thread>

#include "replay_run.h"
#include "run_program.h"

using replay_test::GameDir;
using replay_test::json_int;
using replay_test::run_replay;
using Played = replay_test::Run;

namespace {

const std::string kSource = TUBLO_SOURCE_DIR;
const std::string kPlaythrough = kSource + "/tests/tools/replay/playthrough.txt";
const std::string kPlaythroughDemo = kSource + "/tests/tools/replay/playthrough.demo";

// Splits a script after its first `frames` frames (a `frames` or `ticks` line across the cut is
// split in two): what plays them, and the rest.
std::pair<std::string, std::string> cut(const std::string& script, uint64_t frames) {
    std::string before, after;
    uint64_t seen = 0;
    size_t at = 0;
    while (at < script.size()) {
        size_t end = script.find('\n', at);
        if (end == std::string::npos) end = script.size();
        std::string line = script.substr(at, end - at);
        at = end + 1;
        std::string& out = seen < frames ? before : after;
        if (seen >= frames || (line.rfind("frames ", 0) != 0 && line.rfind("ticks ", 0) != 0)) {
            out += line + "\n";
            continue;
        }
        if (line.rfind("frames ", 0) == 0) {
            const uint64_t n = std::stoull(line.substr(7));
            const uint64_t here = std::min(n, frames - seen);
            before += "frames " + std::to_string(here) + "\n";
            if (n > here) after += "frames " + std::to_string(n - here) + "\n";
            seen += here;
        } else {
            std::istringstream values(line.substr(6));
            std::string kept, rest;
            for (std::string v; values >> v;) (seen < frames ? (++seen, kept) : rest) += " " + v;
            before += "ticks" + kept + "\n";
            if (!rest.empty()) after += "ticks" + rest + "\n";
        }
    }
    return {before, after};
}

std::string insert_before_frame(const std::string& script, uint64_t frame, const std::string& line) {
    auto [before, after] = cut(script, frame - 1);
    return before + line + "\n" + after;
}

// The digest line a demo holds for `frame`.
std::string digest_line(const std::string& demo, uint64_t frame) {
    const size_t at = demo.find("\ndigest " + std::to_string(frame) + " ");
    return at == std::string::npos ? "" : demo.substr(at + 1, demo.find('\n', at + 1) - at);
}

// The demo up to its digest of `frame` (a frame it has a digest for).
std::string up_to_digest(const std::string& demo, uint64_t frame) {
    return cut(demo, frame).first + digest_line(demo, frame);
}

std::string without_lines(const std::string& script, const std::string& start) {
    std::istringstream lines(script);
    std::string out;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) != 0) out += line + "\n";
    return out;
}

// The x of every monster in a state, by index.
std::map<long long, long long> monster_x(const std::string& json) {
    std::map<long long, long long> xs;
    const nlohmann::ordered_json state = replay_test::parse_state(json);
    if (!state.is_object() || !state.contains("monsters")) return xs;
    for (const auto& m : state["monsters"]) xs[m.at("index").get<long long>()] = m.at("x").get<long long>();
    return xs;
}

// A demo recorded by the runner from a script, with a digest every `every` frames.
std::string record(const std::string& script, int every, const std::string& settings = "") {
    GameDir dir;
    if (!settings.empty()) dir.set_setting("targetmspf", settings);
    Played run = run_replay(dir, script, "--record demo.txt --every " + std::to_string(every));
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    return tublo_test::read_text(dir.file("demo.txt"));
}

// Played, the committed demo is checked at every digest; recorded again as it plays, it
// gives itself back line for line (but the line naming what it was played from).
TEST(CommittedDemo, TheWholePlaythroughPlaysAsRecorded) {
    const std::string demo = tublo_test::read_text(kPlaythroughDemo);
    ASSERT_FALSE(demo.empty()) << "no " << kPlaythroughDemo;
    GameDir dir;
    Played run = run_replay(dir, demo + "state end.json\n", "--record again.demo --every 60");
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.stderr_text, "");
    EXPECT_EQ(run.stdout_text, "script.txt: played as recorded: 2524 frames, 43 digests equal\n");
    // The whole of it: every level played to the closing message, then a new game.
    const std::string end = tublo_test::read_text(dir.file("end.json"));
    EXPECT_EQ(json_int(end, "currentlevel", "player"), 0);
    EXPECT_EQ(json_int(end, "frame"), 2524);
    EXPECT_EQ(without_lines(tublo_test::read_text(dir.file("again.demo")), "# Played by"),
              without_lines(demo, "# Played by"));
}

// A session with stalls, a change of pace, lost display memory and a minimised window while
// it plays: its demo plays back to the very same world as the session itself.
TEST(RecordedRun, PlaysBackToTheSameWorld) {
    // The clock starts near 2^32 and wraps during play.
    const std::string session =
        "clock 4294964000\nframes 2\npress SPACE\nframes 1\nrelease SPACE\npress RIGHT\nframes 40\nwait "
        "3000\n"
        "frames 10\npress SPACE\nstep 25\nframes 20\nhide\nlose\nframes 5\nshow\nframes 5\nrelease RIGHT\n"
        "press UP 2\nstep 7\nframes 50\n";
    GameDir dir;
    Played direct = run_replay(dir, session + "state end.json\n", "--record demo.txt --every 16");
    ASSERT_EQ(direct.exit_code, 0) << direct.stderr_text;
    const std::string demo = tublo_test::read_text(dir.file("demo.txt"));
    EXPECT_NE(demo.find("lose\nhide\n"), std::string::npos) << demo;
    EXPECT_NE(demo.find("step 25\n"), std::string::npos) << demo;

    GameDir again;
    Played replayed = run_replay(again, demo + "state end.json\n");
    EXPECT_EQ(replayed.exit_code, 0) << replayed.stderr_text;
    EXPECT_NE(replayed.stdout_text.find("played as recorded: 133 frames, 9 digests equal"), std::string::npos)
        << replayed.stdout_text;
    EXPECT_EQ(tublo_test::read_text(again.file("end.json")), tublo_test::read_text(dir.file("end.json")));
    EXPECT_EQ(replayed.count(" lost"), direct.count(" lost"));
}

// Digests made from a play whose clock was one tick (16 ms) behind from frame 1000 on: out
// of step at the first digest after it, with the one before it good.
TEST(OutOfStep, ATickShiftedIsNamedAtTheFirstDigestAfterIt) {
    const std::string demo = tublo_test::read_text(kPlaythroughDemo);
    ASSERT_FALSE(demo.empty());
    struct Case {
        std::string demo;
        std::string said;
    };
    const Case cases[] = {
        {insert_before_frame(up_to_digest(demo, 1080), 1000, "wait 16"),
         "out of step by frame 1020: the world's digest is .*; last frame known good: frame 960\n"},
        {insert_before_frame(without_lines(up_to_digest(demo, 600), "digest"), 300, "wait 16") +
             digest_line(demo, 600),
         "out of step by frame 600: .*; last frame known good: the start \\(the demo carries no digest "
         "before\\)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        GameDir dir;
        Played run = run_replay(dir, c.demo);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(std::regex_match(run.stderr_text, std::regex("tublo-replay: script.txt: " + c.said)))
            << run.stderr_text;
        EXPECT_EQ(run.stdout_text, "");
    }
}

// The game's rules changed in a scratch copy (a chasing monster walks 3 pixels a tick, not
// 2): the demo is out of step at the very frame a monster first walks in it (in level 0).
TEST(OutOfStep, AChangedRuleIsNamedAtTheFrameItFirstActs) {
    // The first 300 frames of the playthrough: monsters walk early in level 0.
    const std::string script = cut(tublo_test::read_text(kPlaythrough), 300).first;
    const std::string demo = record(script, 1);
    GameDir dir;
    Played changed = run_replay(dir, demo, "", TUBLO_REPLAY_SCRATCH_RULE);
    ASSERT_EQ(changed.exit_code, 1) << changed.stderr_text;
    const std::string said = "out of step by frame ";
    size_t at = changed.stderr_text.find(said);
    ASSERT_NE(at, std::string::npos) << changed.stderr_text;
    const uint64_t frame = std::stoull(changed.stderr_text.substr(at + said.size()));
    EXPECT_NE(changed.stderr_text.find("last frame known good: frame " + std::to_string(frame - 1)),
              std::string::npos);

    // The unchanged game, from the play's first frame to that one: no monster had walked
    // before it, one walks in it.
    auto state_after = [&](uint64_t frames) {
        GameDir d;
        Played run = run_replay(d, cut(script, frames).first + "state s.json\n");
        EXPECT_EQ(run.exit_code, 0);
        return tublo_test::read_text(d.file("s.json"));
    };
    const auto start = monster_x(state_after(3)), before = monster_x(state_after(frame - 1)),
               in = monster_x(state_after(frame));
    ASSERT_FALSE(start.empty());
    int walked_before = 0, walked_in = 0;
    for (auto [index, x] : start) {
        if (before.count(index) && before.at(index) != x) ++walked_before;
        if (in.count(index) && in.at(index) != x) ++walked_in;
    }
    EXPECT_EQ(walked_before, 0) << "frame " << frame - 1;
    EXPECT_GT(walked_in, 0) << "frame " << frame;
}

TEST(RecordedWith, OtherDataOrSettingsAreSaidBeforeTheRun) {
    const std::string demo =
        record("frames 2\npress SPACE\nframes 1\nrelease SPACE\npress RIGHT\nframes 60\n", 30);
    struct Case {
        const char* change;
        std::string said;
    };
    const Case cases[] = {
        {"levels", "the demo was recorded with another levels.dat than /"},
        {"ini", "the demo was recorded with another tublo.ini than /"},
        {"ini",
         "the demo was recorded with the settings pixeldepth 32 usetimer true targetmspf 16; the game here "
         "has pixeldepth 32 usetimer true targetmspf 25: it will not play the same\n"},
        {"version", "the demo was recorded by Tublo 0.0, played by Tublo "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        GameDir dir;
        std::string text = demo;
        if (std::string(c.change) == "levels")
            dir.write("levels.dat", tublo_test::read_text(dir.file("levels.dat")) + "\n");
        if (std::string(c.change) == "ini") dir.set_setting("targetmspf", "25");
        if (std::string(c.change) == "version") text.replace(text.find("\ndemo ") + 1, 8, "demo 0.0");
        Played run = run_replay(dir, text);
        EXPECT_NE(run.stderr_text.find("tublo-replay: script.txt: " + c.said), std::string::npos)
            << run.stderr_text;
        if (std::string(c.change) != "version") {
            const std::string file = std::string(c.change) == "levels" ? "levels.dat" : "tublo.ini";
            EXPECT_NE(run.stderr_text.find(" than " + dir.file(file) + " (digest "), std::string::npos)
                << run.stderr_text;
        }
    }
}

TEST(DamagedDemo, IsRefusedWithItsLine) {
    const std::string demo = tublo_test::read_text(kPlaythroughDemo);
    ASSERT_FALSE(demo.empty());
    const size_t line40 = [&] {
        size_t at = 0;
        for (int i = 1; i < 40; ++i) at = demo.find('\n', at) + 1;
        return at;
    }();
    struct Case {
        std::string text;
        std::string said;
    };
    const Case cases[] = {
        {demo.substr(0, line40 + 3), "script.txt: line 40: unknown command '"},
        {demo.substr(0, line40) + "frames 99999999999\n",
         "script.txt: line 40: frames needs one whole number"},
        {demo.substr(0, line40) + "teleport 3\n", "script.txt: line 40: unknown command 'teleport'"},
        {std::string("\x7f"
                     "ELF\x02\x01\x01\x00\x00\x00",
                     10) +
             demo,
         "script.txt: line 1: unknown command '\\x7fELF\\x02\\x01\\x01\\x00\\x00\\x00"},
        {insert_before_frame(demo, 50, "frames 1"), "script.txt: line 1"},  // the line of digest 60, below
        {"file ../../etc/passwd 0000000000000000\n" + demo,
         "script.txt: line 1: file '../../etc/passwd' is not one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        GameDir dir;
        Played run = run_replay(dir, c.text);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.stderr_text.find("tublo-replay: " + c.said), std::string::npos) << run.stderr_text;
        if (c.said == "script.txt: line 1") {
            EXPECT_NE(run.stderr_text.find(": digest for frame 60, but the lines before it run 61 frames"),
                      std::string::npos);
        }
        EXPECT_TRUE(run.trace.empty());  // nothing ran
    }
}

// A demo cut short at a line's end (a recording that did not end normally) is checked as
// far as it goes.
TEST(DamagedDemo, ACutDemoIsCheckedAsFarAsItGoes) {
    const std::string demo = tublo_test::read_text(kPlaythroughDemo);
    GameDir dir;
    Played run = run_replay(dir, demo.substr(0, demo.find("digest 600")));
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.stdout_text,
              "script.txt: played as recorded: 600 frames, 9 digests equal (no closing "
              "digest: the recording did not end normally)\n");
}

// tublo-replay recording a long run, stopped by a fatal signal from outside: the demo holds
// every whole frame and plays them as recorded.
TEST(CrashedRecording, StillPlaysAsRecorded) {
    GameDir dir;
    dir.write("long.txt", "frames 2\npress SPACE\nframes 1\nrelease SPACE\npress RIGHT\nframes 4000000000\n");
    const std::string command = "cd " + tublo_test::shell_quote(dir.path().string()) + " && exec " +
                                tublo_test::shell_quote(TUBLO_REPLAY) +
                                " --record demo.txt --every 100 long.txt >/dev/null 2>&1";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int tries = 0;
         tries < 6000 && tublo_test::read_text(dir.file("demo.txt")).find("digest 100 ") == std::string::npos;
         ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(child, SIGSEGV);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string demo = tublo_test::read_text(dir.file("demo.txt"));
    ASSERT_NE(demo.find("digest 100 "), std::string::npos);
    EXPECT_NE(demo.find(": signal 11\n"), std::string::npos) << demo.substr(demo.size() - 200);
    GameDir again;
    Played run = run_replay(again, demo);
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_NE(run.stdout_text.find("(no closing digest: the recording did not end normally)"),
              std::string::npos);
}

TEST(ReplayOptions, EveryNeedsARecording) {
    GameDir dir;
    Played run = run_replay(dir, "frames 1\n", "--every 10");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.stderr_text,
              "tublo-replay: --every says how often a recording digests the world: it needs --record\n");
}

}  // namespace
