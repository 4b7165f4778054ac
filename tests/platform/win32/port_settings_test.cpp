// The desktop port's settings file as the program entry reads it: the defaults (the keys and
// pad buttons the game has always had), every setting's accepted values, one complaint and
// the default for each bad line, the printed file reading back as the defaults, the file
// on disk, and the command line winning over it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "win32/command_line.h"
#include "win32/port_settings.h"

namespace {

using host::Action;
using host::PadInput;
using host::ScaleMode;
using tublo::win32::PortSettings;

// Parses under a fixed file name, so that a complaint, which starts with the file and the line
// number, can be compared as a whole string.
PortSettings parse(const std::string& text, std::vector<std::string>* complaints) {
    return tublo::win32::parse_port_settings(text, "desk.ini", complaints);
}

// One complaint per line, for the failure messages: a wrong count then shows which complaints
// there were.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// A scoped enum converts to no integer by itself; this gives the index into the key and pad tables
// and a number that a failure message can print.
int at(Action a) { return static_cast<int>(a); }

// The keys bound to `a`, by name, comma-separated: what a player reads and writes.
std::string keys_of(const PortSettings& s, Action a) {
    std::string text;
    // A 0 is an empty slot and is skipped wherever it stands. key_name gives null for a code
    // without a name and a string cannot be built from null, so every bound key must have one.
    for (uint16_t k : s.controls.keys[at(a)])
        if (k) text += (text.empty() ? "" : ",") + std::string(tublo::win32::key_name(k));
    return text;
}

// The same for the gamepad, where a slot is a chord of one or two inputs. No first input means an
// empty slot, no second one a single button: Back with Start reads "Back+Start", two separate
// slots read "X,B".
std::string pads_of(const PortSettings& s, Action a) {
    std::string text;
    for (const host::PadChord& c : s.controls.pads[at(a)]) {
        if (c.first == PadInput::kNone) continue;
        text += (text.empty() ? "" : ",") + std::string(tublo::win32::pad_input_name(c.first));
        if (c.second != PadInput::kNone) text += "+" + std::string(tublo::win32::pad_input_name(c.second));
    }
    return text;
}

// Bindings are compared by their text, so empty slots between keys make no difference but the
// order of the keys does. A new field in PortSettings has to be added here too, or the tests that
// compare with the defaults will not notice it.
bool same_settings(const PortSettings& a, const PortSettings& b) {
    if (a.windowed != b.windowed || a.window_scale != b.window_scale || a.scale_mode != b.scale_mode ||
        a.music_volume != b.music_volume || a.effects_volume != b.effects_volume ||
        a.autopause != b.autopause)
        return false;
    for (int i = 0; i < host::kActions; ++i)
        if (keys_of(a, Action(i)) != keys_of(b, Action(i)) || pads_of(a, Action(i)) != pads_of(b, Action(i)))
            return false;
    return true;
}

// The defaults are written out here value by value. Later tests take PortSettings{} as their
// measure, and same_settings would not show that a default itself had changed.
TEST(PortSettings, DefaultsAreTheGameAsItHasAlwaysPlayed) {
    std::vector<std::string> complaints;
    const PortSettings s = parse("", &complaints);
    EXPECT_TRUE(complaints.empty());
    EXPECT_FALSE(s.windowed);
    EXPECT_EQ(s.window_scale, 0);
    EXPECT_EQ(s.scale_mode, ScaleMode::kFit);
    EXPECT_EQ(s.music_volume, 100);
    EXPECT_EQ(s.effects_volume, 100);
    EXPECT_TRUE(s.autopause);
    // An empty string means nothing is bound: the three weapon keys have no pad button, and
    // stepping through the weapons has no key.
    const struct {
        Action action;
        const char* keys;
        const char* pads;
    } bindings[] = {
        {Action::kLeft, "Left", "DpadLeft,LeftStickLeft"},
        {Action::kRight, "Right", "DpadRight,LeftStickRight"},
        {Action::kJump, "Up", "A"},
        {Action::kFire, "Space", "X,B"},
        {Action::kWeapon1, "1", ""},
        {Action::kWeapon2, "2", ""},
        {Action::kWeapon3, "3", ""},
        {Action::kPreviousWeapon, "", "LeftShoulder"},
        {Action::kNextWeapon, "", "RightShoulder"},
        {Action::kRestart, "R", "Y"},
        {Action::kMusicRestart, "M", ""},
        {Action::kMusicStop, "N", ""},
        {Action::kQuit, "Escape", "Back+Start"},
        {Action::kPause, "P,Pause", "Start"},
    };
    for (const auto& b : bindings) {
        EXPECT_EQ(keys_of(s, b.action), b.keys) << "action " << at(b.action);
        EXPECT_EQ(pads_of(s, b.action), b.pads) << "action " << at(b.action);
    }
    // SDL's scancodes are the USB usages the host's table is written in.
    EXPECT_EQ(s.controls.keys[at(Action::kLeft)][0], 80);
    // The numbers are checked as well as the names, because a name table with shifted codes would
    // still turn each name into a code and back without a difference.
    EXPECT_EQ(s.controls.keys[at(Action::kFire)][0], 44);
}

TEST(PortSettings, AcceptedValues) {
    struct Case {
        const char* text;
        // A plain function pointer is enough because the lambdas below capture nothing; one that
        // captured a variable would not convert.
        bool (*holds)(const PortSettings&);
    };
    // Between them the rows show what the parser forgives: any case in settings, values and names,
    // spaces and tabs around them, CRLF line ends, a UTF-8 byte-order mark, blank lines and
    // comments after a semicolon.
    const Case cases[] = {
        {"start = window", [](const PortSettings& s) { return s.windowed; }},
        {"START = Window ; in a window", [](const PortSettings& s) { return s.windowed; }},
        {"start = window\nstart = fullscreen",
         [](const PortSettings& s) { return !s.windowed; }},  // last wins
        {"windowscale = 3", [](const PortSettings& s) { return s.window_scale == 3; }},
        {"windowscale = 16", [](const PortSettings& s) { return s.window_scale == 16; }},
        {"scaling = integer", [](const PortSettings& s) { return s.scale_mode == ScaleMode::kInteger; }},
        {"scaling = Stretch", [](const PortSettings& s) { return s.scale_mode == ScaleMode::kStretch; }},
        {"scaling = fit", [](const PortSettings& s) { return s.scale_mode == ScaleMode::kFit; }},
        {"musicvolume = 0\r\neffectsvolume = 55\r\n",
         [](const PortSettings& s) { return s.music_volume == 0 && s.effects_volume == 55; }},
        {"\xEF\xBB\xBFmusicvolume = 40", [](const PortSettings& s) { return s.music_volume == 40; }},
        {"  autopause\t=\tFALSE  ", [](const PortSettings& s) { return !s.autopause; }},
        {"key_jump = w, Up, space, KEYPAD8",
         [](const PortSettings& s) { return keys_of(s, Action::kJump) == "W,Up,Space,Keypad8"; }},
        {"key_quit = Esc\nkey_fire = Enter, LeftCtrl",
         [](const PortSettings& s) {
             // Esc and Enter are accepted as other spellings, but each key has one name when
             // written back: Escape and Return.
             return keys_of(s, Action::kQuit) == "Escape" && keys_of(s, Action::kFire) == "Return,LeftCtrl";
         }},
        {"key_fire =", [](const PortSettings& s) { return keys_of(s, Action::kFire).empty(); }},  // unbound
        {"key_nextweapon = E\nkey_previousweapon = Q",
         [](const PortSettings& s) {
             // Neither action has a key by default, so this shows that the file can add a binding
             // where there was none.
             return keys_of(s, Action::kNextWeapon) == "E" && keys_of(s, Action::kPreviousWeapon) == "Q";
         }},
        {"pad_quit = back + guide, Start+Back",
         [](const PortSettings& s) { return pads_of(s, Action::kQuit) == "Back+Guide,Start+Back"; }},
        {"pad_fire = RightTrigger, rightshoulder",
         [](const PortSettings& s) { return pads_of(s, Action::kFire) == "RightTrigger,RightShoulder"; }},
        {"pad_jump = ", [](const PortSettings& s) { return pads_of(s, Action::kJump).empty(); }},
        {"; only a comment\n\n   \n", [](const PortSettings& s) { return same_settings(s, PortSettings{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> complaints;
        const PortSettings s = parse(c.text, &complaints);
        // A value can be taken rightly and still be complained about, so the silence is checked
        // apart from the result.
        EXPECT_TRUE(complaints.empty()) << joined(complaints);
        EXPECT_TRUE(c.holds(s));
    }
}

// Each bad line: exactly one complaint, naming the file, the line and what is used instead,
// and the setting at its default even where an earlier line had set it.
TEST(PortSettings, EachBadLineGetsOneComplaintAndTheDefault) {
    // The complaint is compared word for word, so a change to a message's wording has to be made
    // in this table too.
    struct Case {
        const char* text;
        const char* complaint;
    };
    // A bad line does not fall back to an earlier good one: after musicvolume = 50, the -1 gives
    // 100, not 50. A list with one bad name is dropped whole: 'Z,' holds Z and an empty name, and
    // jump goes back to Up without keeping Z. A number too long for an int is refused like 101.
    const Case cases[] = {
        {"start = window\nstart = big",
         "desk.ini:2: start = 'big' is not fullscreen or window; using fullscreen"},
        {"windowscale = 17", "desk.ini:1: windowscale = '17' is not a whole number from 0 to 16; using 0"},
        {"windowscale = 2x", "desk.ini:1: windowscale = '2x' is not a whole number from 0 to 16; using 0"},
        {"scaling = zoom", "desk.ini:1: scaling = 'zoom' is not fit, integer or stretch; using fit"},
        {"musicvolume = 101",
         "desk.ini:1: musicvolume = '101' is not a whole number from 0 to 100; using 100"},
        {"musicvolume = 50\nmusicvolume = -1",
         "desk.ini:2: musicvolume = '-1' is not a whole number from 0 to 100; using 100"},
        {"effectsvolume =", "desk.ini:1: effectsvolume = '' is not a whole number from 0 to 100; using 100"},
        {"effectsvolume = 99999999999999999999",
         "desk.ini:1: effectsvolume = '99999999999999999999' is not a whole number from 0 to 100; using 100"},
        {"autopause = yes", "desk.ini:1: autopause = 'yes' is not true or false; using true"},
        {"key_fire = Spcae", "desk.ini:1: key_fire = 'Spcae': 'Spcae' is not a key's name; using 'Space'"},
        {"key_jump = Z,\n", "desk.ini:1: key_jump = 'Z,': '' is not a key's name; using 'Up'"},
        {"key_left = A, B, C, D, E",
         "desk.ini:1: key_left = 'A, B, C, D, E': more than 4 keys; using 'Left'"},
        {"pad_quit = Back+Start+A",
         "desk.ini:1: pad_quit = 'Back+Start+A': 'Back+Start+A' joins more than two inputs; using "
         "'Back+Start'"},
        {"pad_fire = Trigger",
         "desk.ini:1: pad_fire = 'Trigger': 'Trigger' is not a gamepad input's name; using 'X, B'"},
        {"pad_jump = A+", "desk.ini:1: pad_jump = 'A+': '' is not a gamepad input's name; using 'A'"},
        {"\n\nscalemode = integer", "desk.ini:3: unknown setting 'scalemode', ignored"},
        {"key_dance = Space", "desk.ini:1: unknown setting 'key_dance', ignored"},
        {"pixeldepth = 16", "desk.ini:1: unknown setting 'pixeldepth', ignored"},  // the game's, not ours
        {"fullscreen", "desk.ini:1: 'fullscreen' is not a \"key = value\" line, ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> complaints;
        const PortSettings s = parse(c.text, &complaints);
        // The test has to stop here when the list is empty, because the next line reads its first
        // element.
        ASSERT_EQ(complaints.size(), 1u) << joined(complaints);
        EXPECT_EQ(complaints[0], c.complaint);
        EXPECT_TRUE(same_settings(s, PortSettings{})) << "a bad line leaves its setting at the default";
    }
    // Several bad lines: one complaint each, the good lines among them kept.
    std::vector<std::string> complaints;
    const PortSettings s =
        parse("scaling = zoom\nmusicvolume = 30\nbogus = 1\nkey_fire = Nothing\n", &complaints);
    EXPECT_EQ(complaints.size(), 3u) << joined(complaints);
    EXPECT_EQ(s.music_volume, 30);
}

TEST(PortSettings, KeyAndPadNamesReadBackAsThemselves) {
    int named = 0;
    // Starts at 1 because 0 stands for no key, both in an empty slot and as the answer to an
    // unknown name.
    for (int usage = 1; usage < 256; ++usage) {
        const char* name = tublo::win32::key_name(static_cast<uint16_t>(usage));
        // Not every code has a name; the gaps are passed over and the count below keeps them from
        // going unnoticed.
        if (!name) continue;
        ++named;
        // This also catches two codes sharing a name, since the name can lead back to only one of
        // them.
        EXPECT_EQ(tublo::win32::key_from_name(name), usage) << name;
    }
    // Without this floor of 52 the loop would pass even if key_name knew no key at all.
    EXPECT_GE(named, 26 + 10 + 12 + 4);  // letters, digits, F keys, arrows at least
    // Pad inputs may have no gaps: one added to the enum before kCount without a name of its own
    // fails here.
    for (int i = 1; i < static_cast<int>(PadInput::kCount); ++i) {
        const PadInput input = static_cast<PadInput>(i);
        EXPECT_EQ(tublo::win32::pad_input_from_name(tublo::win32::pad_input_name(input)), input);
    }
    EXPECT_EQ(tublo::win32::key_from_name("Nothing"), 0);
    EXPECT_EQ(tublo::win32::key_from_name(""), 0);
    EXPECT_EQ(tublo::win32::pad_input_from_name("Z"), PadInput::kNone);
}

// --print-settings: the file with every setting, reading back as the defaults without a word.
TEST(PortSettings, PrintedFileIsTheDefaults) {
    const std::string text = tublo::win32::default_port_settings_text();
    std::vector<std::string> complaints;
    const PortSettings s = parse(text, &complaints);
    EXPECT_TRUE(complaints.empty()) << joined(complaints);
    EXPECT_TRUE(same_settings(s, PortSettings{}));
    // The leading line break ties each match to the start of a line, so the same words inside a
    // comment do not count. The semicolon after a binding shows that a comment follows it, even
    // where the value is empty.
    for (const char* key :
         {"\nstart = fullscreen\n", "\nwindowscale = 0\n", "\nscaling = fit\n", "\nmusicvolume = 100\n",
          "\neffectsvolume = 100\n", "\nautopause = true\n", "\nkey_fire = Space  ;",
          "\npad_quit = Back+Start  ;", "\nkey_previousweapon =   ;"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    // Every action has its key line and its pad line.
    for (const char* action :
         {"left", "right", "jump", "fire", "weapon1", "weapon2", "weapon3", "previousweapon", "nextweapon",
          "restart", "musicrestart", "musicstop", "quit", "pause"}) {
        // With the line break and the prefix in front, looking for restart cannot be satisfied by
        // the line for musicrestart.
        EXPECT_NE(text.find("\nkey_" + std::string(action) + " = "), std::string::npos) << action;
        EXPECT_NE(text.find("\npad_" + std::string(action) + " = "), std::string::npos) << action;
    }
    // Changed and read again, the printed file says what was changed.
    std::string changed = text;
    // 13 is the length of "scaling = fit". The text is known to be there from the check above; if
    // it were not, replace would throw on the position.
    changed.replace(changed.find("scaling = fit"), 13, "scaling = stretch");
    EXPECT_EQ(parse(changed, &complaints).scale_mode, ScaleMode::kStretch);
    EXPECT_TRUE(complaints.empty()) << joined(complaints);
}

TEST(PortSettings, FileOnDiskComplainsOnStderr) {
    tublo_test::TempFolder folder;
    const std::string path = (folder.path() / "tublo-desktop.ini").string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is loaded.
    std::ofstream(path) << "scaling = integer\nvolume = 3\nmusicvolume = 7\n";
    // googletest allows one capture of stderr at a time, so each one is ended by GetCapturedStderr
    // before the next begins.
    testing::internal::CaptureStderr();
    const PortSettings s = tublo::win32::load_port_settings(path);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.scale_mode, ScaleMode::kInteger);
    EXPECT_EQ(s.music_volume, 7);
    // On disk the complaint carries the program's name and the real path. The whole output is
    // compared, so the two good lines say nothing, and the bad one between them does not stop the
    // third from being read.
    EXPECT_EQ(said, "tublo: " + path + ":2: unknown setting 'volume', ignored\n");

    // No file found: the defaults, without a word.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(same_settings(tublo::win32::load_port_settings(""), PortSettings{}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A file far too large is read as far as the limit, and says so.
    std::ofstream(path) << "musicvolume = 9\n" << std::string(70 * 1024, ';') << "\nmusicvolume = 1\n";
    testing::internal::CaptureStderr();
    // The 70 KiB of semicolons, 71680 bytes, run past the limit of 65536, so the last line is not
    // reached; if it were, it would win and give 1. The cut falls inside a comment line and leaves
    // no broken setting behind.
    EXPECT_EQ(tublo::win32::load_port_settings(path).music_volume, 9);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("only the first 64 KiB are read"),
              std::string::npos);
}

// A volume is the square of its share: 50 is a quarter of the amplitude, out of range is held.
TEST(PortSettings, VolumesAreGainsOnACurve) {
    // The volume is held to 0 to 100 first and squared after: 10 gives 0.1 * 0.1 = 0.01. In the
    // other order -5 would come out as 0.0025 instead of silence, and 250 as 6.25.
    const struct {
        int volume;
        float gain;
    } cases[] = {{0, 0.0f}, {100, 1.0f}, {50, 0.25f}, {10, 0.01f}, {-5, 0.0f}, {250, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(tublo::win32::volume_gain(c.volume), c.gain) << c.volume;
}

TEST(PortSettings, CommandLineWinsOverTheFile) {
    struct Case {
        const char* file;
        std::vector<const char*> words;
        bool windowed;
        int scale;
        bool autopause;
    };
    // The rows with no words show that an option not given leaves the file's value alone. A scale
    // asks for a window only when --fullscreen is not there as well.
    const Case cases[] = {
        {"start = fullscreen", {"--window"}, true, 0, true},
        {"start = window", {"--fullscreen"}, false, 0, true},
        {"start = window\nwindowscale = 2", {}, true, 2, true},
        {"windowscale = 2", {"--scale", "3"}, true, 3, true},  // a scale asks for a window
        // Full screen, the scale kept as the window's size for Alt+Enter.
        {"start = window", {"--fullscreen", "--scale", "3"}, false, 3, true},
        {"autopause = true", {"--no-autopause"}, false, 0, false},
        {"autopause = false", {}, false, 0, false},
        {"", {}, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The first word is the program's name, as main receives it; the options under test start
        // after it.
        std::vector<const char*> argv = {"tublo"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const tublo::win32::StartOptions options =
            tublo::win32::parse_command_line(static_cast<int>(argv.size()), argv.data());
        std::vector<std::string> complaints;
        PortSettings s = parse(c.file, &complaints);
        // Applied after the file has been parsed, since the later step wins. In the other order a
        // file with start = window would undo --fullscreen.
        tublo::win32::apply_command_line(options, &s);
        EXPECT_EQ(s.windowed, c.windowed);
        EXPECT_EQ(s.window_scale, c.scale);
        EXPECT_EQ(s.autopause, c.autopause);
    }
}

}  // namespace
