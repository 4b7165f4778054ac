// Reads replay scripts and demos: commands and their arguments, `#` comments, blank lines.
// Whatever the bytes, a line is either understood or refused with its number and why.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "demo_script.h"

namespace tublo::demo {
namespace {

// Turns script text into a list of commands: each line loses its `#` comment, is split into words,
// and its arguments go through small parsers that answer only true or false. parse_script puts the
// line number and reason to a refusal and stops there, so the first bad line ends the parse. One
// key table serves both directions, which lets a name written by key_name be read back by
// key_code. A running count of frames is kept while parsing, and each digest line must agree with
// it.
struct Named {
    const char* name;
    int vk;
};
constexpr Named kKeyNames[] = {{"SPACE", 0x20}, {"LEFT", 0x25}, {"RIGHT", 0x27}, {"UP", 0x26},
                               {"DOWN", 0x28},  {"ESC", 0x1B},  {"R", 'R'},      {"M", 'M'},
                               {"N", 'N'},      {"1", '1'},     {"2", '2'},      {"3", '3'}};

// Measured on the raw line, so a long comment counts too.
constexpr size_t kMaxLine = 64 * 1024;
constexpr size_t kMaxQuoted = 40;  // characters of a name repeated in a message

// Ten digits are enough for 4294967295 and cannot overflow strtoull; a ten-digit value above that,
// such as 4294967296, falls to the range test. The digits-only test matters because strtoull
// itself would take a leading blank or a minus sign. On failure `value` is left as it was.
bool parse_number(const std::string& word, uint32_t& value) {
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long long v = std::strtoull(word.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool parse_frame(const std::string& word, uint64_t& value) {
    // Nineteen nines still fit in 64 bits, so this length limit alone rules out overflow; twenty
    // digits are refused even where the value would fit.
    if (word.empty() || word.size() > 19 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(word.c_str(), nullptr, 10);
    return true;
}

// Exactly 16 hexadecimal digits.
bool parse_digest(const std::string& word, uint64_t& value) {
    // The character test also keeps out a sign or an `0x` prefix, which strtoull accepts in base
    // 16.
    if (word.size() != 16 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    value = std::strtoull(word.c_str(), nullptr, 16);
    return true;
}

// A step: a whole number of milliseconds, or A/B with B from 1 to 1000.
bool parse_step(const std::string& word, uint32_t& num, uint32_t& den) {
    size_t slash = word.find('/');
    // Set first, so a step without a slash has denominator 1. `50/3` gives 50 and 3, while `50/`
    // fails on the empty word and `1/2/3` on the second slash.
    den = 1;
    if (slash == std::string::npos) return parse_number(word, num);
    return parse_number(word.substr(0, slash), num) && parse_number(word.substr(slash + 1), den) &&
           den >= 1 && den <= 1000;
}

// A name from the file, fit to be repeated in a message: at most kMaxQuoted characters,
// anything outside printable ASCII as \xNN.
std::string printable(const std::string& word) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < word.size() && i < kMaxQuoted; ++i) {
        // Through unsigned char, because a byte from 0x80 up may be negative as a char and would
        // then index kHex out of range.
        unsigned char c = static_cast<unsigned char>(word[i]);
        // The backslash is escaped as well, so a `\x` in the message always stands for an escaped
        // byte: 0x1B comes out as `\x1b`.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (word.size() > kMaxQuoted) out += "...";
    return out;
}

// Counting the carriage return as a blank lets files with CRLF line ends parse like any other.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The words of a line, split at blanks.
void split(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        // Blanks at the end of a line leave `start` equal to `i`, and no empty word is added.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
}

}  // namespace

// Names match exactly, case included. Otherwise the word must be `VK_0x` and two more characters:
// `VK_0x1B` gives 27, the same key as `ESC`, and `VK_0x00` is refused. -1 means no such key.
int key_code(const std::string& name) {
    for (const Named& n : kKeyNames)
        if (name == n.name) return n.vk;
    if (name.size() == 7 && name.compare(0, 5, "VK_0x") == 0) {
        char* end = nullptr;
        long vk = std::strtol(name.c_str() + 5, &end, 16);
        if (*end == '\0' && vk > 0 && vk < 256) return static_cast<int>(vk);
    }
    return -1;
}

// The longest text, `VK_0x` with two digits, is seven characters and fills the buffer with its
// terminator; the mask keeps it to two digits.
void key_name(int vk, char (&out)[8]) {
    for (const Named& n : kKeyNames) {
        if (vk == n.vk) {
            std::snprintf(out, sizeof out, "%s", n.name);
            return;
        }
    }
    std::snprintf(out, sizeof out, "VK_0x%02X", vk & 0xFF);
}

// The whole string is compared, so a known name with a directory before it does not pass.
bool is_checked_file(const std::string& name) {
    for (const char* known : kCheckedFiles)
        if (name == known) return true;
    return false;
}

// Only `frames` and `ticks` lines run frames: `frames 3` and `ticks 5 9` make 5. parse_script
// keeps its own total by the same rule, so the two must change together.
uint64_t frames_in(const std::vector<Command>& commands) {
    uint64_t n = 0;
    for (const Command& c : commands)
        n += c.op == Op::Frames ? c.value : c.op == Op::Ticks ? c.ticks.size() : 0;
    return n;
}

// Commands are added to `out` without clearing it, and those before a refused line stay there.
// Empty text succeeds with no commands.
bool parse_script(const std::string& text, std::vector<Command>& out, std::string& error) {
    std::vector<std::string> w;
    uint64_t frames = 0;
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // The last line need not end in a newline.
        if (end == std::string::npos) end = text.size();
        ++number;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (end - at > kMaxLine) return fail("longer than " + std::to_string(kMaxLine) + " bytes");
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Cut before splitting, so a `#` ends the line even inside a word, and no argument can
        // contain one.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        split(line, w);
        if (w.empty()) continue;

        Command c;
        c.line = number;
        const std::string& name = w[0];
        if (name == "press" || name == "release") {
            // Only this exact form releases everything; in `release all LEFT`, `all` is looked up
            // as a key and refused.
            if (name == "release" && w.size() == 2 && w[1] == "all") {
                c.op = Op::ReleaseAll;
            } else {
                c.op = name == "press" ? Op::Press : Op::Release;
                if (w.size() < 2) return fail(name + " needs at least one key");
                for (size_t i = 1; i < w.size(); ++i) {
                    int vk = key_code(w[i]);
                    if (vk < 0) return fail("unknown key '" + printable(w[i]) + "'");
                    c.keys.push_back(vk);
                }
            }
        } else if (name == "frames" || name == "wait" || name == "clock" || name == "skip") {
            c.op = name == "frames"  ? Op::Frames
                   : name == "wait"  ? Op::Wait
                   : name == "clock" ? Op::Clock
                                     : Op::Skip;
            if (w.size() != 2 || !parse_number(w[1], c.value))
                return fail(name + " needs one whole number (0 to 4294967295)");
            // The sum is 64 bits wide, since several lines of up to 4294967295 frames would
            // overflow 32.
            if (c.op == Op::Frames) frames += c.value;
        } else if (name == "step") {
            c.op = Op::Step;
            if (w.size() != 2 || !parse_step(w[1], c.value, c.denominator))
                return fail("step needs a whole number of milliseconds, or A/B with B from 1 to 1000");
        } else if (name == "ticks") {
            c.op = Op::Ticks;
            if (w.size() < 2) return fail("ticks needs at least one tick count");
            for (size_t i = 1; i < w.size(); ++i) {
                uint32_t v = 0;
                if (!parse_number(w[i], v)) return fail("ticks takes whole numbers (0 to 4294967295)");
                c.ticks.push_back(v);
            }
            frames += c.ticks.size();
        } else if (name == "lose" || name == "hide" || name == "show") {
            if (w.size() != 1) return fail(name + " takes no arguments");
            c.op = name == "lose" ? Op::Lose : name == "hide" ? Op::Hide : Op::Show;
        } else if (name == "state" || name == "shot" || name == "audio") {
            c.op = name == "state" ? Op::State : name == "shot" ? Op::Shot : Op::Audio;
            if (w.size() != 2) return fail(name + " needs one file name");
            c.file = w[1];
        } else if (name == "digest") {
            c.op = Op::Digest;
            if (w.size() != 3 || !parse_frame(w[1], c.frame) || !parse_digest(w[2], c.digest))
                return fail("digest needs a frame count and 16 hexadecimal digits");
            // After `frames 10` and `ticks 200 216` only `digest 12` is accepted, so a script with
            // frame lines added or removed by hand is refused here, before it plays.
            if (c.frame != frames)
                return fail("digest for frame " + std::to_string(c.frame) + ", but the lines before it run " +
                            std::to_string(frames) + " frames");
        } else if (name == "demo") {
            c.op = Op::Demo;
            if (w.size() != 2) return fail("demo needs the version of the game that recorded it");
            c.file = w[1];
        } else if (name == "file") {
            c.op = Op::File;
            if (w.size() != 3 || !parse_digest(w[2], c.digest))
                return fail("file needs a file name and 16 hexadecimal digits");
            // A demo names only the game's own data files: it never makes its player read
            // any other file.
            if (!is_checked_file(w[1]))
                return fail("file '" + printable(w[1]) +
                            "' is not one a demo checks (levels.dat, tublo.ini)");
            c.file = w[1];
        } else if (name == "settings") {
            c.op = Op::Settings;
            // The count includes the command word, so whole pairs make it odd: `settings a 1` is
            // three words.
            if (w.size() < 3 || w.size() % 2 == 0) return fail("settings needs pairs of a key and a value");
            c.words.assign(w.begin() + 1, w.end());
        } else {
            return fail("unknown command '" + printable(name) + "'");
        }
        // Reached only when the whole line was understood, so a refused line leaves no partial
        // command.
        out.push_back(std::move(c));
    }
    return true;
}

}  // namespace tublo::demo
