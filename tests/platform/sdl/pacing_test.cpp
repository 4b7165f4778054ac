// The sdl host's pacing when the renderer claims vsync but does not wait: SDL's software
// renderer told not to wait (SDL_RENDER_VSYNC=0, as a player's environment may say) still
// claims it and presents some 200 times a second. The host must notice and hold the game
// near 60 frames a second. Runs on a virtual X display; counts presents over real time.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "host.h"

namespace {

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

    auto run = [&](uint32_t ms) {
        int presents = 0;
        uint32_t until = host::ticks() + ms;
        while (host::ticks() < until) {
            host::pump_events();
            const host::FrameBuffer frame = host::frame_buffer();
            if (!frame.pixels) {
                ADD_FAILURE() << "no frame to draw into";
                return presents;
            }
            for (int y = 0; y < 480; ++y) std::fill_n(frame.pixels + y * frame.pitch / 4, 640, 0x204060u);
            host::present();
            ++presents;
        }
        return presents;
    };
    run(1000);  // long enough to find out that the claimed vsync does not wait
    int presents = run(2000);
    host::destroy_window();
    double rate = presents / 2.0;
    std::printf("%d presents in 2 s\n", presents);
    EXPECT_GE(rate, 55.0);
    EXPECT_LE(rate, 65.0);
}

}  // namespace
