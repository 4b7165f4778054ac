// The sdl host's pacing when the renderer claims vsync but does not wait: SDL's software
// renderer told not to wait (SDL_RENDER_VSYNC=0, as a player's environment may say) still
// claims it and presents some 200 times a second. The host must notice and hold the game
// near 60 frames a second. Runs on a virtual X display and times the presents in real time;
// a busy machine only makes intervals longer, so the check is on their median, not a rate.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host.h"

namespace {

using Clock = std::chrono::steady_clock;

// A paced game presents every ~16.7 ms; the one that runs free under a vsync that does not
// wait presents every ~5 ms. Stalls from a loaded machine stretch some intervals and the
// catch-up after a late frame shortens the next one, neither moves the median below this.
constexpr double kPacedMedianMs = 14.0;
constexpr int kWindowIntervals = 60;  // one second of paced frames per measurement
constexpr int kWarmUpMs = 1000;       // long enough to find out that the claimed vsync does not wait
constexpr int kDeadlineMs = 20000;    // a slow machine may need a while before the host decides

double median_ms(std::vector<double> intervals) {
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    return intervals[intervals.size() / 2];
}

bool draw_and_present() {
    const host::FrameBuffer frame = host::frame_buffer();
    if (!frame.pixels) return false;
    for (int y = 0; y < 480; ++y) std::fill_n(frame.pixels + y * frame.pitch / 4, 640, 0x204060u);
    host::present();
    return true;
}

TEST(Pacing, SoftwareRendererIsHeldNearSixtyFramesASecond) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_RENDER_VSYNC", "0", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_TRUE(host::create_window("Tublo pacing", nullptr));
    SDL_Renderer* renderer = nullptr;
    for (Uint32 id = 1; id < 16 && !renderer; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) renderer = SDL_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0) << SDL_GetError();
    EXPECT_STREQ(info.name, "software");
    ASSERT_NE(info.flags & SDL_RENDERER_PRESENTVSYNC, 0u) << "the renderer no longer claims vsync";

    const Clock::time_point start = Clock::now();
    auto elapsed_ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    while (elapsed_ms() < kWarmUpMs) {
        host::pump_events();
        ASSERT_TRUE(draw_and_present()) << "no frame to draw into";
    }
    // Windows of presents until one is paced. Under load the host may take longer to see
    // that vsync does not wait; a game that runs free stays fast in every window.
    std::vector<double> intervals;
    intervals.reserve(kWindowIntervals);
    double window_ms = 0;
    auto measure_window = [&] {  // the median interval; window_ms is the window's length
        intervals.clear();
        Clock::time_point last = Clock::now();
        const Clock::time_point first = last;
        while (static_cast<int>(intervals.size()) < kWindowIntervals) {
            host::pump_events();
            if (!draw_and_present()) {
                ADD_FAILURE() << "no frame to draw into";
                return 0.0;
            }
            const Clock::time_point now = Clock::now();
            intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        window_ms = std::chrono::duration<double, std::milli>(last - first).count();
        return median_ms(intervals);
    };
    int windows = 0;
    double median = 0, longest_median = 0;
    bool paced = false;
    while (!paced && elapsed_ms() < kDeadlineMs) {
        median = measure_window();
        longest_median = std::max(longest_median, median);
        ++windows;
        paced = median >= kPacedMedianMs;
    }
    EXPECT_TRUE(paced) << "the median present interval stayed under " << kPacedMedianMs << " ms in all "
                       << windows << " windows of " << kWindowIntervals << " presents (longest median "
                       << longest_median << " ms): the game runs unpaced";
    if (paced) {
        // The window that found the pacing may have begun before the host took it over; the
        // next one is all paced. Paced presents keep to a 60 Hz grid: over a window no more
        // than 60 a second, however the single intervals shift; a loaded machine only lowers
        // the rate.
        median = measure_window();
        const double rate = kWindowIntervals * 1000.0 / window_ms;
        std::printf("median present interval %.2f ms, %.1f presents a second (after %d windows of %d)\n",
                    median, rate, windows, kWindowIntervals);
        EXPECT_GE(median, kPacedMedianMs) << "the game fell out of pacing";
        EXPECT_LE(rate, 65.0) << "presents per second of a paced window";
    }
    host::destroy_window();
}

}  // namespace
