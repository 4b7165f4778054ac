// The real-window player: the game sees the demo's clock, keys, losses and window, never
// the machine's, except ESC, which stops it; the demo's end closes the window; its digests
// are compared as they come.
#include <gtest/gtest.h>
#include <windows.h>

#include "demo_fixture.h"

namespace {

LRESULT CALLBACK quit_on_destroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Player : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
        WNDCLASSA wc{};
        wc.lpfnWndProc = quit_on_destroy;
        wc.lpszClassName = "TUBLO";
        ASSERT_NE(RegisterClassA(&wc), 0);
        window_ = CreateWindowExA(0, "TUBLO", "Tublo", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { tublo::demo::reset(); }

    void start(const std::string& text) {
        std::string error;
        ASSERT_TRUE(tublo::demo::parse_script(text, commands_, error)) << error;
        tublo::demo::start_playback(commands_, demo_test::kWorld);
    }
    // True when the message loop would run a frame now (the queue is empty).
    bool frame_runs() {
        MSG msg;
        return !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    bool close_waits() {
        MSG msg;
        return PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_CLOSE;
    }

    HWND window_ = nullptr;
    std::vector<tublo::demo::Command> commands_;
};

TEST_F(Player, TheGameSeesTheDemoAndNotTheMachine) {
    start(
        "step 50/3\nticks 1000\npress SPACE\nframes 2\nrelease SPACE\npress RIGHT\nskip 1\nframes 1\n"
        "hide\nframes 1\nshow\nframes 1\n");
    headless::set_key('P', true);
    headless::set_key(VK_SPACE, false);
    headless::set_clock(777777);
    struct Seen {
        DWORD ticks;
        bool space, right, shown;
    };
    const Seen want[] = {{1000, false, false, true}, {1016, true, false, true},  {1033, true, false, true},
                         {1066, false, true, true},  {1083, false, true, false}, {1100, false, true, true}};
    for (const Seen& w : want) {
        SCOPED_TRACE(w.ticks);
        ASSERT_TRUE(frame_runs());
        EXPECT_EQ(GetTickCount(), w.ticks);
        EXPECT_EQ((GetAsyncKeyState(VK_SPACE) & 0x8000) != 0, w.space);
        EXPECT_EQ((GetAsyncKeyState(VK_RIGHT) & 0x8000) != 0, w.right);
        EXPECT_EQ(GetAsyncKeyState('P'), 0);
        EXPECT_EQ(tublo::demo::window_shown(), w.shown);
        // The machine's display memory is not the demo's: its losses are left out.
        EXPECT_FALSE(tublo::demo::host_surfaces_lost());
    }
    EXPECT_TRUE(close_waits());  // the demo is over: the window is asked to close
    tublo::demo::PlaybackEnd end = tublo::demo::finish_playback();
    EXPECT_EQ(end.frames, 6u);
    EXPECT_EQ(end.demo_frames, 6u);
    EXPECT_FALSE(end.stopped);
    // Afterwards the machine's own clock and keys again.
    EXPECT_EQ(GetTickCount(), 777777u);
    EXPECT_NE(GetAsyncKeyState('P'), 0);
    EXPECT_TRUE(tublo::demo::host_surfaces_lost());
}

TEST_F(Player, TheRealEscStopsIt) {
    start("press ESC\nframes 100\n");
    ASSERT_TRUE(frame_runs());
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE), 0);  // the demo's ESC, as recorded
    ASSERT_TRUE(frame_runs());
    headless::set_key(VK_ESCAPE, true);
    EXPECT_TRUE(close_waits());
    tublo::demo::PlaybackEnd end = tublo::demo::finish_playback();
    EXPECT_TRUE(end.stopped);
    EXPECT_EQ(end.frames, 2u);
    EXPECT_EQ(end.demo_frames, 100u);
}

TEST_F(Player, ComparesTheDigestsAsTheyCome) {
    const std::string good = tublo::demo::hex(demo_test::world_after(2, 32));
    start("frames 2\ndigest 2 " + good + "\nframes 2\ndigest 4 0000000000000004\nframes 1\nstate s.json\n");
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(frame_runs());
        demo_test::g_world = demo_test::world_after(i, 16 * i);
    }
    ASSERT_TRUE(frame_runs());
    EXPECT_TRUE(close_waits());
    tublo::demo::PlaybackEnd end = tublo::demo::finish_playback();
    EXPECT_TRUE(end.digests.out_of_step());
    EXPECT_EQ(end.digests.checked(), 2);
    EXPECT_EQ(end.digests.last_good(), 2u);
    EXPECT_EQ(end.digests.report(),
              "out of step by frame 4: the world's digest is " +
                  tublo::demo::hex(demo_test::world_after(4, 64)) +
                  ", the demo recorded 0000000000000004; last frame known good: frame 2");
    ASSERT_EQ(end.notes.size(), 1u);
    EXPECT_EQ(end.notes[0], "line 6: state, shot and audio are for tublo-replay; the window leaves them out");
}

// A game that ended before the demo did is out of step at the first digest it did not reach.
TEST_F(Player, AGameThatEndsEarlyIsOutOfStep) {
    start("frames 3\ndigest 3 0000000000000003\n");
    ASSERT_TRUE(frame_runs());
    DestroyWindow(window_);
    tublo::demo::PlaybackEnd end = tublo::demo::finish_playback();
    EXPECT_TRUE(end.digests.out_of_step());
    EXPECT_EQ(
        end.digests.report(),
        "out of step: the game ended after frame 1, but the demo goes on to frame 3; last frame known good: "
        "the start (the demo carries no digest before)");
}

}  // namespace
