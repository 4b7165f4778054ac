// The sdl host's pause under SDL's dummy video and audio drivers, driven by pushed events:
// which keys and window events pause and resume (a P pause outlasts the focus coming back,
// --no-autopause leaves the focus alone), and idle() holding the game while paused: the
// audio device stops pulling, the game's clock stands still and starts afresh, and a close
// ends the wait.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host.h"
#include "hosts/sdl/sdl_host.h"

namespace {

using sdl_host::state;

// One input for the table test below; push() turns each value into the SDL event that the host
// would get from a real window or keyboard.
enum class Step { FocusLost, FocusGained, Minimised, Restored, Hidden, Shown, P, PauseKey, CtrlP, HeldP };

// Zero stands in for the window's ID when the host has no window. SDL copies the event into its
// queue, so a local one will do, and the queue may be filled from another thread, as the close
// test does.
void push_window_event(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = state.window ? SDL_GetWindowID(state.window) : 0;
    SDL_PushEvent(&e);
}

// Pushes a key-down with no key-up after it. A nonzero `repeat` marks the press as the keyboard's
// own repeat of a held key, which must not toggle the pause.
void push_key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Only queues the event: the pause state changes when the host next pumps, either through
// pump_events() or inside idle().
void push(Step step) {
    switch (step) {
        case Step::FocusLost:
            return push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
        case Step::FocusGained:
            return push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
        case Step::Minimised:
            return push_window_event(SDL_WINDOWEVENT_MINIMIZED);
        case Step::Restored:
            return push_window_event(SDL_WINDOWEVENT_RESTORED);
        case Step::Hidden:
            return push_window_event(SDL_WINDOWEVENT_HIDDEN);
        case Step::Shown:
            return push_window_event(SDL_WINDOWEVENT_SHOWN);
        case Step::P:
            return push_key(SDLK_p, SDL_SCANCODE_P);
        case Step::PauseKey:
            return push_key(SDLK_PAUSE, SDL_SCANCODE_PAUSE);
        case Step::CtrlP:
            return push_key(SDLK_p, SDL_SCANCODE_P, KMOD_LCTRL);
        case Step::HeldP:
            return push_key(SDLK_p, SDL_SCANCODE_P, KMOD_NONE, 1);
    }
}

// Atomic because SDL calls for audio on a thread of its own. It is never reset, so a test compares
// two readings and not the count itself.
std::atomic<int> g_pulls{0};
void count_pulls(int16_t* out, int frames, void*) {
    // Two samples to a frame, left and right: 512 frames are 1024 zeros.
    for (int i = 0; i < frames * 2; ++i) out[i] = 0;
    ++g_pulls;
}

std::atomic<bool> g_closed{false};
void on_close() { g_closed = true; }

void present_frame() {
    const host::FrameBuffer frame = host::frame_buffer();
    ASSERT_NE(frame.pixels, nullptr);
    // The pitch is in bytes and the pixels are 4-byte words, so a row starts pitch / 4 words after
    // the one before it, which may be more than 640.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) frame.pixels[y * (frame.pitch / 4) + x] = 0x2060A0;
    host::present();
}

class SdlPause : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables must be set before the window is created, as SDL reads them when it
        // starts video and makes the renderer.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        ASSERT_TRUE(host::create_window("Tublo pause", nullptr));
        host::pump_events();  // the window's own first events
        host::set_events({on_close, nullptr, nullptr});
        // Default options again, since a case with autopause off would otherwise carry over into
        // the next test.
        host::WindowOptions options;
        host::set_window_options(options);
        // The host's state is global and outlives a window, so a pause left by an earlier test is
        // cleared here.
        state.paused_by_key = state.paused_auto = false;
        g_closed = false;
    }
    void TearDown() override {
        host::audio_close();
        host::destroy_window();
    }
};

TEST_F(SdlPause, KeysAndTheWindowPauseAndResume) {
    struct Case {
        const char* name;
        bool autopause;
        std::vector<std::pair<Step, bool>> steps;  // and whether the game is paused after each
    };
    using S = Step;
    // The key's pause and the automatic one are held apart. In the P case, FocusGained ends only
    // the automatic pause, so the game stays paused until the second P; in the restored case,
    // Restored leaves it paused because the focus is still away.
    const Case cases[] = {
        {"the focus goes and comes back", true, {{S::FocusLost, true}, {S::FocusGained, false}}},
        {"minimised and restored", true, {{S::Minimised, true}, {S::Restored, false}}},
        {"hidden and shown", true, {{S::Hidden, true}, {S::Shown, false}}},
        {"P outlasts the focus",
         true,
         {{S::P, true}, {S::FocusLost, true}, {S::FocusGained, true}, {S::P, false}}},
        {"the Pause key", true, {{S::PauseKey, true}, {S::PauseKey, false}}},
        {"P resumes a pause of the focus; the next loss pauses again",
         true,
         {{S::FocusLost, true},
          {S::P, false},
          {S::FocusGained, false},
          {S::FocusLost, true},
          {S::FocusGained, false}}},
        {"paused until the window is restored and focused",
         true,
         {{S::FocusLost, true}, {S::Minimised, true}, {S::Restored, true}, {S::FocusGained, false}}},
        {"--no-autopause",
         false,
         {{S::FocusLost, false}, {S::Minimised, false}, {S::P, true}, {S::Restored, true}, {S::P, false}}},
        {"Ctrl+P and a key's repeat are no toggle",
         true,
         {{S::CtrlP, false}, {S::P, true}, {S::HeldP, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::WindowOptions options;
        options.autopause = c.autopause;
        host::set_window_options(options);
        // Pumping after each single step lets the state be checked between events; pushed
        // together, only the last result would show.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            push(c.steps[i].first);
            host::pump_events();
            EXPECT_EQ(sdl_host::paused(), c.steps[i].second) << "after step " << i;
        }
        // Back to a focused, shown, unpaused window for the next case.
        for (Step s : {S::Restored, S::Shown, S::FocusGained}) push(s);
        // Pumped before the flags are cleared, so that none of these events is left to act on the
        // next case. The flags need clearing by hand because a P pause, as the last case leaves,
        // outlasts them all.
        host::pump_events();
        state.paused_by_key = state.paused_auto = false;
    }
}

TEST_F(SdlPause, IdleHoldsTheGameWithTheSoundAndTheClockStopped) {
    ASSERT_TRUE(host::audio_open(count_pulls, nullptr)) << SDL_GetError();
    present_frame();
    const uint32_t before = host::ticks();
    push(Step::P);
    host::pump_events();
    ASSERT_TRUE(sdl_host::paused());

    std::atomic<int> pulls_early{0}, pulls_late{0};
    std::atomic<bool> device_paused{false};
    // idle() blocks this thread until the pause ends, so a second thread has to take the readings
    // and press P.
    std::thread resume([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // The first reading waits 150 ms so that a pull already under way when the pause began is
        // counted in both readings.
        pulls_early = g_pulls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pulls_late = g_pulls.load();
        // Read before P is pushed, while the game must still be paused.
        device_paused = SDL_GetAudioDeviceStatus(state.audio) == SDL_AUDIO_PAUSED;
        push(Step::P);
    });
    const auto start = std::chrono::steady_clock::now();
    host::idle();
    const double waited_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Joined before the readings are used; a thread still joinable when destroyed would end the
    // program.
    resume.join();

    // The two sleeps add up to 450 ms; the 50 ms of slack covers the thread starting before the
    // clock is read.
    EXPECT_GE(waited_ms, 400) << "idle did not hold the game while paused";
    EXPECT_FALSE(sdl_host::paused());
    EXPECT_TRUE(device_paused) << "the audio device played on while paused";
    EXPECT_EQ(pulls_early.load(), pulls_late.load()) << "the mixer was pulled while paused";
    EXPECT_EQ(SDL_GetAudioDeviceStatus(state.audio), SDL_AUDIO_PLAYING);
    EXPECT_EQ(host::ticks(), before) << "the clock moved while paused";
    present_frame();
    // One frame at 60 a second is 16.67 ms, so 16 or 17 in whole milliseconds. Had the pause been
    // counted, the step would be over 400.
    const uint32_t step = host::ticks() - before;
    EXPECT_TRUE(step == 16 || step == 17) << "the first frame after the pause counted " << step << " ms";
}

TEST_F(SdlPause, AWindowCloseEndsTheWait) {
    push(Step::P);
    host::pump_events();
    // No second P is pushed, so the close alone has to bring idle() back.
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        push_window_event(SDL_WINDOWEVENT_CLOSE);
    });
    host::idle();
    closer.join();
    // Nothing pumps after idle(), so on_close must have been called before it returned.
    EXPECT_TRUE(g_closed) << "the close was not passed on";
}

}  // namespace
