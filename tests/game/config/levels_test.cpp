// The level loader over small levels.dat fixtures: widths, the bytes each block takes or
// ignores, headers and how levels are found, text-mode line ends and 0x1A, the grid's and
// the tables' limits, and the level count.
#include <gtest/gtest.h>
#include <headless.h>

#include <cstring>
#include <string>

#include "CONFIG.h"
#include "level_writer.h"
#include "temp_folder.h"
#include "tublo.h"
#include "fresh_start.h"

namespace {

using tublo_test::LevelText;

// The world tables as GameInit leaves them before a load (grid zero, as at program start).
void ClearWorld() {
    // Zeroing whole tables clears every active flag, and Load_Level fills only free records, so
    // each later load starts again at record 0.
    memset(dungeon1, 0, sizeof(dungeon1));
    memset(monsters, 0, sizeof(monsters));
    memset(pickups, 0, sizeof(pickups));
    // No width used here can give -999 (even 10 columns give -11), so a load that left LevelLength
    // unset would show in the length checks.
    LevelLength = -999;
}

// Each active flag adds 0 or 1. The whole table is counted, not just its first records, so a
// monster placed in an unexpected record is noticed too.
int ActiveMonsters() {
    int n = 0;
    for (const monster_info& m : monsters) n += m.active;
    return n;
}

int ActivePickups() {
    int n = 0;
    for (const pickup_info& p : pickups) n += p.active;
    return n;
}

// Each test has its own folder, in which Write puts the levels.dat that the loader opens by name.
// Nothing is written beforehand, which MissingFile depends on.
class Levels : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
        // This covers a test's first load only. Tests that loop over rows call ClearWorld again
        // each time, because Load_Level leaves old grid cells and active records in place.
        ClearWorld();
    }
    void Write(const std::string& text) { dir.write("levels.dat", text); }
    tublo_test::WorkingFolder dir;
};

// The length is the width minus 21 with no lower limit: 100 gives 79, 21 gives 0, and 10 gives
// -11.
TEST_F(Levels, LevelLengthIsTheLastRowsWidthLess21) {
    const struct {
        int width;
        int length;
    } rows[] = {{100, 79}, {60, 39}, {21, 0}, {10, -11}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        ClearWorld();
        Write(LevelText(0, row.width).str());
        ASSERT_TRUE(Load_Level(0));
        EXPECT_EQ(row.length, LevelLength);
    }
}

TEST_F(Levels, TileRowsTakeOnlyCodeBytes) {
    LevelText level;
    level.tiles[0] = "1 2 3 a b";  // spaces take no column
    level.tiles[1] = "1A2B3ab9";   // upper-case letters are not codes
    Write(level.str());
    ASSERT_TRUE(Load_Level(0));
    // Digits stand for themselves and 'a' and 'b' for 10 and 11. Row 0 stores five codes, so
    // column 5 still holds the zero from ClearWorld; row 1 skips 'A' and 'B', stores six, and
    // leaves column 6 zero.
    const int row0[] = {1, 2, 3, 10, 11, 0};
    const int row1[] = {1, 2, 3, 10, 11, 9, 0};
    for (int c = 0; c < 6; c++) EXPECT_EQ(row0[c], dungeon1[0][c]) << "row 0 column " << c;
    for (int c = 0; c < 7; c++) EXPECT_EQ(row1[c], dungeon1[1][c]) << "row 1 column " << c;
    EXPECT_EQ(1, dungeon1[2][99]);
    // The two short rows at the top do not matter: the last row is 100 wide, so the length is 79.
    EXPECT_EQ(79, LevelLength);
}

// '1' places a monster with direction 0 and '2' one with direction 1, while '0' only moves on a
// column. Other bytes are skipped without counting: in "0x 02" the 'x' and the space drop out, so
// the '2' stands in column 2, at x = 64.
TEST_F(Levels, MonsterRowBytes) {
    const struct {
        const char* row;
        int column;
        int direction;
    } rows[] = {
        {"001", 2, 0}, {"031", 1, 0},  // '3' takes no column
        {"0.1", 1, 0}, {"2", 0, 1},   {"0x 02", 2, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ClearWorld();
        LevelText level;
        level.monsters[5] = row.row;
        Write(level.str());
        ASSERT_TRUE(Load_Level(0));
        ASSERT_EQ(1, ActiveMonsters());
        const monster_info& m = monsters[0];
        EXPECT_EQ(32 * row.column, m.x);
        EXPECT_EQ(32 * 5, m.y);
        EXPECT_EQ(row.direction, m.direction);
        EXPECT_EQ(4, m.hp);
        EXPECT_EQ(0, m.animnum);
        EXPECT_EQ(0, m.jumpstate);
        EXPECT_FALSE(m.jumping);
        EXPECT_FALSE(m.engaged);
    }
}

// Digits 1 to 8 give types 0 to 7. A '9' is no pickup and takes no column, so in "9x1" the '1'
// lands in column 0 with type 0, and in "0a9B3" the '3' lands in column 1 with type 2.
TEST_F(Levels, PickupRowBytes) {
    const struct {
        const char* row;
        int column;
        int type;
    } rows[] = {{"9x1", 0, 0}, {"08", 1, 7}, {"0a9B3", 1, 2}, {"0000007", 6, 6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        ClearWorld();
        LevelText level;
        level.pickups[14] = row.row;
        Write(level.str());
        ASSERT_TRUE(Load_Level(0));
        ASSERT_EQ(1, ActivePickups());
        EXPECT_EQ(32 * row.column, pickups[0].x);
        EXPECT_EQ(32 * 14, pickups[0].y);
        EXPECT_EQ(row.type, pickups[0].type);
    }
}

TEST_F(Levels, RecordsFillInFileOrderFromFreeEntries) {
    LevelText level;
    level.monsters[0] = "0001";
    level.monsters[1] = "2";
    level.pickups[3] = "0102";
    Write(level.str());
    // This has to come after SetUp's clearing. The file's two monsters then go to records 1 and 2,
    // and the count of 3 includes this one.
    monsters[0].active = true;  // taken: the loader only uses free records
    ASSERT_TRUE(Load_Level(0));
    EXPECT_EQ(96, monsters[1].x);
    EXPECT_EQ(0, monsters[1].y);
    EXPECT_EQ(0, monsters[2].x);
    EXPECT_EQ(32, monsters[2].y);
    EXPECT_EQ(3, ActiveMonsters());
    EXPECT_EQ(32, pickups[0].x);
    EXPECT_EQ(0, pickups[0].type);
    EXPECT_EQ(96, pickups[1].x);
    EXPECT_EQ(1, pickups[1].type);
}

// A header's number is a single byte, so "!10" names level 1 and no file can supply level 10.
TEST_F(Levels, HeadersAndFindingALevel) {
    const auto level = [](int n, char tile) { return LevelText(n, 100, tile).str(); };
    LevelText untitled(0, 100, '5');
    untitled.header = "!\nbbbbbbbbbb\n";  // the LF is the number byte; the next line is the title
    LevelText letter(0, 100, '6');
    letter.header = "!x not a digit\n";
    const struct {
        const char* what;
        std::string file;
        int level;
        bool loads;
        int row0, row1;  // dungeon1[0][0] and dungeon1[1][0] afterwards
    } rows[] = {
        {"'!' and a letter is level 0", letter.str(), 0, true, 6, 6},
        {"'!' alone on its line is level 0", untitled.str(), 0, true, 5, 5},
        {"the first of two headers with one number", level(1, '1') + level(1, '2'), 1, true, 1, 1},
        {"level 3 loads", level(0, '1') + level(1, '2') + level(2, '3') + level(3, '4'), 3, true, 4, 4},
        {"level 9 loads", level(9, '9'), 9, true, 9, 9},
        {"level 10 is refused", level(0, '1') + "!10\n" + level(1, '2'), 10, false, 0, 0},
        {"a negative level is refused", level(0, '1'), -1, false, 0, 0},
        {"no header with that number", level(0, '1') + level(1, '2'), 2, false, 0, 0},
        // The scan meets the comment's "!2"; level 0's header line is then tile row 0.
        {"a '!' in a comment is a header", "comment !2 here\n" + level(0, '7'), 2, true, 0, 7},
        {"the file ends before the header's line feed", "!0 level", 0, false, 0, 0},
        {"an empty file", "", 0, false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ClearWorld();
        Write(row.file);
        EXPECT_EQ(row.loads, Load_Level(row.level));
        // Rows that fail expect zeros in both cells, so a refused load must leave the cleared grid
        // alone. For the comment's "!2", the 0 and 7 show the tiles pushed down by one row.
        EXPECT_EQ(row.row0, dungeon1[0][0]);
        EXPECT_EQ(row.row1, dungeon1[1][0]);
    }
}

TEST_F(Levels, MissingFile) {
    // A missing file counts as 0, unlike an empty one, which gives -1.
    EXPECT_EQ(0, GetNumberofLevels());
    EXPECT_FALSE(Load_Level(0));
}

// The result is the number of '!' bytes less one, which is the last level's number when levels run
// from 0: three headers give 2, and one more '!' in a comment gives 3.
TEST_F(Levels, CountsEveryExclamationMark) {
    const std::string three = LevelText(0).str() + LevelText(1).str() + LevelText(2).str();
    const struct {
        const char* what;
        std::string file;
        int count;
    } rows[] = {
        {"empty file", "", -1},
        {"no header", "just text\n", -1},
        {"levels 0, 1 and 2", three, 2},
        {"a '!' in a comment counts", "Tublo levels!\n" + three, 3},
        {"0x1A ends the count", LevelText(0).str() + "\x1a" + LevelText(1).str(), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Write(row.file);
        EXPECT_EQ(row.count, GetNumberofLevels());
    }
}

TEST_F(Levels, CrLfLoadsLikeLf) {
    LevelText level(0, 40, 'a');
    level.tiles[3] = "0123456789ab";
    level.monsters[7] = "0120";
    level.pickups[2] = "0345";
    std::string lf = level.str(), crlf;
    for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);

    Write(lf);
    ASSERT_TRUE(Load_Level(0));
    int grid[LEVEL_ROWS][LEVEL_COLS];
    memcpy(grid, dungeon1, sizeof(grid));
    monster_info mons[MAX_MONSTERS];
    memcpy(mons, monsters, sizeof(mons));
    pickup_info picks[MAX_PICKUPS];
    memcpy(picks, pickups, sizeof(picks));
    int length = LevelLength;

    // Without this the first load's records would still be active and the second would fill later
    // ones, while leftover tiles could hide a failure to store them.
    ClearWorld();
    Write(crlf);
    ASSERT_TRUE(Load_Level(0));
    // Raw bytes can be compared because ClearWorld zeroed both tables, padding included, before
    // each load.
    EXPECT_EQ(0, memcmp(grid, dungeon1, sizeof(grid)));
    EXPECT_EQ(0, memcmp(mons, monsters, sizeof(mons)));
    EXPECT_EQ(0, memcmp(picks, pickups, sizeof(picks)));
    EXPECT_EQ(length, LevelLength);
    // 40 columns less 21; a carriage return counted as a column would give 20.
    EXPECT_EQ(19, LevelLength);
}

TEST_F(Levels, CtrlZInsideABlockEndsTheLevelThere) {
    LevelText level(0, 100, '3');
    level.monsters[0] = "1";
    // The literal is split because a '1' straight after \x1a would be read as part of the same hex
    // escape.
    level.monsters[5] =
        "00\x1a"
        "1";
    level.monsters[10] = "2";
    level.pickups[0] = "1";
    Write(level.str());
    // The load still succeeds, since all the tile rows come before the 0x1A.
    ASSERT_TRUE(Load_Level(0));
    EXPECT_EQ(1, ActiveMonsters());  // the row-0 monster; nothing after the 0x1A
    EXPECT_EQ(0, ActivePickups());
    EXPECT_EQ(3, dungeon1[14][99]);
    EXPECT_EQ(79, LevelLength);
}

TEST_F(Levels, NarrowerLevelKeepsTheWiderLevelsCodesBeyondIt) {
    Write(LevelText(0, 100, '1').str() + LevelText(1, 30, '2').str());
    ASSERT_TRUE(Load_Level(0));
    // The world is deliberately not cleared between the loads. Level 1 writes columns 0 to 29
    // only, so level 0's codes remain from column 30 on.
    ASSERT_TRUE(Load_Level(1));
    EXPECT_EQ(9, LevelLength);
    for (int r = 0; r < LEVEL_ROWS; r++) {
        EXPECT_EQ(2, dungeon1[r][29]) << r;
        EXPECT_EQ(1, dungeon1[r][30]) << r;
        EXPECT_EQ(1, dungeon1[r][99]) << r;
    }
}

TEST_F(Levels, RowsBeyondTheGridsWidthAreCut) {
    LevelText level(0, 100, '1');
    level.tiles[0] = std::string(150, '5');
    level.tiles[1] = "";  // keeps its zeros unless row 0 spills into it
    level.tiles[14] = std::string(150, '6');
    Write(level.str());
    ASSERT_TRUE(Load_Level(0));
    // The last row has 150 codes but only the 100 that fit count, so the length is 79 and not 129.
    EXPECT_EQ(79, LevelLength);
    for (int c = 0; c < LEVEL_COLS; c++) {
        EXPECT_EQ(5, dungeon1[0][c]) << c;
        EXPECT_EQ(0, dungeon1[1][c]) << c;
        EXPECT_EQ(6, dungeon1[14][c]) << c;
    }
}

TEST_F(Levels, MonstersBeyondTheHundredthAreDropped) {
    LevelText level;
    for (std::string& row : level.monsters) row = "1111111111";  // 150 monsters
    level.pickups[0] = "00001";
    Write(level.str());
    ASSERT_TRUE(Load_Level(0));
    EXPECT_EQ(MAX_MONSTERS, ActiveMonsters());
    // Ten monsters a row fill records 0 to 99 from rows 0 to 9, so the last one kept stands in
    // column 9 of row 9.
    EXPECT_EQ(9 * 32, monsters[99].x);
    EXPECT_EQ(9 * 32, monsters[99].y);
    // The dropped monsters' rows are still read through, so the pickup block is found where it
    // should be.
    EXPECT_EQ(1, ActivePickups());
    EXPECT_EQ(4 * 32, pickups[0].x);
}

// Objects stand on the grid like tiles: past column 99 a monster or pickup byte places
// nothing and takes no record, so nothing can stand where 32 * column runs off the int.
TEST_F(Levels, ObjectsPastTheGridsLastColumnAreIgnored) {
    LevelText level;
    level.monsters[3] = std::string(99, '0') + "2" + "1111" + "2";  // column 99, then 100 on
    level.pickups[4] = std::string(99, '0') + "5" + "1" + "8";
    level.monsters[5] = std::string(60, '0') + std::string(60, '1');  // columns 60 to 119
    level.pickups[6] = std::string(60, '0') + std::string(60, '3');
    Write(level.str());
    ASSERT_TRUE(Load_Level(0));
    // One monster from row 3 and 40 from row 5, whose columns 60 to 99 fit while the other 20 are
    // ignored.
    EXPECT_EQ(1 + 40, ActiveMonsters());
    EXPECT_EQ(1 + 40, ActivePickups());
    EXPECT_EQ(99 * 32, monsters[0].x);
    EXPECT_EQ(3 * 32, monsters[0].y);
    EXPECT_EQ(1, monsters[0].direction);
    EXPECT_EQ(99 * 32, pickups[0].x);
    EXPECT_EQ(4, pickups[0].type);
    // Record 1 already belongs to row 5, which shows that the five bytes past column 99 in row 3
    // used up no records.
    EXPECT_EQ(60 * 32, monsters[1].x);
    EXPECT_EQ(99 * 32, monsters[40].x);
    EXPECT_EQ(99 * 32, pickups[40].x);
    // Free records are checked as well; they pass with the x of 0 that ClearWorld gave them.
    for (const monster_info& m : monsters) EXPECT_LT(m.x, LEVEL_COLS * 32);
    for (const pickup_info& p : pickups) EXPECT_LT(p.x, LEVEL_COLS * 32);
}

}  // namespace
