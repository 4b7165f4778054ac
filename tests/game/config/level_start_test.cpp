// The --level start option's level file (win32/level_start.h) read by the game's own loader:
// from every level N a file can start at, the game loads the new file's levels 0, 1, 2...
// exactly as it would have loaded N, N+1, N+2... of the real one, one after the other on the
// same grid, counts as many levels, and quits or shows the closing message where it would
// have. Files with the loader's quirks: levels out of order, stray '!', a '!' header inside
// rows, duplicates, a gap, CR LF lines and 0x1A, a level the file ends inside. Then the
// refusals, and the file served as levels.dat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CONFIG.h"
#include "fresh_start.h"
#include "level_writer.h"
#include "temp_folder.h"
#include "tublo.h"
#include "win32/level_start.h"

namespace {

using tublo_test::LevelText;

// What one load left in the world.
struct Loaded {
    bool ok;
    std::vector<int> grid;
    int level_length;
    std::vector<int> things;  // x, y, direction of each monster, then -1, then x, y, type of each pickup

    bool operator==(const Loaded& o) const {
        return ok == o.ok && grid == o.grid && level_length == o.level_length && things == o.things;
    }
};

// The levels first, first + 1, ... up to the file's last, as the game plays them: one grid
// (cleared at the start only), the tables cleared before each load, ending at a failed load.
std::vector<Loaded> play(int first) {
    std::memset(dungeon1, 0, sizeof dungeon1);
    LevelLength = -999;
    std::vector<Loaded> out;
    for (int level = first; level <= GetNumberofLevels(); ++level) {
        for (monster_info& m : monsters) m.active = false;
        for (pickup_info& p : pickups) p.active = false;
        Loaded l{Load_Level(level),
                 std::vector<int>(&dungeon1[0][0], &dungeon1[0][0] + 15 * 100),
                 LevelLength,
                 {}};
        for (const monster_info& m : monsters)
            if (m.active) l.things.insert(l.things.end(), {m.x, m.y, m.direction});
        l.things.push_back(-1);
        for (const pickup_info& p : pickups)
            if (p.active) l.things.insert(l.things.end(), {p.x, p.y, p.type});
        out.push_back(l);
        if (!l.ok) break;
    }
    return out;
}

// Level `number` filled with `tile`, a monster at row 3, column 2 + number and a pickup below it.
LevelText marked(int number, char tile, int width = 30) {
    LevelText level(number, width, tile);
    level.header = "!" + std::to_string(number) + " level " + std::to_string(number) + "\n";
    level.monsters[3][2 + number] = '2';
    level.pickups[4][2 + number] = '3';
    return level;
}

std::string levels(std::initializer_list<int> numbers) {
    std::string out = "a few levels\n";
    for (int n : numbers) out += marked(n, static_cast<char>('1' + n)).str();
    return out;
}

class LevelStart : public ::testing::Test {
protected:
    void SetUp() override { tublo_test::fresh_start(); }
    tublo_test::WorkingFolder dir_;
};

TEST_F(LevelStart, EveryStartLoadsAsTheGameWouldHavePlayedOnFromThere) {
    LevelText narrow = marked(1, '4', 24);
    LevelText in_rows = marked(0, '7');
    in_rows.tiles[5] = "00!2" + std::string(26, '0');  // the scan meets "!2" before level 2's header
    LevelText open0 = marked(0, '9');
    open0.pickups.resize(6);  // the file ends in its pickup rows
    std::string crlf;
    for (char c : levels({0, 1})) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const struct {
        const char* what;
        std::string file;
    } files[] = {
        {"levels 0, 1, 2", levels({0, 1, 2})},
        {"out of order", levels({2, 0, 1})},
        {"a narrower level after a wider one",
         marked(0, '3', 60).str() + narrow.str() + marked(2, '5').str()},
        {"'!' in a comment and a title",
         "Levels!\n" + levels({0}) + "!1 Wow!\n" + marked(1, 'a').str().substr(11)},
        {"a header inside rows", in_rows.str() + marked(1, '8').str() + marked(2, '9').str()},
        {"duplicates", levels({0, 1, 0, 1, 2})},
        {"a gap", levels({0, 1, 3})},
        {"CR LF lines and a 0x1A", crlf + "\x1a" + marked(2, '2').str()},
        {"'!x' is level 0", "!x odd\n" + marked(0, '5').str().substr(10) + marked(1, '6').str()},
        {"the file ends inside level 0", marked(1, '2').str() + marked(2, '3').str() + open0.str()},
        {"more '!' than levels", levels({0, 1}) + "!!!!"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        dir_.write("levels.dat", f.file);
        const int last = GetNumberofLevels();
        int starts = 0;
        for (int n = 0; n <= 9; ++n) {
            SCOPED_TRACE("--level " + std::to_string(n));
            dir_.write("levels.dat", f.file);
            const std::vector<Loaded> real = play(n);
            std::string why;
            const std::optional<std::string> view = tublo::levels::from_level(f.file, n, &why);
            ASSERT_EQ(n <= last && real[0].ok, view.has_value()) << why;
            if (!view) continue;
            ++starts;
            dir_.write("levels.dat", *view);
            EXPECT_EQ(last - n, GetNumberofLevels());
            EXPECT_TRUE(real == play(0));
        }
        EXPECT_GE(starts, 1);
    }
}

TEST_F(LevelStart, RefusesAStartTheGameNeverGetsTo) {
    LevelText open0 = marked(0, '1');
    open0.pickups.resize(10);
    open0.pickups[8] = "!1";  // level 1 starts inside level 0's last rows: both run to the end
    const struct {
        std::string file;
        int level;
        const char* why;
    } rows[] = {
        {"", 0, "it holds no level"},
        {levels({0, 1}), 2, "the game plays its levels 0 to 1 only (one for each '!' in it)"},
        {levels({0, 2}), 1, "the game finds no level 1 in it"},
        {open0.str(), 0, "it ends inside more than one of the levels from 0 on"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        std::string why;
        EXPECT_FALSE(tublo::levels::from_level(row.file, row.level, &why));
        EXPECT_EQ(row.why, why);
    }
    // Level 1 of the same file still starts: only level 1 runs to the end from there.
    EXPECT_TRUE(tublo::levels::from_level(open0.str(), 1, nullptr));
}

TEST_F(LevelStart, IsServedAsLevelsDatAndReadAfreshAtEachOpen) {
    dir_.write("levels.dat", levels({0, 1, 2}));
    std::string why;
    ASSERT_TRUE(tublo::levels::serve_levels("", 1, &why)) << why;
    EXPECT_EQ(1, GetNumberofLevels());
    ASSERT_TRUE(Load_Level(0));
    EXPECT_EQ(2, dungeon1[0][0]);  // level 1's tiles
    dir_.write("levels.dat", levels({0, 1, 2, 3}));
    EXPECT_EQ(2, GetNumberofLevels());
    dir_.remove("levels.dat");
    EXPECT_FALSE(Load_Level(0));

    // Another file, as it is or from a level.
    dir_.write("mine.txt", levels({0, 1}));
    ASSERT_TRUE(tublo::levels::serve_levels("mine.txt", -1, &why)) << why;
    EXPECT_EQ(1, GetNumberofLevels());
    EXPECT_FALSE(tublo::levels::serve_levels("mine.txt", 2, &why));
    EXPECT_EQ("mine.txt: the game plays its levels 0 to 1 only (one for each '!' in it)", why);
    EXPECT_FALSE(tublo::levels::serve_levels("none.txt", 0, &why));
    EXPECT_EQ("cannot read none.txt", why);
    EXPECT_FALSE(tublo::levels::serve_levels("", 0, &why));
    EXPECT_EQ("there is no levels.dat", why);
}

}  // namespace
