// The settings reader: each row writes a tublo.ini, runs Load_Config and compares every field
// of config with what the file's lines must give. Also the raw value texts of CfgRead, the
// conversions, and a missing file.
#include <gtest/gtest.h>
#include <headless.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "CONFIG.h"
#include "temp_folder.h"
#include "fresh_start.h"

namespace {

// config and the game's key table as they are when the program starts.
void ResetSettings() {
    // CfgRead hands out heap strings through the data pointers of this table, and the entry whose
    // name is NULL ends it. An entry that was never filled holds NULL, which free accepts.
    for (CfgStrings* e = CfgData; e->name != NULL; e++) {
        free(e->data);
        // The pointer must be cleared with the free: this function runs again before each row and
        // in TearDown, and a stale pointer would then be freed a second time.
        e->data = NULL;
    }
    config = config_info{};
}

// What a file with no usable line gives.
config_info Defaults() {
    // The switches keep their value-initialised state here, so a row names only the ones its file
    // turns on.
    config_info c{};
    c.cdtrack = 0;
    // 8 is also the result for a pixeldepth that is not accepted, such as 15.
    c.bpp = 8;
    // 25 also replaces a targetmspf outside 1 to 1000; 0, -5 and 1001 all end up here.
    c.mspf = 25;
    return c;
}

// EXPECT rather than ASSERT lets one run report every field that differs. A field added to
// config_info needs its own line here, or no row will notice it.
void ExpectConfig(const config_info& want, const config_info& got) {
    EXPECT_EQ(want.useds, got.useds) << "useds";
    EXPECT_EQ(want.usemidi, got.usemidi) << "usemidi";
    EXPECT_EQ(want.usecd, got.usecd) << "usecd";
    EXPECT_EQ(want.usewav, got.usewav) << "usewav";
    EXPECT_EQ(want.usetimer, got.usetimer) << "usetimer";
    EXPECT_EQ(want.cdtrack, got.cdtrack) << "cdtrack";
    EXPECT_EQ(want.bpp, got.bpp) << "bpp";
    EXPECT_EQ(want.mspf, got.mspf) << "mspf";
}

// A line of 200 characters whose second 129-character piece starts with a key: the first
// 129 characters are a comment, so the key only counts when the line is split there.
std::string LongLine() {
    // The semicolon and 128 x's fill indices 0 to 128, so "cdtrack 7" starts at index 129, the
    // 130th character.
    std::string line = ";" + std::string(128, 'x') + "cdtrack 7";
    // The text is 129 + 9 = 138 characters long by now, so 62 spaces bring it to 200. The line
    // feed is added afterwards and is not part of the 200.
    line += std::string(200 - line.size(), ' ');
    return line + "\n";
}

// One row of the table. The expectation is a plain function pointer, so the lambdas in the rows
// cannot capture anything.
struct SettingsCase {
    const char* what;
    // Built from literals in most rows, so a NUL byte inside a literal would cut the text short
    // there.
    std::string ini;
    void (*expect)(config_info& c);  // changes from Defaults()
};

// An empty lambda body means the file must give exactly Defaults(). The range rows stand on both
// sides of a limit: 1000 is kept and 1001 is not, 1 is kept and 0 is not.
const SettingsCase kCases[] = {
    {"empty file", "", [](config_info&) {}},
    {"comments and blank lines only", "; Tublo\n\n   \n\t; directsound = true\n", [](config_info&) {}},
    {"every key",
     "directsound = true\nmidimusic = true\ncdmusic = true\nwavemusic = true\ncdtrack = 4\n"
     "pixeldepth = 16\nusetimer = true\ntargetmspf = 20\n",
     [](config_info& c) {
         // Each value differs from Defaults() (4 against 0, 16 against 8, 20 against 25), so a key
         // that is not read shows up as a mismatch.
         c.useds = c.usemidi = c.usecd = c.usewav = c.usetimer = true;
         c.cdtrack = 4;
         c.bpp = 16;
         c.mspf = 20;
     }},
    {"keys in any case, True and TRUE", "DirectSound = true\nMIDIMUSIC=True\nCdMusic TRUE\n",
     [](config_info& c) { c.useds = c.usemidi = c.usecd = true; }},
    {"other switch words are false",
     "directsound = tRUE\nmidimusic = yes\ncdmusic = on\nwavemusic = 1\nusetimer = false\n",
     [](config_info&) {}},
    {"a tab before '=' becomes part of the key", "directsound\t= true\n", [](config_info&) {}},
    {"a tab after '=' or after a space is passed over", "directsound =\ttrue\nmidimusic \ttrue\n",
     [](config_info& c) { c.useds = c.usemidi = true; }},
    {"a single space separates key and value", "directsound true\n", [](config_info& c) { c.useds = true; }},
    {"two '=' straight after the key", "directsound==true\n", [](config_info& c) { c.useds = true; }},
    {"two '=' after a space leave one in the value", "directsound ==true\n", [](config_info&) {}},
    {"'=' and spaces before the key are passed over", "  = =directsound = true\n",
     [](config_info& c) { c.useds = true; }},
    {"depth 15 becomes 8", "pixeldepth = 15\n", [](config_info&) {}},
    {"depth 16 stands", "pixeldepth = 16\n", [](config_info& c) { c.bpp = 16; }},
    {"depth 24 stands", "pixeldepth = 24\n", [](config_info& c) { c.bpp = 24; }},
    {"depth 32 stands", "pixeldepth = 32\n", [](config_info& c) { c.bpp = 32; }},
    {"target 0 becomes 25", "targetmspf = 0\n", [](config_info&) {}},
    {"target 1001 becomes 25", "targetmspf = 1001\n", [](config_info&) {}},
    {"target -5 becomes 25", "targetmspf = -5\n", [](config_info&) {}},
    {"target 1 stands", "targetmspf = 1\n", [](config_info& c) { c.mspf = 1; }},
    {"target 1000 stands", "targetmspf = 1000\n", [](config_info& c) { c.mspf = 1000; }},
    {"track 3 followed by letters", "cdtrack = 3abc\n", [](config_info& c) { c.cdtrack = 3; }},
    {"track has no range check", "cdtrack = -258\n", [](config_info& c) { c.cdtrack = -258; }},
    {"a comment after a value", "directsound = true ; sound on\ncdtrack = 5;five\n",
     [](config_info& c) {
         // GetBool refuses "true " with a trailing space, so this holds only if the blank before
         // the semicolon is dropped too. The second line has no blank before its semicolon.
         c.useds = true;
         c.cdtrack = 5;
     }},
    {"an inner space stays in the value", "directsound = true please\n", [](config_info&) {}},
    {"the same key twice: the second line counts",
     "pixeldepth 16\npixeldepth 24\ndirectsound true\ndirectsound no\n", [](config_info& c) { c.bpp = 24; }},
    {"a section title and an unknown key change nothing", "[sound]\ndirectsound = true\nvolume = 11\n",
     [](config_info& c) { c.useds = true; }},
    {"a key with no value", "directsound\npixeldepth =\n", [](config_info&) {}},
    {"CR LF lines", "directsound = true\r\ncdtrack = 6\r\n",
     [](config_info& c) {
         // The switch is the line that matters here: a CR left in the value would make it false,
         // while GetInt would stop at the CR and still give 6.
         c.useds = true;
         c.cdtrack = 6;
     }},
    {"last line without a line feed", "cdtrack 9", [](config_info& c) { c.cdtrack = 9; }},
    {"0x1A ends the data", "cdtrack 9\n\x1apixeldepth 16\n", [](config_info& c) { c.cdtrack = 9; }},
    {"a 200-character line is split at its 130th character", LongLine(),
     [](config_info& c) { c.cdtrack = 7; }},
};

// config and CfgData are globals that outlive a test, so they are reset on both sides of it. The
// folder member is built before SetUp and destroyed after TearDown.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
        ResetSettings();
    }
    void TearDown() override { ResetSettings(); }
    tublo_test::WorkingFolder dir;
};

TEST_F(Settings, EachLineRule) {
    for (const SettingsCase& row : kCases) {
        SCOPED_TRACE(row.what);
        // All rows share the same globals; without this a value from the row before could make the
        // next one pass.
        ResetSettings();
        dir.write("tublo.ini", row.ini);
        config_info want = Defaults();
        row.expect(want);
        // Even an empty file counts as loaded. A failure here ends the whole loop, while a wrong
        // field in ExpectConfig lets the later rows run.
        ASSERT_TRUE(Load_Config());
        ExpectConfig(want, config);
    }
}

TEST_F(Settings, MissingFileLeavesConfigUntouched) {
    // 16 and 33 are neither the cleared values nor the defaults, so both a reset and a fall back
    // to Defaults() would be seen.
    config.bpp = 16;
    config.mspf = 33;
    config.useds = true;
    config_info before = config;
    // CfgRead reports a file it cannot open with 1 and success with 0, the opposite sense of
    // Load_Config's bool.
    EXPECT_EQ(1, CfgRead("tublo.ini", CfgData));
    EXPECT_FALSE(Load_Config());
    ExpectConfig(before, config);
}

TEST_F(Settings, ValueTextsAreStoredAsWritten) {
    // A private table shows that CfgRead works on whatever keys it is given, up to the NULL name.
    CfgStrings table[] = {{"name", NULL}, {"empty", NULL}, {"eq", NULL}, {"untouched", NULL}, {NULL, NULL}};
    dir.write("any.ini",
              "Name =   Hello World  ; trailing\nempty\neq ==x\nname = First\nNAME = Second Value\n");
    ASSERT_EQ(0, CfgRead("any.ini", table));
    ASSERT_NE(nullptr, table[0].data);
    // Three lines match this key, two of them in another case; the last one decides, and its inner
    // space is kept.
    EXPECT_STREQ("Second Value", table[0].data);
    // A key without a value gives an empty string, not NULL. NULL is left for keys the file does
    // not contain, as with "untouched" below.
    ASSERT_NE(nullptr, table[1].data);
    EXPECT_STREQ("", table[1].data);
    ASSERT_NE(nullptr, table[2].data);
    // After a space one '=' is taken as the separator, so "eq ==x" keeps the second.
    EXPECT_STREQ("=x", table[2].data);
    EXPECT_EQ(nullptr, table[3].data);
    // The strings belong to the caller, and ResetSettings only frees those of CfgData.
    for (CfgStrings* e = table; e->name != NULL; e++) free(e->data);
}

TEST(SettingsConversions, SwitchesAndNumbers) {
    EXPECT_TRUE(GetBool("true"));
    EXPECT_TRUE(GetBool("True"));
    EXPECT_TRUE(GetBool("TRUE"));
    // The whole text has to match, so one trailing space is enough to give false.
    EXPECT_FALSE(GetBool("true "));
    EXPECT_FALSE(GetBool(""));
    EXPECT_FALSE(GetBool(NULL));

    // Leading blanks and a sign are accepted, and reading stops at the first character that is not
    // a digit.
    EXPECT_EQ(12, GetInt("  +12x"));
    EXPECT_EQ(-7, GetInt("-7"));
    EXPECT_EQ(0, GetInt("-"));
    EXPECT_EQ(0, GetInt("x12"));
    EXPECT_EQ(0, GetInt(NULL));
    // Numbers too large for an int stop at its limits instead of wrapping round.
    EXPECT_EQ(INT_MAX, GetInt("99999999999999999999"));
    EXPECT_EQ(INT_MIN, GetInt("-99999999999999999999"));
}

}  // namespace
