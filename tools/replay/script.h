// The replay script: one command a line, parsed whole before the game starts so that a
// script the runner cannot read is refused (exit 2) with the line named.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace replay {

enum class Op { Press, Release, ReleaseAll, Frames, Step, Wait, Clock, Lose, State, Shot, Audio };

struct Command {
    Op op;
    int line = 0;
    std::vector<int> keys;  // Press, Release: virtual-key codes
    uint32_t value = 0;     // Frames, Step, Wait, Clock
    std::string file;       // State, Shot, Audio: made absolute before the game starts
};

// Parses `text`; on an error returns false and sets `error` to "line N: ...".
bool parse_script(const std::string& text, std::vector<Command>& out, std::string& error);

// The virtual-key code of a script key name (SPACE, LEFT, ..., VK_0x41), or -1.
int key_code(const std::string& name);

}  // namespace replay
