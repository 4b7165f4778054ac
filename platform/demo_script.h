// The replay script, which is also the demo file: one command a line, parsed whole before
// the game starts (a file that cannot be read is refused with its line named), and the rule
// by which it is played frame by frame. tublo-replay plays it on the headless host, the
// layer's demo player in the real window; both walk it with the one Stepper below, so the
// clock and keys a frame sees are the same wherever it plays. Limits: lines of 64 KiB.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tublo::demo {

enum class Op {
    Press,
    Release,
    ReleaseAll,
    Frames,
    Step,
    Wait,
    Clock,
    Lose,
    State,
    Shot,
    Audio,
    Skip,   // skip N: N steps of the clock pass with no frame (a frame shown late)
    Ticks,  // ticks V...: one frame per value, each seeing exactly that tick count
    Hide,   // the window is minimised: restoring lost surfaces fails until `show`
    Show,
    Digest,    // digest F H: the world after F frames has the digest H
    Demo,      // demo VERSION: a demo recorded by that version of the game
    File,      // file NAME H: the game read NAME, whose bytes had the digest H
    Settings,  // settings KEY VALUE...: the settings that matter, as the game read them
};

struct Command {
    Op op;
    int line = 0;
    std::vector<int> keys;           // Press, Release: virtual-key codes
    uint32_t value = 0;              // Frames, Step (the whole part), Wait, Clock, Skip
    uint32_t denominator = 1;        // Step: a step of value/denominator ms
    std::vector<uint32_t> ticks;     // Ticks
    uint64_t frame = 0;              // Digest
    uint64_t digest = 0;             // Digest, File
    std::string file;                // State, Shot, Audio (made absolute by the runner); File; Demo
    std::vector<std::string> words;  // Settings: key value key value ...
};

// Parses `text`; on an error returns false and sets `error` to "line N: ..." (a name the
// line gives is quoted with anything unprintable escaped, so junk shows as junk). Also
// refuses a `digest` whose frame count disagrees with the frames the lines before it run.
bool parse_script(const std::string& text, std::vector<Command>& out, std::string& error);

// The virtual-key code of a script key name (SPACE, LEFT, ..., VK_0x41), or -1; and the
// name a script writes for a code, 0-255 (one of the names, else VK_0xNN), into `out`.
int key_code(const std::string& name);
void key_name(int vk, char (&out)[8]);

// The data files a demo's header digests and its player checks: the only names `file` takes.
inline constexpr const char* kCheckedFiles[] = {"levels.dat", "tublo.ini"};
bool is_checked_file(const std::string& name);

// Frames the commands run: the sum of their `frames` and `ticks`.
uint64_t frames_in(const std::vector<Command>& commands);

// ---- Playing it ---------------------------------------------------------------------------
// The script's clock: whole milliseconds as GetTickCount shows them, and the fraction of a
// millisecond a step of A/B carries from frame to frame (`step 50/3` is 16, 17, 17, 16...).
// `step` and `ticks` start the fraction afresh; `wait` and `clock` leave it.
class ScriptClock {
public:
    uint32_t now() const { return ms_; }
    void set_step(uint32_t num, uint32_t den);
    // What the clock reads after `steps` more steps, without moving it.
    uint32_t peek(uint32_t steps) const;
    // Moves it on by `steps` steps; returns the milliseconds that passed.
    uint64_t advance(uint32_t steps);
    void add(uint32_t ms) { ms_ += ms; }  // wait
    void set(uint32_t ms) { ms_ = ms; }   // clock (the fraction stays)
    void set_exactly(uint32_t ms) {       // ticks
        ms_ = ms;
        fraction_ = 0;
    }
    uint32_t step_num() const { return num_; }
    uint32_t step_den() const { return den_; }

private:
    uint32_t ms_ = 0;
    uint32_t num_ = 16, den_ = 1;  // the runner's default step
    uint32_t fraction_ = 0;        // in 1/den_ of a millisecond, below den_
};

// Whoever plays a script: the runner (the headless host) or the layer's real-window player.
class Actions {
public:
    virtual void key(int vk, bool down) = 0;
    virtual void release_all() = 0;
    // The clock moves on by ms (time passes, audio is mixed) or is set outright.
    virtual void advance(uint32_t ms) = 0;
    virtual void set_clock(uint32_t ms) = 0;
    virtual void lose() = 0;
    virtual void show(bool shown) = 0;
    // Every other command (state, shot, audio, digest, demo, file, settings), in its place.
    virtual void other(const Command& c) = 0;

protected:
    ~Actions() = default;
};

// Walks the commands frame by frame: before each frame, next_frame runs the commands up to
// it and moves the clock on for it (by the step, or to a `ticks` value).
class Stepper {
public:
    explicit Stepper(const std::vector<Command>& commands) : commands_(commands) {}
    // True when a frame is due; false once no command is left to run one (every command
    // left has run by then).
    bool next_frame(Actions& actions);
    uint64_t frames() const { return frames_; }  // frames begun
    size_t next_command() const { return next_; }
    const ScriptClock& clock() const { return clock_; }

private:
    void run(const Command& c, Actions& actions);

    const std::vector<Command>& commands_;
    size_t next_ = 0;
    uint32_t frames_owed_ = 0;        // of the current `frames`
    const Command* ticks_ = nullptr;  // the current `ticks`, and the next of its values
    size_t tick_ = 0;
    ScriptClock clock_;
    uint64_t frames_ = 0;
};

// Moving the clock to a `ticks` value: forward by at most kMixedJumpMs it passes (audio is
// mixed as for a wait), any other way (back, or far ahead) it is set.
constexpr uint32_t kMixedJumpMs = 10000;

}  // namespace tublo::demo
