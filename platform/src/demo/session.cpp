// The demo session: nothing, a recording or a playback, and what each makes of the game's
// clock and keys. Recording, a frame's tick count and keys are read once at its start and
// held through it (so a frame sees one clock, as on the real hosts' frame clock), and the
// frame is handed to the recorder as it is shown (its flip is the game's last act in it), or
// else (a flip that failed) when the next one begins or the game ends. Playing, the
// game sees the demo's clock, keys, losses and window; of the machine's input only ESC.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "ddraw/lost.h"
#include "demo.h"
#include "demo/hooks.h"
#include "demo/recorder.h"
#include "host.h"
#include "win32/win32.h"

namespace tublo::demo {
namespace {

enum class Mode { Off, Recording, Playing };

struct Recording {
    recorder::Frame frame;  // the frame under way
    bool in_frame;
    bool taken;         // the recorder has it (it was shown); the game still sees its clock and keys
    bool lost_pending;  // display memory went since the last frame began
};

class Player final : public Actions {
public:
    void start(const std::vector<Command>& commands, const World& world) {
        *this = Player();
        stepper_ = std::make_unique<Stepper>(commands);
        commands_ = &commands;
        world_ = world;
        end_.demo_frames = frames_in(commands);
    }

    void frame_begins() {
        if (!close_posted_ && host::key_down(VK_ESCAPE)) {
            end_.stopped = true;
            close();
            return;
        }
        if (stepper_ && stepper_->next_frame(*this)) {
            ++end_.frames;
            return;
        }
        if (!close_posted_) {  // the demo is over: the game closes, as at its recording's end
            close();
            return;
        }
        clock_ += 16;  // a game that will not close still gets time
        ++end_.frames;
    }

    PlaybackEnd finish() {
        // What the demo still holds after a game that ended early is checked against its end.
        if (stepper_ && !end_.stopped && world_.digest)
            for (size_t i = stepper_->next_command(); i < commands_->size(); ++i)
                if ((*commands_)[i].op == Op::Digest)
                    end_.digests.check((*commands_)[i], end_.frames, world_.digest(), true);
        PlaybackEnd end = std::move(end_);
        *this = Player();
        return end;
    }

    uint32_t ticks() const { return clock_; }
    bool key_down(int vk) const { return vk >= 0 && vk < 256 && keys_[vk]; }
    bool shown() const { return shown_; }

    void key(int vk, bool down) override {
        if (vk >= 0 && vk < 256) keys_[vk] = down;
    }
    void release_all() override {
        for (bool& k : keys_) k = false;
    }
    void advance(uint32_t ms) override { clock_ += ms; }
    void set_clock(uint32_t ms) override { clock_ = ms; }
    void lose() override { ddraw::mark_all_surfaces_lost(); }
    void show(bool shown) override { shown_ = shown; }
    void other(const Command& c) override {
        if (c.op == Op::Digest && world_.digest) {
            end_.digests.check(c, end_.frames, world_.digest(), false);
        } else if (c.op == Op::Settings) {
            std::string difference = check_settings(c, world_);
            if (!difference.empty()) {
                std::fprintf(stderr, "tublo: the demo was %s\n", difference.c_str());
                end_.notes.push_back(difference);
            }
        } else if ((c.op == Op::State || c.op == Op::Shot || c.op == Op::Audio) && !said_outputs_) {
            said_outputs_ = true;
            end_.notes.push_back("line " + std::to_string(c.line) +
                                 ": state, shot and audio are for tublo-replay; the window leaves them out");
        }
    }

private:
    void close() {
        close_posted_ = true;
        win32::close_window();
    }

    std::unique_ptr<Stepper> stepper_;
    const std::vector<Command>* commands_ = nullptr;
    World world_{};
    bool keys_[256] = {};
    uint32_t clock_ = 0;
    bool shown_ = true;
    bool close_posted_ = false;
    bool said_outputs_ = false;
    PlaybackEnd end_;
};

Mode g_mode = Mode::Off;
Recording g_recording;
Player g_player;

}  // namespace

// ---- For programs (demo.h) -------------------------------------------------------------------

bool start_recording(const RecordOptions& options, std::string& error) {
    reset();
    if (!recorder::start(options, error)) return false;
    g_mode = Mode::Recording;
    return true;
}

bool finish_recording(std::string& error) {
    if (g_mode != Mode::Recording) return true;
    if (g_recording.in_frame && !g_recording.taken) recorder::frame(g_recording.frame);
    g_recording = Recording{};
    g_mode = Mode::Off;
    return recorder::finish(error);
}

void start_playback(const std::vector<Command>& commands, const World& world) {
    reset();
    g_player.start(commands, world);
    g_mode = Mode::Playing;
}

PlaybackEnd finish_playback() {
    if (g_mode != Mode::Playing) return PlaybackEnd{};
    g_mode = Mode::Off;
    return g_player.finish();
}

void reset() {
    recorder::abandon();
    g_recording = Recording{};
    if (g_mode == Mode::Playing) g_player.finish();
    g_mode = Mode::Off;
}

// ---- For the layer (hooks.h) -----------------------------------------------------------------

uint32_t game_ticks() {
    if (g_mode == Mode::Playing) return g_player.ticks();
    if (g_mode == Mode::Recording && g_recording.in_frame) return g_recording.frame.ticks;
    return host::ticks();
}

bool game_key_down(int vk) {
    if (vk < 0 || vk > 255) return false;
    if (g_mode == Mode::Playing) return g_player.key_down(vk);
    if (g_mode == Mode::Recording && g_recording.in_frame) {
        g_recording.frame.asked[vk] = true;
        return g_recording.frame.keys[vk];
    }
    return host::key_down(vk);
}

void frame_begins() {
    if (g_mode == Mode::Playing) {
        g_player.frame_begins();
        return;
    }
    if (g_mode != Mode::Recording) return;
    recorder::Frame& f = g_recording.frame;
    if (g_recording.in_frame && !g_recording.taken) recorder::frame(f);
    f.ticks = host::ticks();
    for (int vk = 0; vk < 256; ++vk) {
        f.keys[vk] = host::key_down(vk);
        f.asked[vk] = false;
    }
    f.lost = g_recording.lost_pending;
    f.shown = host::window_shown();
    g_recording.lost_pending = false;
    g_recording.in_frame = true;
    g_recording.taken = false;
}

void frame_shown() {
    if (g_mode != Mode::Recording || !g_recording.in_frame || g_recording.taken) return;
    recorder::frame(g_recording.frame);
    g_recording.taken = true;
}

bool host_surfaces_lost() {
    if (g_mode == Mode::Playing) return false;
    if (g_mode == Mode::Recording) g_recording.lost_pending = true;
    return true;
}

bool window_shown() { return g_mode == Mode::Playing ? g_player.shown() : host::window_shown(); }

}  // namespace tublo::demo
