// Watching the real game from outside while it runs, as a player's stopwatch would: its
// globals read through /proc/PID/mem at the addresses the executable's symbol table gives
// (nm), moved by where the kernel loaded it (/proc/PID/maps). Reading another process's
// memory needs ptrace permission: the tests start the game themselves, as their child.
// The game's globals are C++ variables at global scope, so their symbols are their names.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "TIMER.h"
#include "data.h"

namespace tublo_test {

// What the tests look at, all from one moment of the game.
struct GameSample {
    double real_ms;  // CLOCK_MONOTONIC when it was read
    int game_state;  // 1 title, 2 playing
    player_info player;
    int tilex, xoff;
    timer_info timer;
    // The player's world x: walking moves it 4 pixels a tick whether the view scrolls or
    // the player moves on the screen, except at the level's two ends.
    int world_x() const { return tilex * TILE_SIZE + player.x + xoff; }
    // The frames the game counted since `earlier`, from the frame timer's one-second count:
    // right while no more than one of its seconds ended in between.
    int frames_since(const GameSample& earlier) const {
        if (timer.LastMS == earlier.timer.LastMS) return timer.CurrentFPS - earlier.timer.CurrentFPS;
        return timer.FPS - earlier.timer.CurrentFPS + timer.CurrentFPS;
    }
};

class GameWatch {
public:
    // Looks up the symbols in `exe` and where process `pid` has it loaded; ok() says
    // whether that worked, error() why not.
    GameWatch(pid_t pid, const std::string& exe);
    ~GameWatch();
    GameWatch(const GameWatch&) = delete;
    GameWatch& operator=(const GameWatch&) = delete;

    bool ok() const { return mem_ != nullptr; }
    const std::string& error() const { return error_; }

    // `size` bytes of the global `symbol` from `offset` on; false when the symbol is unknown
    // or the process has gone.
    bool read(const char* symbol, size_t offset, void* out, size_t size) const;

    // One consistent sample. The globals lie apart and the game runs on meanwhile, so a
    // read may straddle a tick (tilex before its step, xoff after): they are read until two
    // reads in a row agree. False when the process has gone.
    bool sample(GameSample* out) const;

private:
    bool read_all(GameSample* out) const;

    std::map<std::string, uint64_t> symbols_;  // address as loaded
    std::FILE* mem_ = nullptr;
    std::string error_;
};

// Milliseconds of CLOCK_MONOTONIC, the clock samples are stamped with.
double monotonic_ms();

}  // namespace tublo_test
