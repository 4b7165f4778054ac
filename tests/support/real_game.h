// The real `tublo` on the X display the test runs on (tests/support/virtual_display.sh), in a
// folder of the test's own, played as a player would: keys pressed with xdotool, the screen
// photographed with ImageMagick's import, the game's globals watched through GameWatch.
// Every wait polls up to a deadline, so a busy machine only makes a test slower.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "game_watch.h"
#include "temp_folder.h"

namespace tublo_test {

class RealGame {
public:
    // The program is $TUBLO_PROGRAM. Nothing starts until start().
    RealGame();
    ~RealGame();  // releases the keys it holds and ends the game (closing it, else killing it)
    RealGame(const RealGame&) = delete;
    RealGame& operator=(const RealGame&) = delete;

    // The tools this needs that are not installed (xdotool, xwininfo, import, nm), or "".
    static std::string missing_tools();

    // The folder the game runs in: the test writes levels.dat, tublo.ini and the rest there.
    const TempFolder& folder() const { return folder_; }

    // Starts the game with `args` and SDL's `audio_driver` ("dummy", or "disk" writing into
    // audio_file()), waits for its window and gives it the focus. An empty string when it is
    // running, else why not. The player's own folders are empty ones inside folder(), so only
    // what the test writes there (tublo.ini, tublo-desktop.ini) counts.
    std::string start(const std::vector<std::string>& args = {}, const std::string& audio_driver = "dummy");
    pid_t pid() const { return pid_; }
    std::string audio_file() const { return folder_.file("audio.raw"); }

    // SPACE on the title screen until a game runs; false after the deadline.
    bool start_playing();

    // xdotool's key names: "Right", "Left", "p", "space".
    void key_down(const std::string& key);
    void key_up(const std::string& key);
    void key(const std::string& key);
    // The input focus to the root window (away from the game) or back to the game's window.
    void focus_away();
    void focus_game();

    // A sample of the game's globals, false when it has gone.
    bool sample(GameSample* out) const { return watch_ && watch_->sample(out); }
    // Polls until `done(sample)` holds or `seconds` pass; the last sample in `out`.
    template <class Done>
    bool wait_for(Done done, double seconds, GameSample* out) const;

    // Where the game's window is on the screen and how large; false when it cannot be asked.
    bool window_geometry(int* x, int* y, int* width, int* height) const;

    // The whole screen as 0x00RRGGBB pixels, with its size; empty when import failed.
    std::vector<uint32_t> screenshot(int* width, int* height) const;

    // What the game printed, for a failure's message.
    std::string log() const;

private:
    std::string find_window() const;
    void stop();

    TempFolder folder_;
    std::string program_;
    pid_t pid_ = -1;
    std::string window_;
    std::vector<std::string> held_;
    std::unique_ptr<GameWatch> watch_;
};

// Sleeps for `ms` milliseconds.
void sleep_ms(double ms);

template <class Done>
bool RealGame::wait_for(Done done, double seconds, GameSample* out) const {
    const double until = monotonic_ms() + seconds * 1000;
    while (sample(out)) {
        if (done(*out)) return true;
        if (monotonic_ms() > until) return false;
        sleep_ms(20);
    }
    return false;
}

}  // namespace tublo_test
