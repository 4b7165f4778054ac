// The sdl host's colours through each frame texture it may make (RGB888, or BGR888 with red
// and blue swapped by the host) and through the one it picks itself: a picture of distinct
// colours, written into the frame, drawn there as the layer draws a 32-bit frame (reading
// back what it wrote) or handed over as a 32-bit page, with junk in the top bytes, reaches
// the screen unchanged. Runs under whatever video driver the environment names: SDL's dummy
// one (software renderer), and x11 on a virtual display (OpenGL).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host.h"
#include "hosts/sdl/sdl_host.h"

namespace {

constexpr int kFrameW = 640, kFrameH = 480;

uint32_t colour_at(int x, int y) { return (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) & 0xFFFFFF; }

SDL_Renderer* the_renderer() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetRenderer(window);
    return nullptr;
}

// The first pixel of what the host's texture shows that is not colour_at, or "". The
// texture is drawn again at the output's corner and read back before any present: a GL back
// buffer holds nothing once presented.
std::string check_picture(SDL_Renderer* renderer) {
    const SDL_Rect corner{0, 0, kFrameW, kFrameH};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (SDL_RenderCopy(renderer, sdl_host::state.texture, nullptr, &corner) != 0) return SDL_GetError();
    std::vector<uint32_t> out(size_t(kFrameW) * kFrameH);
    if (SDL_RenderReadPixels(renderer, &corner, SDL_PIXELFORMAT_RGB888, out.data(), kFrameW * 4) != 0)
        return SDL_GetError();
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) {
            const uint32_t got = out[size_t(y) * kFrameW + x] & 0xFFFFFF;
            if (got != colour_at(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) +
                       ", not " + std::to_string(colour_at(x, y));
        }
    return "";
}

void present_picture_as_frame() {
    host::pump_events();
    const host::FrameBuffer frame = host::frame_buffer();
    ASSERT_NE(frame.pixels, nullptr);
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) frame.pixels[y * (frame.pitch / 4) + x] = colour_at(x, y);
    host::present();
}

// As the layer draws a 32-bit frame in the host's frame: words with junk in their top
// bytes, the host's own calls in between, and a second pass that reads back what the first
// wrote.
void present_picture_drawn_in_frame() {
    ASSERT_TRUE(host::draws_in_frame());
    host::pump_events();
    const host::FrameBuffer frame = host::frame_buffer();
    ASSERT_NE(frame.pixels, nullptr);
    const auto at = [&](int x, int y) -> uint32_t& { return frame.pixels[y * (frame.pitch / 4) + x]; };
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) at(x, y) = 0x5A000000u | (colour_at(x, y) ^ 0x00FFFFFF);
    host::pump_events();
    host::idle();
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) at(x, y) ^= 0xC3FFFFFF;
    host::present();
}

void present_picture_as_page() {
    host::pump_events();
    constexpr int kPitchWords = kFrameW + 8;  // a page's rows may be longer than the frame's
    std::vector<uint32_t> page(size_t(kPitchWords) * kFrameH, 0xDEADBEEF);
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) page[size_t(y) * kPitchWords + x] = 0xA5000000u | colour_at(x, y);
    host::present_page(page.data(), kPitchWords * 4);
}

TEST(SdlTexture, PicturesArriveUnchangedThroughEveryTexture) {
    const struct {
        const char* what;
        sdl_host::TextureOrder order;
    } orders[] = {{"RGB888", sdl_host::TextureOrder::Rgb},
                  {"BGR888", sdl_host::TextureOrder::Bgr},
                  {"the measured choice", sdl_host::TextureOrder::Measured}};
    for (const auto& o : orders) {
        sdl_host::set_texture_order(o.order);
        ASSERT_TRUE(host::create_window("Tublo texture", nullptr)) << o.what;
        SDL_Renderer* renderer = the_renderer();
        ASSERT_NE(renderer, nullptr);
        if (o.order != sdl_host::TextureOrder::Measured)
            EXPECT_EQ(sdl_host::state.swap_red_blue, o.order == sdl_host::TextureOrder::Bgr) << o.what;
        else
            RecordProperty("measured_texture", sdl_host::state.swap_red_blue ? "BGR888" : "RGB888");

        present_picture_as_frame();
        EXPECT_EQ(check_picture(renderer), "") << o.what << ", a frame";
        present_picture_drawn_in_frame();
        EXPECT_EQ(check_picture(renderer), "") << o.what << ", a frame drawn in place";
        present_picture_as_page();
        EXPECT_EQ(check_picture(renderer), "") << o.what << ", a page";
        host::destroy_window();
    }
    sdl_host::set_texture_order(sdl_host::TextureOrder::Measured);
}

}  // namespace
