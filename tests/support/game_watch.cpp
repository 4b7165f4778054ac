// Reads the running game's globals from outside (see game_watch.h). The load address is
// the start of the executable's first mapping (file offset 0) in /proc/PID/maps; nm gives
// each global's address relative to it in a position-independent executable.
#include "game_watch.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "run_program.h"

namespace tublo_test {
namespace {

// Samples a few globals of another running process without its cooperation. The constructor does
// the slow work once: it turns each name below into an absolute address and opens the process's
// memory, and later reads only seek and copy from that handle. A sample is built from separate
// reads, repeated until two passes agree, because the process is not paused meanwhile. Adding a
// name here makes it required, since construction fails if one is missing.
const char* const kSymbols[] = {"GameState", "player", "tilex", "xoff", "Timer"};

// The address the first mapping of `exe` starts at in process `pid`, 0 when not found.
uint64_t load_address(pid_t pid, const std::string& exe) {
    char real[4096];
    // The kernel lists mappings by resolved path, so a relative or symlinked `exe` would not match
    // as given; if it cannot be resolved, the name is tried unchanged.
    const std::string wanted = realpath(exe.c_str(), real) ? real : exe;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode >> path;
        // Parsing stops at the dash, so a range of 55550000-55558000 yields 0x55550000.
        if (path == wanted && std::stoull(offset, nullptr, 16) == 0) return std::stoull(range, nullptr, 16);
    }
    return 0;
}

}  // namespace

double monotonic_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// mem_ is opened last, so every early return leaves it null, which is what ok() tests, with error_
// giving the reason.
GameWatch::GameWatch(pid_t pid, const std::string& exe) {
    const uint64_t base = load_address(pid, exe);
    if (!base) {
        error_ = "no mapping of " + exe + " in process " + std::to_string(pid);
        return;
    }
    FILE* nm = popen(("nm --defined-only " + shell_quote(exe) + " 2>/dev/null").c_str(), "r");
    if (!nm) {
        error_ = "cannot run nm";
        return;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, nm)) {
        unsigned long long address = 0;
        char type = 0;
        char name[512];
        // Lines without all three fields are skipped; the width 511 leaves room for the terminator
        // in `name`.
        if (std::sscanf(line, "%llx %c %511s", &address, &type, name) != 3) continue;
        for (const char* wanted : kSymbols)
            if (std::strcmp(name, wanted) == 0) symbols_[name] = base + address;
    }
    pclose(nm);
    for (const char* wanted : kSymbols) {
        if (!symbols_.count(wanted)) {
            error_ = std::string("no symbol ") + wanted + " in " + exe + " (is nm installed?)";
            return;
        }
    }
    mem_ = std::fopen(("/proc/" + std::to_string(pid) + "/mem").c_str(), "rb");
    if (!mem_) {
        error_ = "cannot open the memory of process " + std::to_string(pid) + ": " + std::strerror(errno);
        return;
    }
    std::setvbuf(mem_, nullptr, _IONBF, 0);  // every read goes to the process as it is now
}

GameWatch::~GameWatch() {
    if (mem_) std::fclose(mem_);
}

// A short read counts as failure, though `out` may then be partly overwritten.
bool GameWatch::read(const char* symbol, size_t offset, void* out, size_t size) const {
    auto found = symbols_.find(symbol);
    if (!mem_ || found == symbols_.end()) return false;
    if (fseeko(mem_, static_cast<off_t>(found->second + offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, size, mem_) == size;
}

// The time is taken before the fields, so real_ms is never later than the values it stamps; the
// first failed read ends the chain.
bool GameWatch::read_all(GameSample* out) const {
    out->real_ms = monotonic_ms();
    return read("GameState", 0, &out->game_state, sizeof out->game_state) &&
           read("player", 0, &out->player, sizeof out->player) &&
           read("tilex", 0, &out->tilex, sizeof out->tilex) &&
           read("xoff", 0, &out->xoff, sizeof out->xoff) && read("Timer", 0, &out->timer, sizeof out->timer);
}

bool GameWatch::sample(GameSample* out) const {
    // The records are compared field by field (their padding is whatever memory held).
    auto same = [](const GameSample& a, const GameSample& b) {
        // real_ms is left out because it moves on between passes and would keep equal states from
        // matching.
        return a.game_state == b.game_state && a.player.x == b.player.x && a.player.y == b.player.y &&
               a.player.hp == b.player.hp && a.tilex == b.tilex && a.xoff == b.xoff &&
               a.timer.EndTime == b.timer.EndTime && a.timer.StartTime == b.timer.StartTime &&
               a.timer.Count == b.timer.Count && a.timer.CurrentFPS == b.timer.CurrentFPS &&
               a.timer.FPS == b.timer.FPS && a.timer.LastMS == b.timer.LastMS;
    };
    GameSample previous;
    if (!read_all(&previous)) return false;
    for (;;) {
        if (!read_all(out)) return false;
        if (same(previous, *out)) return true;
        // Each pass is compared with the one just before it: reads A, B, B return B, stamped with
        // the time of the third read.
        previous = *out;
    }
}

}  // namespace tublo_test
