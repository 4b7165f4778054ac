// The sdl host's picture in a window larger than the frame, under SDL's dummy video driver
// and its software renderer (which keeps what it drew between presents), in the integer
// scale mode: the frame is centred with black borders, and the borders come back after
// anything that may have spoilt the window's surface.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host.h"

namespace {

constexpr int kFrameW = 640, kFrameH = 480;

SDL_Window* the_window() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    return nullptr;
}

void present_filled(uint32_t colour) {
    host::pump_events();
    const host::FrameBuffer frame = host::frame_buffer();
    ASSERT_NE(frame.pixels, nullptr);
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) frame.pixels[y * (frame.pitch / 4) + x] = colour;
    host::present();
}

// What the window shows, as 0x00RRGGBB words.
std::vector<uint32_t> read_output(SDL_Renderer* renderer, int* w, int* h) {
    SDL_GetRendererOutputSize(renderer, w, h);
    std::vector<uint32_t> pixels(size_t(*w) * size_t(*h));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), *w * 4) != 0)
        ADD_FAILURE() << SDL_GetError();
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// Every pixel is `colour` inside the centred frame and black outside it; says where not.
std::string check_output(SDL_Renderer* renderer, uint32_t colour) {
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = read_output(renderer, &w, &h);
    const int left = (w - kFrameW) / 2, top = (h - kFrameH) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= left && x < left + kFrameW && y >= top && y < top + kFrameH;
            const uint32_t want = inside ? colour : 0;
            if (pixels[size_t(y) * w + x] != want)
                return "at " + std::to_string(x) + "," + std::to_string(y) + " of " + std::to_string(w) +
                       "x" + std::to_string(h) + ": " + std::to_string(pixels[size_t(y) * w + x]) + ", not " +
                       std::to_string(want);
        }
    return "";
}

class SdlFrame : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // Whole multiples only, so the frame stands 1:1 inside borders on any desktop.
        host::WindowOptions options;
        options.scale_mode = host::ScaleMode::kInteger;
        host::set_window_options(options);
        ASSERT_TRUE(host::create_window("Tublo frame", nullptr));
        window_ = the_window();
        ASSERT_NE(window_, nullptr);
        renderer_ = SDL_GetRenderer(window_);
        ASSERT_NE(renderer_, nullptr);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        ASSERT_GT(w, kFrameW) << "the dummy desktop leaves no room for borders";
    }
    void TearDown() override { host::destroy_window(); }

    // Paints the whole output red behind the host's back, as a surface that was lost or
    // damaged may hold anything.
    void spoil_output() {
        SDL_SetRenderDrawColor(renderer_, 255, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

TEST_F(SdlFrame, FramesAreCentredInBlackBorders) {
    for (uint32_t colour : {0x204060u, 0x70FF10u, 0x000001u}) {
        present_filled(colour);
        EXPECT_EQ(check_output(renderer_, colour), "") << "after a frame of " << colour;
    }
}

// Each row: an event the window gets after its surface was spoilt; the next frame must
// show black borders again.
TEST_F(SdlFrame, BordersAreDrawnAgainAfterWindowEvents) {
    const struct {
        const char* what;
        Uint8 event;
    } cases[] = {{"exposed", SDL_WINDOWEVENT_EXPOSED},
                 {"restored", SDL_WINDOWEVENT_RESTORED},
                 {"focused", SDL_WINDOWEVENT_FOCUS_GAINED}};
    for (const auto& c : cases) {
        present_filled(0x336699);
        spoil_output();
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.event;
        e.window.windowID = SDL_GetWindowID(window_);
        SDL_PushEvent(&e);
        present_filled(0x336699);
        EXPECT_EQ(check_output(renderer_, 0x336699), "") << "after the window was " << c.what;
    }
}

// A new window size gives the software renderer a new surface; the frame moves to the new
// centre and every border is drawn. The size's events are flushed before the host pumps
// them, so only the changed output size tells it.
TEST_F(SdlFrame, BordersFollowANewOutputSize) {
    present_filled(0x123456);
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, 900, 700);
    SDL_FlushEvents(SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    ASSERT_EQ(w, 900);
    spoil_output();
    present_filled(0x123456);
    EXPECT_EQ(check_output(renderer_, 0x123456), "");
}

}  // namespace
