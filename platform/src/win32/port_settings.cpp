// Reads tublo-desktop.ini (see port_settings.h) and prints its defaults. Works on the text as
// string views, so no line length or byte in the file reads outside it; the file itself is
// read whole, up to a limit, by load_port_settings.
#include "win32/port_settings.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>

namespace tublo::win32 {
namespace {

using host::Action;
using host::PadInput;

// ---- Names ----------------------------------------------------------------------------------

struct KeyName {
    // Each name is matched whole and without regard to case, so adding a shorter spelling such as
    // "Esc" needs an entry of its own.
    const char* name;
    uint16_t usage;  // USB HID keyboard usage
};

// The names the file uses, the first of each usage the one printed. Letters and digits are
// made in key_from_name / key_name, the rest are listed.
constexpr KeyName kKeyNames[] = {
    {"Return", 40},
    {"Enter", 40},
    {"Escape", 41},
    {"Esc", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"Minus", 45},
    {"Equals", 46},
    {"LeftBracket", 47},
    {"RightBracket", 48},
    {"Backslash", 49},
    {"Semicolon", 51},
    {"Apostrophe", 52},
    {"Grave", 53},
    {"Comma", 54},
    {"Period", 55},
    {"Slash", 56},
    {"CapsLock", 57},
    {"F1", 58},
    {"F2", 59},
    {"F3", 60},
    {"F4", 61},
    {"F5", 62},
    {"F6", 63},
    {"F7", 64},
    {"F8", 65},
    {"F9", 66},
    {"F10", 67},
    {"F11", 68},
    {"F12", 69},
    {"PrintScreen", 70},
    {"ScrollLock", 71},
    {"Pause", 72},
    {"Insert", 73},
    {"Home", 74},
    {"PageUp", 75},
    {"Delete", 76},
    {"End", 77},
    {"PageDown", 78},
    {"Right", 79},
    {"Left", 80},
    {"Down", 81},
    {"Up", 82},
    {"NumLock", 83},
    {"KeypadDivide", 84},
    {"KeypadMultiply", 85},
    {"KeypadMinus", 86},
    {"KeypadPlus", 87},
    {"KeypadEnter", 88},
    {"Keypad1", 89},
    {"Keypad2", 90},
    {"Keypad3", 91},
    {"Keypad4", 92},
    {"Keypad5", 93},
    {"Keypad6", 94},
    {"Keypad7", 95},
    {"Keypad8", 96},
    {"Keypad9", 97},
    {"Keypad0", 98},
    {"KeypadPeriod", 99},
    {"LeftCtrl", 224},
    {"LeftShift", 225},
    {"LeftAlt", 226},
    {"LeftGui", 227},
    {"RightCtrl", 228},
    {"RightShift", 229},
    {"RightAlt", 230},
    {"RightGui", 231},
};
// Letters run upwards from 4 for A, so Z is 29. The digits follow with 1 at 30 and 9 at 38, and 0
// comes last at 39, which is why it needs its own constant.
constexpr uint16_t kUsageA = 4, kUsage1 = 30, kUsage0 = 39;

// Indexed by the PadInput value itself, so the order here must be the order of the enum. The empty
// first entry stands for no input.
constexpr const char* kPadNames[] = {
    "",
    "A",
    "B",
    "X",
    "Y",
    "Back",
    "Guide",
    "Start",
    "LeftStick",
    "RightStick",
    "LeftShoulder",
    "RightShoulder",
    "DpadUp",
    "DpadDown",
    "DpadLeft",
    "DpadRight",
    "LeftStickLeft",
    "LeftStickRight",
    "LeftStickUp",
    "LeftStickDown",
    "RightStickLeft",
    "RightStickRight",
    "RightStickUp",
    "RightStickDown",
    "LeftTrigger",
    "RightTrigger",
};
// This catches a missing or extra name but not two names in the wrong order.
static_assert(std::size(kPadNames) == static_cast<size_t>(PadInput::kCount), "a name for every pad input");

// The actions in the file's order, with what each does in the game (for the printed file).
struct ActionName {
    // The value is also the index of the action's row in controls.keys and controls.pads.
    Action action;
    // The part of a setting's key after "key_" or "pad_": "jump" serves both key_jump and
    // pad_jump. Changing it makes existing files with the old spelling report an unknown setting.
    const char* name;
    // Printed after a ';' at the end of a line, so it may hold a ';' of its own but no line break.
    const char* does;
};
// Entries are found by name and carry their action with them, so this order sets the order of the
// printed lines and need not follow the enum.
constexpr ActionName kActionNames[] = {
    {Action::kLeft, "left", "walk left"},
    {Action::kRight, "right", "walk right"},
    {Action::kJump, "jump", "jump"},
    {Action::kFire, "fire", "fire; start a game on the title screen"},
    {Action::kWeapon1, "weapon1", "the pistol"},
    {Action::kWeapon2, "weapon2", "the heavy gun"},
    {Action::kWeapon3, "weapon3", "the rapid-fire gun"},
    {Action::kPreviousWeapon, "previousweapon", "the weapon before, in turn"},
    {Action::kNextWeapon, "nextweapon", "the weapon after, in turn"},
    {Action::kRestart, "restart", "restart the level (on the closing message: a new game)"},
    {Action::kMusicRestart, "musicrestart", "restart the music"},
    {Action::kMusicStop, "musicstop", "stop the music"},
    {Action::kQuit, "quit", "quit"},
    {Action::kPause, "pause", "pause and go on"},
};
// Only the count is checked: an action listed twice in place of another would still compile, and
// the other could not be bound from the file.
static_assert(std::size(kActionNames) == host::kActions, "a name for every action");

// The sizes are compared first because a view has no terminating zero and strncasecmp is given a
// length: without that test "F" would match the first letter of "F1".
bool same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Returns a narrower view of the same characters, empty when all of them are white. Taking '\r' as
// white is what lets files with CRLF line ends read like the others.
std::string_view trim(std::string_view s) {
    const auto white = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!s.empty() && white(s.front())) s.remove_prefix(1);
    while (!s.empty() && white(s.back())) s.remove_suffix(1);
    return s;
}

// The pieces of `s` between `separator`s, trimmed; one empty piece for an empty `s`.
std::vector<std::string_view> split(std::string_view s, char separator) {
    // The pieces are views into the text behind `s` and are valid for as long as that text is.
    std::vector<std::string_view> parts;
    for (;;) {
        // Empty pieces are kept: "A,,B" gives three and "A," gives two, so the callers see a stray
        // comma as an empty name and refuse it.
        const size_t at = s.find(separator);
        // With no separator left `at` is npos, and substr then takes all that remains, which is
        // the last piece.
        parts.push_back(trim(s.substr(0, at)));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// ---- Values ---------------------------------------------------------------------------------

// A whole number from lo to hi, written in decimal digits only.
bool parse_int(std::string_view text, int lo, int hi, int* value) {
    // Six digits make at most 999999, so the sum below cannot overflow an int. Leading zeros count
    // towards the six: "007" is 7, but "0000007" is refused.
    if (text.empty() || text.size() > 6) return false;
    int v = 0;
    for (char c : text) {
        // Signs, spaces and decimal points end here too, so "-1", "+5" and "1.5" are refused
        // rather than read in part.
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    // *value is written after this last test, so a refused text leaves the caller's number as it
    // was.
    if (v < lo || v > hi) return false;
    *value = v;
    return true;
}

// Takes the two words in any case; "yes", "on" and "1" are refused and leave *value alone.
bool parse_switch(std::string_view text, bool* value) {
    if (!same(text, "true") && !same(text, "false")) return false;
    *value = same(text, "true");
    return true;
}

// Up to kMaxBindings key names separated by commas; an empty value binds no key. On a bad
// name or too many, `why` says which and the keys are left as they were.
bool parse_keys(std::string_view text, uint16_t (&keys)[host::kMaxBindings], std::string* why) {
    // Names are gathered here first, so a bad third name cannot leave the first two in `keys`.
    // Places not filled stay 0, which means no key.
    uint16_t read[host::kMaxBindings] = {};
    // Tested before splitting, because split gives one empty piece for an empty text and that
    // would be refused as a bad name.
    if (!text.empty()) {
        const std::vector<std::string_view> names = split(text, ',');
        if (names.size() > host::kMaxBindings) {
            *why = "more than " + std::to_string(host::kMaxBindings) + " keys";
            return false;
        }
        // Stops at the first name that key_from_name answers with 0, so one line gives one
        // complaint however many names are wrong. The same key named twice is kept twice.
        for (size_t i = 0; i < names.size(); ++i)
            if (!(read[i] = key_from_name(names[i]))) {
                *why = "'" + std::string(names[i]) + "' is not a key's name";
                return false;
            }
    }
    // All places are overwritten, so a line replaces the earlier bindings instead of adding to
    // them: "Left, A" gives 80, 4 and then zeros.
    std::copy(std::begin(read), std::end(read), std::begin(keys));
    return true;
}

// Up to kMaxBindings pad inputs or pairs of them joined by '+', separated by commas.
bool parse_pads(std::string_view text, host::PadChord (&pads)[host::kMaxBindings], std::string* why) {
    // As in parse_keys, the result is built aside and copied when every chord has been read.
    host::PadChord read[host::kMaxBindings] = {};
    if (!text.empty()) {
        const std::vector<std::string_view> chords = split(text, ',');
        if (chords.size() > host::kMaxBindings) {
            *why = "more than " + std::to_string(host::kMaxBindings) + " inputs";
            return false;
        }
        for (size_t i = 0; i < chords.size(); ++i) {
            // A single input gives one piece and leaves `second` unset. "A+" gives two, the second
            // empty, and is refused as an unknown name.
            const std::vector<std::string_view> inputs = split(chords[i], '+');
            if (inputs.size() > 2) {
                *why = "'" + std::string(chords[i]) + "' joins more than two inputs";
                return false;
            }
            // Lets the loop fill the two members by index: "LeftShoulder+A" puts LeftShoulder in
            // first and A in second.
            PadInput* places[2] = {&read[i].first, &read[i].second};
            for (size_t k = 0; k < inputs.size(); ++k)
                if ((*places[k] = pad_input_from_name(inputs[k])) == PadInput::kNone) {
                    *why = "'" + std::string(inputs[k]) + "' is not a gamepad input's name";
                    return false;
                }
        }
    }
    std::copy(std::begin(read), std::end(read), std::begin(pads));
    return true;
}

// These words must stay those that Reader::setting accepts for "scaling", or the printed file
// could not be read back. Any value other than the two named cases prints as "fit".
const char* scale_mode_name(host::ScaleMode mode) {
    switch (mode) {
        case host::ScaleMode::kInteger:
            return "integer";
        case host::ScaleMode::kStretch:
            return "stretch";
        default:
            return "fit";
    }
}

// The reverse of parse_keys. Zeros and usages without a name are skipped and leave no gap: 80, 0,
// 4 prints as "Left, A", and no keys at all give an empty text, which reads back as unbound.
std::string keys_text(const uint16_t (&keys)[host::kMaxBindings]) {
    std::string text;
    for (uint16_t key : keys)
        if (const char* name = key ? key_name(key) : nullptr)
            text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// The reverse of parse_pads. A chord counts as empty by its first input alone, so a single input
// must be stored in first, as parse_pads does.
std::string pads_text(const host::PadChord (&pads)[host::kMaxBindings]) {
    std::string text;
    for (const host::PadChord& chord : pads) {
        if (chord.first == PadInput::kNone) continue;
        text += (text.empty() ? "" : ", ") + std::string(pad_input_name(chord.first));
        if (chord.second != PadInput::kNone) text += "+" + std::string(pad_input_name(chord.second));
    }
    return text;
}

// One setting line: the key (already lower case as written in any case) and its value.
struct Reader {
    // The settings being filled, owned by the caller. Lines are applied to them one by one, so
    // they already hold what earlier lines set.
    PortSettings& s;
    const std::string& file;
    // May be null, in which case complaints are dropped and the defaults still used.
    std::vector<std::string>* complaints;
    // Set by parse_port_settings before each line is handled; the first line is 1.
    size_t line = 0;

    void complain(const std::string& what) {
        if (complaints) complaints->push_back(file + ":" + std::to_string(line) + ": " + what);
    }
    // `wants` says what is wrong, from just after the value: " is not ..." or ": ...".
    void bad(std::string_view key, std::string_view value, const std::string& wants,
             const std::string& keeps) {
        // Gives, for example, "windowscale = '20' is not a whole number from 0 to 16; using 0",
        // with the file and line put before it by complain.
        complain(std::string(key) + " = '" + std::string(value) + "'" + wants + "; using " + keeps);
    }

    // Applies one line. A bad value writes the default even over an earlier good line:
    // "windowscale = 3" followed by "windowscale = x" ends at 0, so what the complaint says is
    // used is what holds. An empty value is bad for every setting here except the bindings.
    void setting(std::string_view key, std::string_view value) {
        const PortSettings defaults;
        if (same(key, "start")) {
            if (same(value, "fullscreen") || same(value, "window")) {
                s.windowed = same(value, "window");
            } else {
                bad(key, value, " is not fullscreen or window", "fullscreen");
                s.windowed = defaults.windowed;
            }
        } else if (same(key, "windowscale")) {
            if (!parse_int(value, 0, kMaxScale, &s.window_scale)) {
                // The range and the default in this text are written by hand, as in the complaints
                // below, and must be changed along with kMaxScale and PortSettings.
                bad(key, value, " is not a whole number from 0 to 16", "0");
                s.window_scale = defaults.window_scale;
            }
        } else if (same(key, "scaling")) {
            if (same(value, "fit")) {
                s.scale_mode = host::ScaleMode::kFit;
            } else if (same(value, "integer")) {
                s.scale_mode = host::ScaleMode::kInteger;
            } else if (same(value, "stretch")) {
                s.scale_mode = host::ScaleMode::kStretch;
            } else {
                bad(key, value, " is not fit, integer or stretch", "fit");
                s.scale_mode = defaults.scale_mode;
            }
        } else if (same(key, "musicvolume") || same(key, "effectsvolume")) {
            const bool music = same(key, "musicvolume");
            // A reference to the chosen member, so one piece of code parses and, on failure,
            // resets either volume.
            int& volume = music ? s.music_volume : s.effects_volume;
            if (!parse_int(value, 0, 100, &volume)) {
                bad(key, value, " is not a whole number from 0 to 100", "100");
                volume = music ? defaults.music_volume : defaults.effects_volume;
            }
        } else if (same(key, "autopause")) {
            if (!parse_switch(value, &s.autopause)) {
                bad(key, value, " is not true or false", "true");
                s.autopause = defaults.autopause;
            }
        } else if (!binding(key, value, defaults)) {
            // Reached when no name above matched and binding did not know the key either; nothing
            // is changed. A line such as "= 5" comes here with an empty key.
            complain("unknown setting '" + std::string(key) + "', ignored");
        }
    }

    // key_<action> and pad_<action>; false for a key that is neither.
    bool binding(std::string_view key, std::string_view value, const PortSettings& defaults) {
        // The length test asks for at least one character after the prefix, so a bare "key_" is an
        // unknown setting.
        const bool is_key = key.size() > 4 && same(key.substr(0, 4), "key_");
        const bool is_pad = key.size() > 4 && same(key.substr(0, 4), "pad_");
        if (!is_key && !is_pad) return false;
        for (const ActionName& a : kActionNames) {
            if (!same(key.substr(4), a.name)) continue;
            const int i = static_cast<int>(a.action);
            // Filled by the parser with the reason alone; bad puts the key and value before it and
            // the default bindings after it.
            std::string why;
            if (is_key && !parse_keys(value, s.controls.keys[i], &why)) {
                bad(key, value, ": " + why, "'" + keys_text(defaults.controls.keys[i]) + "'");
                // parse_keys left the row as it was, which may be an earlier line's bindings, so
                // the default has to be copied in.
                std::copy(std::begin(defaults.controls.keys[i]), std::end(defaults.controls.keys[i]),
                          std::begin(s.controls.keys[i]));
            }
            if (is_pad && !parse_pads(value, s.controls.pads[i], &why)) {
                bad(key, value, ": " + why, "'" + pads_text(defaults.controls.pads[i]) + "'");
                std::copy(std::begin(defaults.controls.pads[i]), std::end(defaults.controls.pads[i]),
                          std::begin(s.controls.pads[i]));
            }
            // True even for a bad value: the key was known and its complaint already made, and
            // false would add a second one about an unknown setting.
            return true;
        }
        return false;
    }
};

}  // namespace

// Single letters and digits are computed, other names looked up. 'c' and 'C' both give 4 + 2 = 6,
// and '7' gives 30 + 6 = 36. Other single characters fall through to the table, which has no name
// that short, and end as 0.
uint16_t key_from_name(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(kUsageA + (c - 'a'));
        if (c >= 'A' && c <= 'Z') return static_cast<uint16_t>(kUsageA + (c - 'A'));
        if (c == '0') return kUsage0;
        if (c >= '1' && c <= '9') return static_cast<uint16_t>(kUsage1 + (c - '1'));
    }
    for (const KeyName& k : kKeyNames)
        if (same(name, k.name)) return k.usage;
    return 0;
}

// The reverse of key_from_name. The names are static strings that the caller must not free.
const char* key_name(uint16_t usage) {
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                           "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    // The letters end at 29, just below kUsage1, so the two computed ranges meet without
    // overlapping.
    if (usage >= kUsageA && usage < kUsageA + 26) return kLetters[usage - kUsageA];
    // kDigits follows the usage order, not the numeric one: 39 - 30 = 9 picks its last entry, "0".
    if (usage >= kUsage1 && usage <= kUsage0) return kDigits[usage - kUsage1];
    for (const KeyName& k : kKeyNames)
        if (k.usage == usage) return k.name;
    return nullptr;
}

// The index of the matching name is the input's value, which holds while kPadNames keeps the
// enum's order.
PadInput pad_input_from_name(std::string_view name) {
    if (name.empty()) return PadInput::kNone;
    for (size_t i = 1; i < std::size(kPadNames); ++i)
        if (same(name, kPadNames[i])) return static_cast<PadInput>(i);
    return PadInput::kNone;
}

// A value outside the table gives an empty string, never null, so pads_text can build a
// std::string from the result without a test.
const char* pad_input_name(PadInput input) {
    const size_t i = static_cast<size_t>(input);
    return i < std::size(kPadNames) ? kPadNames[i] : "";
}

PortSettings parse_port_settings(std::string_view text, const std::string& file,
                                 std::vector<std::string>* complaints) {
    PortSettings s;
    // Holds references to `s` and `file`, so both must live as long as it does; each call below
    // writes straight into `s`.
    Reader r{s, file, complaints};
    // A byte-order mark, as some editors put before UTF-8 text, is not part of the first key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number in a complaint is the
        // one an editor shows.
        ++r.line;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Drops the line and its '\n'. A last line without one takes all that is left, which ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The comment is cut off before '=' is looked for, so an '=' inside a comment does not
        // count. There is no quoting: a ';' ends the value wherever it stands.
        line = trim(line.substr(0, line.find(';')));
        if (line.empty()) continue;
        // The first '=' divides the line and later ones belong to the value: "start = a = b" has
        // the value "a = b", which setting then refuses.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            r.complain("'" + std::string(line) + "' is not a \"key = value\" line, ignored");
            continue;
        }
        r.setting(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    return s;
}

PortSettings load_port_settings(const std::string& path) {
    // An empty path means no file was asked for, so nothing is printed.
    if (path.empty()) return PortSettings{};
    constexpr size_t kMaxBytes = 64 * 1024;
    std::ifstream in(path, std::ios::binary);
    // One byte more than the limit, so that a file of exactly 64 KiB can be told from a longer one
    // without asking for its size.
    std::string text(kMaxBytes + 1, '\0');
    if (in) in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (!in && !in.eof()) {
        std::fprintf(stderr, "tublo: cannot read %s; the desktop settings are the defaults\n", path.c_str());
        return PortSettings{};
    }
    // Cuts the buffer to what was really read, or the zeros after a short file would be parsed as
    // text. An empty file leaves nothing and gives the defaults.
    text.resize(static_cast<size_t>(in.gcount()));
    std::vector<std::string> complaints;
    if (text.size() > kMaxBytes) {
        text.resize(kMaxBytes);
        complaints.push_back(path + ": longer than 64 KiB; only the first 64 KiB are read");
    }
    PortSettings s = parse_port_settings(text, path, &complaints);
    // Printed together after parsing, with the one about the length first.
    for (const std::string& c : complaints) std::fprintf(stderr, "tublo: %s\n", c.c_str());
    return s;
}

// Must run after the file has been read, since it overwrites in place. An option that was not
// given leaves the file's value alone.
void apply_command_line(const StartOptions& options, PortSettings* settings) {
    if (options.mode != StartOptions::Mode::Default)
        settings->windowed = options.mode == StartOptions::Mode::Window;
    // 0 stands for no --scale, so the command line cannot ask for the file's 0, the largest window
    // that fits.
    if (options.scale) settings->window_scale = options.scale;
    // Works one way: the command line can turn the pause off but not back on when the file has it
    // off.
    if (!options.autopause) settings->autopause = false;
}

// Values outside 0 to 100 are clamped first, which also keeps a negative volume from turning
// positive when squared: -5 gives 0, 70 gives 0.49 and 130 gives 1.
float volume_gain(int volume) {
    const float share = static_cast<float>(volume < 0 ? 0 : volume > 100 ? 100 : volume) / 100.0f;
    return share * share;
}

std::string default_port_settings_text() {
    // Every value printed below comes from here, so a changed default shows up by itself. The
    // explanations around the values are plain text and have to be kept in step by hand.
    const PortSettings d;
    std::string t =
        "; Tublo's desktop settings: what the desktop game adds to the game's tublo.ini.\n"
        "; Save this as ~/.config/tublo/tublo-desktop.ini ($XDG_CONFIG_HOME/tublo/) and edit it;\n"
        "; the game reads it when it starts and never writes it. One \"key = value\" per line;\n"
        "; ';' starts a comment; keys and names are not case-sensitive. A line that cannot be\n"
        "; read is reported on stderr and its default used. The command line wins over this\n"
        "; file (--window, --fullscreen, --scale N, --no-autopause).\n"
        "\n"
        "; How the game starts: fullscreen or window (Alt+Enter switches at any time).\n"
        "start = ";
    t += d.windowed ? "window" : "fullscreen";
    t += "\n\n; The window's size in multiples of 640x480, 1 to 16; 0 is the largest that fits the desktop.\n"
         "windowscale = " +
         std::to_string(d.window_scale) +
         "\n\n"
         "; How the 640x480 picture fills the screen or window. fit: as large as it goes with its shape\n"
         "; kept; a whole multiple where one fills it within a few percent, otherwise even, sharp pixels\n"
         "; smoothed only at their edges. integer: the largest whole multiple that fits, black around\n"
         "; it. stretch: all of the screen, shape not kept.\n"
         "scaling = ";
    t += scale_mode_name(d.scale_mode);
    t += "\n\n; Volumes from 0 (silent) to 100 (full): the music (MIDI, CD tracks, the WAV music)\n"
         "; and the sound effects.\n"
         "musicvolume = " +
         std::to_string(d.music_volume) + "\neffectsvolume = " + std::to_string(d.effects_volume) +
         "\n\n; Pause when the window loses the focus (the pause key pauses at any time).\n"
         "autopause = ";
    t += d.autopause ? "true" : "false";
    t += "\n\n"
         "; Keys: up to four for each, separated by commas; nothing after '=' leaves it unbound.\n"
         "; Letters A to Z go by the keyboard layout, every other key by its place: 0 to 9, F1 to\n"
         "; F12, Left, Right, Up, Down, Space, Return, Escape, Tab, Backspace, Insert, Delete, Home,\n"
         "; End, PageUp, PageDown, Pause, LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt,\n"
         "; RightAlt, Keypad0 to Keypad9, KeypadEnter, KeypadPlus, KeypadMinus, KeypadMultiply,\n"
         "; KeypadDivide, KeypadPeriod, Minus, Equals, Comma, Period, Slash, Semicolon, Apostrophe,\n"
         "; LeftBracket, RightBracket, Backslash, Grave.\n";
    // The text after ';' is cut off again on reading. An action with no default key prints nothing
    // between '=' and ';', which reads back as an empty value and so as unbound.
    for (const ActionName& a : kActionNames)
        t += "key_" + std::string(a.name) + " = " + keys_text(d.controls.keys[static_cast<int>(a.action)]) +
             "  ; " + a.does + "\n";
    t += "\n"
         "; Gamepad inputs, up to four for each; two joined by '+' must be held together: A, B, X, Y,\n"
         "; Back, Guide, Start, LeftShoulder, RightShoulder, LeftStick, RightStick (pressed), DpadUp,\n"
         "; DpadDown, DpadLeft, DpadRight, LeftStickLeft, LeftStickRight, LeftStickUp,\n"
         "; LeftStickDown, the same for RightStick, LeftTrigger, RightTrigger.\n";
    // Runs over the same table as the keys, so a new entry in kActionNames gets both its lines
    // without a change here.
    for (const ActionName& a : kActionNames)
        t += "pad_" + std::string(a.name) + " = " + pads_text(d.controls.pads[static_cast<int>(a.action)]) +
             "  ; " + a.does + "\n";
    return t;
}

}  // namespace tublo::win32
