// tublo-level new, play and its command line: a new level file is clean and as wide as asked,
// never written over an existing file; play starts tublo with the file and the level; bad
// command lines are refused with exit code 2 and the usage.
#include <gtest/gtest.h>

#include <string>

#include "level_tool.h"

namespace {

using level_test::Folder;
using level_test::Result;

TEST(New, MakesACleanLevelOfThatWidth) {
    Folder folder;
    // 21 and 100 are the narrowest and widest levels the command accepts; 64 lies between them.
    for (int width : {21, 64, 100}) {
        const std::string name = "new" + std::to_string(width) + ".dat";
        Result r = folder.level_tool("new --width " + std::to_string(width) + " -o " + name);
        ASSERT_EQ(0, r.code) << r.err;
        const std::string text = tublo_test::read_text(folder.file(name));
        // The newline in front means the header is not the file's first line. The row of zeros
        // right below it is tile row 0, and its closing newline proves that it is not wider than
        // asked.
        EXPECT_NE(std::string::npos, text.find("\n!0 A new level\n" + std::string(width, '0') + "\n"));
        EXPECT_NE(std::string::npos,
                  text.find("\n" + std::string(width, 'a') + "\n" + std::string(width, 'b') + "\n"));
        // A full check, without --quick, so the new level must also be one the bot can finish.
        r = folder.level_tool("check " + name);
        EXPECT_EQ(0, r.code) << r.out;
    }
}

TEST(New, NeverWritesOverAFile) {
    Folder folder;
    // The text is no level at all: that the file exists is enough for a refusal, and its content
    // must come through unchanged.
    folder.write("mine.dat", "my levels");
    const Result r = folder.level_tool("new --width 30 -o mine.dat");
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("tublo-level: mine.dat is already there; not written over\n", r.err);
    EXPECT_EQ("my levels", tublo_test::read_text(folder.file("mine.dat")));
}

// A stand-in tublo on the PATH that writes down what it was started with.
TEST(Play, StartsTubloOnTheFileAtTheLevel) {
    Folder folder;
    // The script writes one argument to a line, into a file beside itself, and replaces that file
    // on each run. Its exit code 7 is not one that tublo-level's own tests expect, so seeing it
    // proves that the code was passed on.
    folder.write("bin/tublo", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\nexit 7\n");
    ASSERT_EQ(0, tublo_test::run_shell("chmod +x " + tublo_test::shell_quote(folder.file("bin/tublo"))));
    folder.write("levels.dat", level_test::flat().str());
    // The system folders stay on the PATH because the script itself needs dirname.
    const std::string path = "PATH=" + tublo_test::shell_quote(folder.file("bin")) + ":/usr/bin:/bin";
    // The file is given by its bare name but must reach tublo as the path that folder.file gives.
    // What follows "--" is handed on as it stands. The file holds only level 0, so play does not
    // refuse level 2.
    Result r = folder.level_tool("play levels.dat --level 2 -- --window", path);
    EXPECT_EQ(7, r.code) << r.err;  // tublo's own exit code
    EXPECT_EQ("--levels\n" + folder.file("levels.dat") + "\n--level\n2\n--window\n",
              tublo_test::read_text(folder.file("bin/args")));
    // Without --level, level 0 is still passed explicitly.
    r = folder.level_tool("play levels.dat", path);
    EXPECT_EQ("--levels\n" + folder.file("levels.dat") + "\n--level\n0\n",
              tublo_test::read_text(folder.file("bin/args")));
    r = folder.level_tool("play levels.dat", "PATH=/nonexistent");
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("tublo-level: cannot start tublo: No such file or directory\n", r.err);
}

TEST(CommandLine, BadCommandLinesAreRefusedWithTheUsage) {
    Folder folder;
    // No a.dat or b.dat exists in the folder, so these refusals come before any file is read. The
    // numbers lie just outside the limits: level 10 for 0 to 9, widths 20 and 101 for 21 to 100.
    const struct {
        const char* args;
        const char* reason;
    } rows[] = {
        {"", "no command"},
        {"fix levels.dat", "unknown command fix"},
        {"check", "check needs a level file"},
        {"check a.dat b.dat", "one file only: 'b.dat'"},
        {"check --level 1 a.dat", "unknown option --level for check"},
        {"render a.dat", "render needs -o FILE"},
        {"render a.dat --level 10 -o x.png", "--level: '10' is not a level number from 0 to 9"},
        {"render a.dat --level", "--level needs a value"},
        {"new -o x.dat", "new needs --width W"},
        {"new --width 20 -o x.dat", "--width: '20' is not a whole number from 21 to 100"},
        {"new --width 101 -o x.dat", "--width: '101' is not a whole number from 21 to 100"},
        {"play", "play needs a level file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args);
        const Result r = folder.level_tool(row.args);
        EXPECT_EQ(2, r.code);
        // Position 0 demands that stderr begins with this text, and the usage must follow directly
        // after the reason, so a longer or different reason fails.
        EXPECT_EQ(0u, r.err.find(std::string("tublo-level: ") + row.reason + "\nusage: tublo-level check"))
            << r.err;
        EXPECT_EQ("", r.out);
    }
    // Help and version were asked for, so they go to stdout with exit code 0, unlike the usage
    // after a mistake.
    Result r = folder.level_tool("--help");
    EXPECT_EQ(0, r.code);
    EXPECT_EQ(0u, r.out.find("usage: tublo-level check [--quick] FILE\n"));
    r = folder.level_tool("--version");
    EXPECT_EQ(0, r.code);
    EXPECT_EQ(0u, r.out.find("tublo-level "));
}

}  // namespace
