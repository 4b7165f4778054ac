// tublo's own command-line options as the program entry reads them: every option and
// value form, the words left for WinMain, the level file and start level, and each way a
// command line is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "win32/command_line.h"

namespace {

using tublo::win32::parse_command_line;
using tublo::win32::StartOptions;
using Action = StartOptions::Action;
using Mode = StartOptions::Mode;

// Runs the parser on the words as a program would get them, with the program's name first. The
// pointers in argv lead into words, which lives until the call returns. No null pointer follows
// the last one, so the count alone marks the end.
StartOptions parse(std::vector<std::string> words) {
    std::vector<const char*> argv = {"tublo"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

class CommandLine : public ::testing::Test {
protected:
    tublo_test::TempFolder temp_;
    // Bound to temp_'s own path, so it has to stay declared after temp_: members are initialised
    // in the order they are declared.
    const std::filesystem::path& folder_ = temp_.path();
};

TEST_F(CommandLine, AcceptedForms) {
    const std::string dir = folder_.string();
    struct Case {
        std::vector<std::string> words;
        Action action;
        std::string data_dir;
        Mode mode;
        int scale;
        std::string game_command;
        // Rows that leave this out expect autopause to be on, and only --no-autopause before a
        // "--" turns it off.
        bool autopause = true;
    };
    // A scale of 0 means none was given. A scale picks the window only when no mode is named, so
    // --fullscreen with --scale 3 stays fullscreen. Words that are not options go to the game
    // command, quoted when they hold a space, and options after them are still read: in "level",
    // "two words", "--window" the last one sets the mode. After "--" nothing is read as an option,
    // so --window and -x are passed on as they are.
    const Case cases[] = {
        {{}, Action::Run, "", Mode::Default, 0, ""},
        {{"--data", dir}, Action::Run, dir, Mode::Default, 0, ""},
        {{"--data=" + dir}, Action::Run, dir, Mode::Default, 0, ""},
        {{"--window"}, Action::Run, "", Mode::Window, 0, ""},
        {{"--fullscreen"}, Action::Run, "", Mode::Fullscreen, 0, ""},
        {{"--window", "--window"}, Action::Run, "", Mode::Window, 0, ""},
        {{"--scale", "2"}, Action::Run, "", Mode::Window, 2, ""},  // a scale asks for a window
        {{"--scale=16"}, Action::Run, "", Mode::Window, 16, ""},
        {{"--fullscreen", "--scale", "3"}, Action::Run, "", Mode::Fullscreen, 3, ""},
        {{"--version", "--bogus"}, Action::Version, "", Mode::Default, 0, ""},  // stops reading
        {{"--help"}, Action::Help, "", Mode::Default, 0, ""},
        {{"--print-settings", "--bogus"}, Action::PrintSettings, "", Mode::Default, 0, ""},  // stops reading
        {{"level", "two words", "--window"}, Action::Run, "", Mode::Window, 0, "level \"two words\""},
        {{"--", "--window", "-x"}, Action::Run, "", Mode::Default, 0, "--window -x"},
        {{"--no-autopause"}, Action::Run, "", Mode::Default, 0, "", false},
        {{"--window", "--no-autopause", "--scale=2"}, Action::Run, "", Mode::Window, 2, "", false},
        {{"--", "--no-autopause"}, Action::Run, "", Mode::Default, 0, "--no-autopause", true},
    };
    // The level file and the level to start at.
    const std::string file = (folder_ / "mine.dat").string();
    // The level file has to exist, since --levels refuses a missing one. The temporary stream
    // closes at the end of this statement, so the file is complete before any parsing.
    std::ofstream(file) << "x";
    // Level -1 means none was given, which keeps it apart from level 0, a valid choice. When
    // --level is repeated the last one counts: 3 then 4 gives 4.
    const struct {
        std::vector<std::string> words;
        std::string levels;
        int level;
    } level_cases[] = {
        {{}, "", -1},
        {{"--levels", file}, file, -1},
        {{"--levels=" + file, "--level", "0"}, file, 0},
        {{"--level=9"}, "", 9},
        {{"--level", "3", "--level", "4"}, "", 4},
    };
    for (const auto& c : level_cases) {
        StartOptions o = parse(c.words);
        EXPECT_EQ(o.action, Action::Run) << o.error;
        EXPECT_EQ(o.levels, c.levels);
        EXPECT_EQ(o.level, c.level);
    }
    // The words are joined only for the trace, so that a failed check names the command line it
    // came from.
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        SCOPED_TRACE(line);
        StartOptions o = parse(c.words);
        EXPECT_EQ(o.action, c.action) << o.error;
        EXPECT_EQ(o.data_dir, c.data_dir);
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.scale, c.scale);
        EXPECT_EQ(o.game_command, c.game_command);
        EXPECT_EQ(o.autopause, c.autopause);
    }
}

// The demo names are taken as given: neither file is created here, and both are still accepted. A
// name with a space stays unquoted, unlike a word in the game command.
TEST_F(CommandLine, DemoOptions) {
    StartOptions o = parse({"--record", "run.demo", "--every=0", "--window"});
    EXPECT_EQ(o.action, Action::Run) << o.error;
    EXPECT_EQ(o.record, "run.demo");
    // Zero is a real value for --every, so an absent one is reported as -1, as the second parse
    // shows.
    EXPECT_EQ(o.every, 0);
    EXPECT_EQ(o.playdemo, "");
    o = parse({"--playdemo=my run.demo"});
    EXPECT_EQ(o.action, Action::Run) << o.error;
    EXPECT_EQ(o.playdemo, "my run.demo");
    EXPECT_EQ(o.every, -1);
    EXPECT_EQ(o.game_command, "");
    // The largest interval accepted; one more is refused in the test below.
    EXPECT_EQ(parse({"--record", "a", "--every", "1000000"}).every, 1000000);
}

TEST_F(CommandLine, RefusedWithAReason) {
    // A file that exists, so that giving it to --data shows a path must be a folder and not merely
    // be there.
    const std::string file = (folder_ / "levels.dat").string();
    std::ofstream(file) << "x";
    struct Case {
        std::vector<std::string> words;
        // Matched anywhere in the message, so the wording around it, such as a path, can differ.
        std::string reason;  // a part of the one-line reason
    };
    // An option at the end of the line lacks a value, while "--data=" has an empty one and fails
    // the folder check instead. A word after --scale is taken as its value even with a leading
    // dash, so "-2" is out of range rather than an unknown option. The twenty nines exceed what 64
    // bits can hold, so the number has to be refused and not wrapped into the range. Window and
    // fullscreen clash in either order, also with a scale between them.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--Window"}, "unknown option --Window"},
        {{"--data"}, "--data needs a value"},
        {{"--data", (folder_ / "missing").string()}, "is not a folder"},
        {{"--data", file}, "is not a folder"},
        {{"--data="}, "is not a folder"},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", "0"}, "not a whole number from 1 to 16"},
        {{"--scale", "17"}, "not a whole number from 1 to 16"},
        {{"--scale", "-2"}, "not a whole number from 1 to 16"},
        {{"--scale", "2x"}, "not a whole number from 1 to 16"},
        {{"--scale", "1.5"}, "not a whole number from 1 to 16"},
        {{"--scale", "99999999999999999999"}, "not a whole number from 1 to 16"},
        {{"--window=1"}, "--window takes no value"},
        {{"--no-autopause=yes"}, "--no-autopause takes no value"},
        {{"--window", "--fullscreen"}, "cannot both be given"},
        {{"--fullscreen", "--scale", "2", "--window"}, "cannot both be given"},
        {{"--levels"}, "--levels needs a value"},
        {{"--levels", (folder_ / "missing.dat").string()}, "is not a file"},
        {{"--levels", folder_.string()}, "is not a file"},
        {{"--level"}, "--level needs a value"},
        {{"--level", "10"}, "is not a level number from 0 to 9"},
        {{"--level", "-1"}, "is not a level number from 0 to 9"},
        {{"--level", "a"}, "is not a level number from 0 to 9"},
        {{"--level="}, "is not a level number from 0 to 9"},
        {{"--record"}, "--record needs a value"},
        {{"--record="}, "--record needs a file name"},
        {{"--playdemo", ""}, "--playdemo needs a file name"},
        {{"--record", "a", "--playdemo", "b"}, "--record and --playdemo cannot both be given"},
        {{"--every", "60"}, "--every needs --record"},
        {{"--playdemo", "b", "--every", "60"}, "--every needs --record"},
        {{"--record", "a", "--every", "1000001"}, "not a whole number of frames from 0 to 1000000"},
        {{"--record", "a", "--every", "-1"}, "not a whole number of frames from 0 to 1000000"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        SCOPED_TRACE(line);
        StartOptions o = parse(c.words);
        EXPECT_EQ(o.action, Action::Error);
        EXPECT_NE(o.error.find(c.reason), std::string::npos) << o.error;
        // The reason must hold no line break, whatever path or word it quotes.
        EXPECT_EQ(o.error.find('\n'), std::string::npos) << "one line";
    }
}

}  // namespace
