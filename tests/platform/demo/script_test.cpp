// The script reader: every command's accepted forms, each refusal with its line named (junk
// shown as junk), and the clock rule the runner and the player share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_script.h"

namespace {

using tublo::demo::Command;
using tublo::demo::Op;
using tublo::demo::ScriptClock;

// Feeds script text to parse_script and checks either the list of commands or the one error text
// that comes back, then drives ScriptClock by hand. Parse is the short way for text that must be
// accepted; the refusal test calls parse_script itself because it needs the false result and the
// message. Commands come back in script order, so they are picked out by index. The clock tests do
// not touch the parser: each builds its own clock, and each call goes on from the state the last
// one left, so their order matters.
std::vector<Command> Parse(const std::string& text) {
    std::vector<Command> commands;
    std::string error;
    EXPECT_TRUE(tublo::demo::parse_script(text, commands, error)) << text << ": " << error;
    return commands;
}

TEST(DemoScript, ReadsTheDemoCommands) {
    auto c = Parse(
        "demo 0.1  # header\n"
        "file levels.dat 0123456789ABCDEF\n"
        "file tublo.ini fedcba9876543210\n"
        "settings pixeldepth 32 usetimer true targetmspf 16\n"
        "step 50/3\n"
        "ticks 245 298 4294967295\n"
        "frames 2\n"
        "skip 1\n"
        "hide\n"
        "show\n"
        "digest 5 00000000000000ff\n");
    // A shorter list would make the indexing below run past its end, so a wrong count stops the
    // test here. One line gives one command: the three tick counts stay together in c[5].
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(c[0].op, Op::Demo);
    EXPECT_EQ(c[0].file, "0.1");
    EXPECT_EQ(c[1].op, Op::File);
    EXPECT_EQ(c[1].file, "levels.dat");
    // Digest digits are read in either case: this line's are upper case, the one for tublo.ini
    // lower case.
    EXPECT_EQ(c[1].digest, 0x0123456789abcdefull);
    EXPECT_EQ(c[3].op, Op::Settings);
    EXPECT_EQ(c[3].words,
              (std::vector<std::string>{"pixeldepth", "32", "usetimer", "true", "targetmspf", "16"}));
    EXPECT_EQ(c[4].op, Op::Step);
    EXPECT_EQ(c[4].value, 50u);
    EXPECT_EQ(c[4].denominator, 3u);
    EXPECT_EQ(c[5].ticks, (std::vector<uint32_t>{245, 298, 4294967295u}));
    EXPECT_EQ(c[7].op, Op::Skip);
    EXPECT_EQ(c[8].op, Op::Hide);
    EXPECT_EQ(c[9].op, Op::Show);
    EXPECT_EQ(c[10].op, Op::Digest);
    EXPECT_EQ(c[10].frame, 5u);
    EXPECT_EQ(c[10].digest, 0xffu);
    EXPECT_EQ(c[10].line, 11);
    // Three tick counts run three frames and "frames 2" two more, 5 in all; skip, hide and show
    // add none. The digest line's 5 has to agree with this sum, or the script is refused as in the
    // "digest 2" case below.
    EXPECT_EQ(tublo::demo::frames_in(c), 5u);
}

TEST(DemoScript, RefusesWhatItCannotReadNamingTheLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The edges matter here: 4294967296 is one more than 32 bits hold, and the row of nines does
    // not fit in 64 bits either, so a sum that wraps must not pass for a small number. The text
    // with bytes ff fe 00 01 is built with its length, since a plain literal would end at the zero
    // byte. A long unknown word is quoted up to 40 characters, then "...".
    const Case cases[] = {
        {"frames 1\njump\n", "line 2: unknown command 'jump'"},
        {"fr\x01mes 2\n", "line 1: unknown command 'fr\\x01mes'"},
        {std::string("\xff\xfe\x00\x01", 4), "line 1: unknown command '\\xff\\xfe\\x00\\x01'"},
        {"frames 4294967296\n", "line 1: frames needs one whole number (0 to 4294967295)"},
        {"frames 99999999999999999999999\n", "line 1: frames needs one whole number (0 to 4294967295)"},
        {"frames -1\n", "line 1: frames needs one whole number (0 to 4294967295)"},
        {"skip\n", "line 1: skip needs one whole number (0 to 4294967295)"},
        {"step 50/0\n", "line 1: step needs a whole number of milliseconds, or A/B with B from 1 to 1000"},
        {"step 50/1001\n", "line 1: step needs a whole number of milliseconds, or A/B with B from 1 to 1000"},
        {"step 1/3/4\n", "line 1: step needs a whole number of milliseconds, or A/B with B from 1 to 1000"},
        {"ticks\n", "line 1: ticks needs at least one tick count"},
        {"ticks 1 x\n", "line 1: ticks takes whole numbers (0 to 4294967295)"},
        {"hide now\n", "line 1: hide takes no arguments"},
        {"frames 3\ndigest 2 0000000000000000\n",
         "line 2: digest for frame 2, but the lines before it run 3 frames"},
        {"digest 0 123\n", "line 1: digest needs a frame count and 16 hexadecimal digits"},
        {"digest 0 000000000000000g\n", "line 1: digest needs a frame count and 16 hexadecimal digits"},
        {"file /etc/passwd 0000000000000000\n",
         "line 1: file '/etc/passwd' is not one a demo checks (levels.dat, tublo.ini)"},
        {"file levels.dat\n", "line 1: file needs a file name and 16 hexadecimal digits"},
        {"settings pixeldepth\n", "line 1: settings needs pairs of a key and a value"},
        {"demo\n", "line 1: demo needs the version of the game that recorded it"},
        {"press JUMP\n", "line 1: unknown key 'JUMP'"},
        {"frames 1\n" + std::string(70000, 'x') + "\n", "line 2: longer than 65536 bytes"},
        {"press " + std::string(100, 'Q') + "\n", "line 1: unknown key '" + std::string(40, 'Q') + "...'"},
    };
    for (const Case& c : cases) {
        // Cut short because one case is a line of 70000 characters.
        SCOPED_TRACE(c.text.substr(0, 60));
        std::vector<Command> commands;
        std::string error;
        EXPECT_FALSE(tublo::demo::parse_script(c.text, commands, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(DemoScript, KeyNamesGoBothWays) {
    for (int vk = 1; vk < 256; ++vk) {
        // Eight bytes are just enough for the longest form seen here: "VK_0xA4" is seven
        // characters and the terminator.
        char name[8];
        tublo::demo::key_name(vk, name);
        EXPECT_EQ(tublo::demo::key_code(name), vk) << name;
    }
    char name[8];
    tublo::demo::key_name(0x1B, name);
    EXPECT_STREQ(name, "ESC");
    tublo::demo::key_name(0xA4, name);
    EXPECT_STREQ(name, "VK_0xA4");
}

// The real hosts' frame clock: 16, 17 or 17 ms a frame, a whole second every 60 frames.
TEST(DemoScriptClock, AFractionalStepCarriesItsFraction) {
    ScriptClock clock;
    // 50/3 is 16.67 ms. The running total is rounded down, not each step: 16, 33, 50, 66, 83, 100,
    // which makes the steps 16, 17, 17 and again. Rounding each step alone would give 16 every
    // time and lose 40 ms a second.
    clock.set_step(50, 3);
    std::vector<uint64_t> steps;
    for (int i = 0; i < 6; ++i) steps.push_back(clock.advance(1));
    EXPECT_EQ(steps, (std::vector<uint64_t>{16, 17, 17, 16, 17, 17}));
    for (int i = 6; i < 60; ++i) clock.advance(1);
    EXPECT_EQ(clock.now(), 1000u);
    // Skipped steps keep the cadence: after 2 more steps and one frame, as after three frames.
    EXPECT_EQ(clock.peek(3), 1050u);
    // From 1000, two steps reach 1033.33, shown as 1033; the next reaches 1050, so it counts as
    // 17.
    clock.advance(2);
    EXPECT_EQ(clock.advance(1), 17u);
    EXPECT_EQ(clock.now(), 1050u);
    // A wait keeps the fraction, an exact value drops it.
    clock.add(1000);
    EXPECT_EQ(clock.peek(1), 2066u);
    clock.set_exactly(5000);
    // Both peeks start from 5000, giving 5016.67 and 5033.33 rounded down: looking ahead does not
    // move the clock.
    EXPECT_EQ(clock.peek(1), 5016u);
    EXPECT_EQ(clock.peek(2), 5033u);
}

TEST(DemoScriptClock, WrapsAtTwoToTheThirtyTwo) {
    ScriptClock clock;
    // With no step set the clock moves 16 ms. 0xFFFFFFF8 is 8 short of the wrap, so now() shows 8,
    // while advance still tells the 16 ms that passed.
    clock.set(0xFFFFFFF8u);
    EXPECT_EQ(clock.advance(1), 16u);
    EXPECT_EQ(clock.now(), 8u);
}

}  // namespace
