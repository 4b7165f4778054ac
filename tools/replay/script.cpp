// Parser for replay scripts: commands, their arguments, `#` comments and blank lines.
#include "script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace replay {

// Turns script text into a list of commands, one for each line that still has words once its
// comment is cut. parse_script picks a branch by the first word, sends key names through key_code
// and numbers through parse_number, and appends the finished command. The first bad line ends the
// parse with its number in the error, and commands from earlier lines stay in the output list.
int key_code(const std::string& name) {
    struct Named {
        const char* name;
        int vk;
    };
    static const Named names[] = {{"SPACE", 0x20}, {"LEFT", 0x25}, {"RIGHT", 0x27}, {"UP", 0x26},
                                  {"DOWN", 0x28},  {"ESC", 0x1B},  {"R", 'R'},      {"M", 'M'},
                                  {"N", 'N'},      {"1", '1'},     {"2", '2'},      {"3", '3'}};
    for (const Named& n : names)
        if (name == n.name) return n.vk;
    // Exactly two characters may follow the prefix: VK_0x41 gives 65, while VK_0x5 fails on
    // length.
    if (name.size() == 7 && name.compare(0, 5, "VK_0x") == 0) {
        char* end = nullptr;
        long vk = std::strtol(name.c_str() + 5, &end, 16);
        // strtol stops at the first character that is no hex digit, so VK_0x4G leaves end on the G
        // and is refused; so is code 0.
        if (*end == '\0' && vk > 0 && vk < 256) return static_cast<int>(vk);
    }
    return -1;
}

namespace {

bool parse_number(const std::string& word, uint32_t& value) {
    // Checking for digits first keeps out the signs that strtoull would accept.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    unsigned long long v = std::strtoull(word.c_str(), nullptr, 10);
    if (errno != 0 || v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

bool parse_script(const std::string& text, std::vector<Command>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The cut comes before the split into words, so `press LEFT#x` presses LEFT.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;

        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        Command c;
        c.line = number;
        const std::string& name = w[0];
        if (name == "press" || name == "release") {
            // `all` counts only as the sole argument; in `release all LEFT` it is looked up as a
            // key and refused.
            if (name == "release" && w.size() == 2 && w[1] == "all") {
                c.op = Op::ReleaseAll;
            } else {
                c.op = name == "press" ? Op::Press : Op::Release;
                if (w.size() < 2) return fail(name + " needs at least one key");
                for (size_t i = 1; i < w.size(); ++i) {
                    int vk = key_code(w[i]);
                    if (vk < 0) return fail("unknown key '" + w[i] + "'");
                    c.keys.push_back(vk);
                }
            }
        } else if (name == "frames" || name == "step" || name == "wait" || name == "clock") {
            c.op = name == "frames" ? Op::Frames
                   : name == "step" ? Op::Step
                   : name == "wait" ? Op::Wait
                                    : Op::Clock;
            // The count is tested first, so w[1] is read only when it exists.
            if (w.size() != 2 || !parse_number(w[1], c.value))
                return fail(name + " needs one whole number (0 to 4294967295)");
        } else if (name == "lose") {
            if (w.size() != 1) return fail("lose takes no arguments");
            c.op = Op::Lose;
        } else if (name == "state" || name == "shot" || name == "audio") {
            c.op = name == "state" ? Op::State : name == "shot" ? Op::Shot : Op::Audio;
            if (w.size() != 2) return fail(name + " needs one file name");
            c.file = w[1];
        } else {
            return fail("unknown command '" + name + "'");
        }
        out.push_back(std::move(c));
    }
    return true;
}

}  // namespace replay
