// Malformed files for both readers: random bytes (weighted towards the bytes the formats
// use) and every truncation of a good level file. Nothing may crash or reach outside the
// tables (the sanitizer builds watch), and the results must still follow the rules.
#include <gtest/gtest.h>
#include <headless.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "CONFIG.h"
#include "level_writer.h"
#include "temp_folder.h"
#include "tublo.h"
#include "fresh_start.h"

namespace {

using tublo_test::LevelText;

std::string RandomBytes(std::mt19937& rng, const std::string& alphabet, size_t max_len) {
    std::uniform_int_distribution<size_t> len(0, max_len);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out(len(rng), '\0');
    for (char& ch : out) ch = pick(rng) ? alphabet[letter(rng)] : static_cast<char>(byte(rng));
    return out;
}

// The '!' bytes the level count sees: everything before the first 0x1A.
int Headers(const std::string& file) {
    std::string data = file.substr(0, file.find('\x1a'));
    return static_cast<int>(std::count(data.begin(), data.end(), '!'));
}

void ClearWorld() {
    memset(dungeon1, 0, sizeof(dungeon1));
    memset(monsters, 0, sizeof(monsters));
    memset(pickups, 0, sizeof(pickups));
    LevelLength = 0;
}

class Sweep : public ::testing::Test {
protected:
    void SetUp() override { tublo_test::fresh_start(); }
    tublo_test::WorkingFolder dir;
};

TEST_F(Sweep, RandomLevelFiles) {
    std::mt19937 rng(1234);
    for (int i = 0; i < 300; i++) {
        std::string file = RandomBytes(rng, "!!0123456789ab\n\n\n\r .", 4000);
        dir.write("levels.dat", file);
        SCOPED_TRACE(i);
        EXPECT_EQ(Headers(file) - 1, GetNumberofLevels());
        ClearWorld();
        for (int level = -1; level <= 10; level++) Load_Level(level);
        EXPECT_GE(LevelLength, -21);
        EXPECT_LE(LevelLength, 79);
    }
}

TEST_F(Sweep, EveryTruncationOfAGoodFile) {
    LevelText first(0, 30, 'a');
    first.monsters[3] = "0102";
    first.pickups[9] = "0012345678";
    const std::string good = first.str() + LevelText(1, 25, 'b').str();
    const size_t header0 = first.header.size();
    const size_t header1 = first.str().size() + LevelText(1).header.size();
    for (size_t len = 0; len <= good.size(); len++) {
        SCOPED_TRACE(len);
        std::string cut = good.substr(0, len);
        dir.write("levels.dat", cut);
        EXPECT_EQ(Headers(cut) - 1, GetNumberofLevels());
        ClearWorld();
        // A level loads once its whole header line is there, however little follows it.
        EXPECT_EQ(len >= header0, Load_Level(0));
        EXPECT_EQ(len >= header1, Load_Level(1));
    }
}

TEST_F(Sweep, RandomSettingsFiles) {
    std::mt19937 rng(99);
    const std::string alphabet =
        "directsound midimusic cdtrack pixeldepth targetmspf usetimer true=;\n\n\t 0123456789-+[]";
    for (int i = 0; i < 300; i++) {
        dir.write("tublo.ini", RandomBytes(rng, alphabet, 1500));
        SCOPED_TRACE(i);
        config = config_info{};
        ASSERT_TRUE(Load_Config());
        EXPECT_TRUE(config.bpp == 8 || config.bpp == 16 || config.bpp == 24 || config.bpp == 32);
        EXPECT_GE(config.mspf, 1);
        EXPECT_LE(config.mspf, 1000);
    }
    for (CfgStrings* e = CfgData; e->name != NULL; e++) {
        free(e->data);
        e->data = NULL;
    }
}

}  // namespace
