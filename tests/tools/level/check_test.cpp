// tublo-level check over small broken level files, one problem each, with the exact lines it
// prints and its exit code (0 clean, 1 problems); the shipped levels.dat is clean; a level
// the autoplay bot cannot finish is found; an unreadable file is exit code 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_tool.h"

namespace {

using level_test::flat;
using tublo_test::LevelText;

// An empty `lines` stands for a clean file and makes expect_checks want exit code 0; one line or
// more means exit code 1.
struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> lines;  // what check prints, without "levels.dat:"
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "levels.dat:" + line + "\n";
    return out;
}

// Output is compared whole, so an extra report, a missing one or another order fails the case.
// Each case gets its own folder, and stderr must stay empty because problems in a level belong on
// stdout.
void expect_checks(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level_test::Folder folder;
        folder.write("levels.dat", c.file);
        const level_test::Result r = folder.level_tool("check levels.dat");
        EXPECT_EQ(joined(c.lines), r.out);
        EXPECT_EQ(c.lines.empty() ? 0 : 1, r.code) << r.err;
        EXPECT_EQ("", r.err);
    }
}

// Takes the level by value and returns the changed copy, so one expression can build a case.
// `block` picks which rows to change; `row` must already exist, as the index is not checked.
LevelText with(LevelText level, std::vector<std::string> LevelText::*block, int row,
               const std::string& text) {
    (level.*block)[row] = text;
    return level;
}

const auto kTiles = &LevelText::tiles;
const auto kMonsters = &LevelText::monsters;
const auto kPickups = &LevelText::pickups;

// Positions in the reports count from 1, while rows and columns in the message text count from 0.
// A row that is too short is reported at its first missing column (20 codes: 21), one that is too
// long at its first extra column (22 codes: 22).
TEST(Check, Rows) {
    LevelText wide = flat(0, 100);
    // Repeating each row's own last code keeps sky, grass and stone intact. All 15 tile rows grow
    // alike, which is why one report covers rows 0 to 14.
    for (std::string& row : wide.tiles) row += row.back();  // 101 codes
    LevelText spaced = flat();
    // 21 codes with 20 spaces between them: the first space is reported and the other 19 are
    // counted. Skipped characters take up no column, so the row still counts as 21 wide and no
    // width report is due.
    spaced.tiles[2] = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
    LevelText narrow = flat(0, 20);
    std::string cut = flat().str();
    for (size_t at = 0, lines = 0; at < cut.size(); ++at)
        if (cut[at] == '\n' && ++lines == 21) cut.resize(at);  // the file ends inside monster row 4
    LevelText short_of_rows = flat();
    short_of_rows.pickups.pop_back();
    // The rows with an unknown code hold 22 characters, for instance 5 + 17 in "0000A" and its
    // zeros. The game skips the unknown one, which leaves 21 columns; with only 21 characters the
    // case would also report a short row.
    expect_checks({
        {"a clean level", flat().str(), {}},
        {"a short tile row",
         with(flat(), kTiles, 3, std::string(20, '0')).str(),
         {"5:21: level 0, tile row 3: 20 columns; the level is 21 wide, as its last tile row"}},
        {"a long monster row",
         with(flat(), kMonsters, 2, std::string(22, '0')).str(),
         {"19:22: level 0, monster row 2: 22 columns; the level is 21 wide, as its last tile row"}},
        {"tile rows past column 99",
         wide.str(),
         {"2:101: level 0, tile rows 0 to 14: 101 columns; the game drops those past column 99"}},
        {"an unknown tile code",
         with(flat(), kTiles, 4, "0000A" + std::string(17, '0')).str(),
         {"6:5: level 0, tile row 4: unknown tile code 'A'; the game skips it (tile codes are 0 to 9, a and "
          "b)"}},
        {"an unknown monster code",
         with(flat(), kMonsters, 0, "0003" + std::string(18, '0')).str(),
         {"17:4: level 0, monster row 0: unknown monster code '3'; the game skips it (monster codes are 0, 1 "
          "and 2)"}},
        {"an unknown pickup code",
         with(flat(), kPickups, 1, "9" + std::string(21, '0')).str(),
         {"33:1: level 0, pickup row 1: unknown pickup code '9'; the game skips it (pickup codes are 0 to "
          "8)"}},
        {"codes apart",
         spaced.str(),
         {"4:2: level 0, tile row 2: unknown tile codes ' ' and 19 more; the game skips them (tile codes are "
          "0 "
          "to 9, a and b)"}},
        {"narrower than a screen",
         narrow.str(),
         {"1:1: level 0 is 20 columns wide: a level needs at least 21, a screen and one more"}},
        {"the file ends in a level",
         cut,
         {"21:22: level 0 ends early: the file ends in monster row 4; the rows after it are missing"}},
        {"a row short, so the next header is read as one",
         short_of_rows.str() + flat(1).str(),
         {"46:1: level 0 has only 44 of its 45 rows before this header: the game reads the header as one of "
          "them"}},
    });
}

TEST(Check, MonstersAndPickups) {
    // The added code is the 101st character, column 100 counted from 0. It brings two reports at
    // the same place: one for the row's width and one for the monster that is lost.
    LevelText past_99 = flat(0, 100);
    past_99.monsters[12] += "2";
    // Here the row is only one longer than the level, so the pickup lies at column 21 of a level
    // whose columns are 0 to 20.
    LevelText past_end = flat();
    past_end.pickups[12] += "1";
    LevelText crowd = flat();
    for (int row = 0; row < 5; ++row) crowd.pickups[row] = std::string(21, '8');
    // Replacing a row of `monsters` or `pickups` leaves the tiles alone, so the grass of row 13
    // and the stone of row 14 are still there to bury what is placed in them.
    expect_checks({
        {"a monster in the ground",
         with(flat(), kMonsters, 13, "000001" + std::string(15, '0')).str(),
         {"30:6: level 0, monster row 13: a monster inside a wall (column 5)"}},
        {"a pickup in the stone",
         with(flat(), kPickups, 14, "00000003" + std::string(13, '0')).str(),
         {"46:8: level 0, pickup row 14: a pickup inside a wall (column 7)"}},
        {"a monster past column 99",
         past_99.str(),
         {"29:101: level 0, monster row 12: 101 columns; the game drops those past column 99",
          "29:101: level 0, monster row 12: a monster past column 99; the game drops it"}},
        {"a pickup past the level's right end",
         past_end.str(),
         {"44:22: level 0, pickup row 12: 22 columns; the level is 21 wide, as its last tile row",
          "44:22: level 0, pickup row 12: a pickup past the level's right end (column 21; the level is 21 "
          "wide)"}},
        {"101 pickups",
         crowd.str(),
         {"36:17: level 0: a 101st pickup; the game drops it and every one after it"}},
    });
}

TEST(Check, TheStartAndTheWayToTheEnd) {
    LevelText wall = flat();
    // The wall stands on the grass of row 13. The expected reach is column 8, two short of the
    // wall, and the report is placed at the level's header.
    wall.tiles[11][10] = wall.tiles[12][10] = 'b';  // two cells high: a jump rises one
    // The first two cases change one tile row each. The gap "a00" opens columns 1 and 2 and keeps
    // the row 21 wide, so no width report joins in.
    expect_checks({
        {"the start in a wall",
         with(flat(), kTiles, 12, "0b" + std::string(19, '0')).str(),
         {"14:2: level 0, tile row 12: the start (column 1) is inside a wall"}},
        {"no ground under the start",
         with(flat(), kTiles, 13, "a00" + std::string(18, 'a')).str(),
         {"15:2: level 0, tile row 13: no ground under the start (columns 1 and 2); the player falls from "
          "it"}},
        {"a wall too high to jump",
         wall.str(),
         {"1:1: level 0: no way to the right end: walking and jumping, the player gets no further than "
          "column 8"}},
    });
}

TEST(Check, NumbersAndMarks) {
    // Ends right after the number, with no newline, so the header line is still open at the end of
    // the file.
    const std::string open_header = flat().str() + "!1";
    expect_checks({
        {"levels out of order", flat(1).str() + flat(0).str(), {}},
        {"no level at all", "just words\n", {"1:1: no level 0: the game cannot start"}},
        {"a level missing",
         flat(0).str() + flat(2).str(),
         {"1:1: level 1 is missing: the file counts levels 0 to 1, one for each '!'",
          "47:1: level 2 is never played: the file counts levels 0 to 1 only, one for each '!'"}},
        {"a gap",
         flat(0).str() + flat(2).str() + flat(3).str(),
         {"1:1: level 1 is missing: the file counts levels 0 to 2, one for each '!'",
          "47:1: level 2 is never played: the game quits at the missing level 1",
          "93:1: level 3 is never played: the file counts levels 0 to 2 only, one for each '!'"}},
        {"several missing",
         flat(0).str() + flat(4).str() + flat(5).str(),
         {"1:1: levels 1 to 2 are missing: the file counts levels 0 to 2, one for each '!'",
          "47:1: level 4 is never played: the file counts levels 0 to 2 only, one for each '!'",
          "93:1: level 5 is never played: the file counts levels 0 to 2 only, one for each '!'"}},
        {"a level number again",
         flat(0).str() + flat(0).str(),
         {"1:1: level 1 is missing: the file counts levels 0 to 1, one for each '!'",
          "47:1: level 0 again: the game loads only the first one, on line 1"}},
        {"a stray '!'",
         flat(0).str() + "the end!\n",
         {"1:1: level 1 is missing: the file counts levels 0 to 1, one for each '!'",
          "47:8: stray '!': the game counts it as a level"}},
        {"a '!' taken for a header",
         "See !0 below\n" + flat(0).str(),
         {"1:5: stray '!': the game takes it for the header of level 0",
          "1:5: level 1 is missing: the file counts levels 0 to 1, one for each '!'",
          "2:1: level 0 again: the game loads only the first one, on line 1",
          "2:1: level 0 has only 0 of its 45 rows before this header: the game reads the header as one of "
          "them"}},
        {"a header that never ends",
         open_header,
         {"47:1: level 1's header line does not end: the game cannot load it"}},
        {"a 0x1A byte",
         flat(0).str() + "\x1a" + flat(1).str(),
         {"47:1: a 0x1A byte ends the file for the game: what follows is never read"}},
    });
}

TEST(Check, TheShippedLevelsAreClean) {
    level_test::Folder folder;
    // Run without --quick, so the autoplay bot must get through the shipped levels too. The
    // quoting keeps a source path with spaces in one piece.
    const level_test::Result check =
        folder.level_tool("check " + tublo_test::shell_quote(TUBLO_SOURCE_DIR "/data/levels.dat"));
    // The reports are added to the failure message, since the exit code alone would not tell which
    // level is at fault.
    EXPECT_EQ(0, check.code) << check.out << check.err;
    EXPECT_EQ("", check.out);
}

// Wave on wave of monsters in a flat corridor, and no weapon: walking and jumping reach the
// end, but no one gets there alive.
TEST(Check, ALevelTheBotCannotFinishIsFound) {
    // Two blocks of 12 columns by 4 rows, 96 monsters in all: columns 4 to 15 in rows 5 to 8,
    // columns 16 to 27 in rows 9 to 12. Each row must add up to 40 characters (4 + 12 + 24 and 16
    // + 12 + 12), or a width report would appear as well.
    LevelText horde = flat(0, 40);
    for (int row = 5; row < 9; ++row)
        horde.monsters[row] = "0000" + std::string(12, '1') + std::string(24, '0');
    for (int row = 9; row < 13; ++row)
        horde.monsters[row] = std::string(16, '0') + std::string(12, '1') + "000000000000";
    level_test::Folder folder;
    folder.write("levels.dat", horde.str());
    const level_test::Result r = folder.level_tool("check levels.dat");
    EXPECT_EQ(1, r.code);
    // The column is how far the bot got, so a change in how it plays can move this number without
    // the check being wrong.
    EXPECT_EQ(
        "levels.dat:1:1: level 0: the autoplay bot found no way past the monsters to the right end; it got "
        "as far "
        "as column 4\n",
        r.out);
    // Without playing, nothing is wrong with it.
    EXPECT_EQ(0, folder.level_tool("check --quick levels.dat").code);
}

// Exit code 2 keeps "could not check" apart from 1, "checked and found problems". The reason goes
// to stderr, where expect_checks wants nothing.
TEST(Check, AFileThatCannotBeReadIsExitCode2) {
    level_test::Folder folder;
    level_test::Result r = folder.level_tool("check missing.dat");
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("tublo-level: cannot read missing.dat: No such file or directory\n", r.err);
    // Writing a file below it is what creates the folder `sub`, which is then passed in place of a
    // level file.
    folder.write("sub/levels.dat", flat().str());
    r = folder.level_tool("check sub");
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("tublo-level: cannot read sub: a folder\n", r.err);
    EXPECT_EQ("", r.out);
}

}  // namespace
