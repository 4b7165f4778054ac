// The sdl host's picture as each scale mode draws it, read back from the renderer: at a whole
// multiple every source pixel is a block of whole pixels; at any other size the sharp filter
// keeps pixels crisp (a one-pixel line blurs into at most two output pixels, one on each
// side) and even (each line carries its share of the scale, whichever output pixels it falls
// on); black borders around the picture where the mode leaves them; a window the player
// resizes follows the mode. Run under the dummy driver and on a virtual X display with each
// renderer (ctest sets TUBLO_EXPECT_RENDERER to the one the host must have chosen), so both
// picture paths are held to the same frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host.h"
#include "hosts/sdl/sdl_host.h"
#include "sdl_scale.h"
#include "temp_folder.h"

namespace {

constexpr int kFrameW = 640, kFrameH = 480;
// White one-pixel lines on black, far enough apart that their blurs never meet: columns at
// these x, rows at these less kRowShift (those inside the frame).
constexpr int kLines[] = {100, 201, 302, 403, 504, 605};
constexpr int kRowShift = 50;

SDL_Renderer* the_renderer() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetRenderer(window);
    return nullptr;
}

SDL_Window* the_window() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    return nullptr;
}

// A frame of white columns at kLines and white rows at the same offsets, black elsewhere.
void present_lines() {
    host::pump_events();
    const host::FrameBuffer frame = host::frame_buffer();
    ASSERT_NE(frame.pixels, nullptr);
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) {
            bool lit = false;
            for (int l : kLines) lit = lit || x == l || y == l - kRowShift;
            frame.pixels[y * (frame.pitch / 4) + x] = lit ? 0xFFFFFFu : 0x000000u;
        }
    host::present();
}

struct Output {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    int grey(int x, int y) const { return int(px[size_t(y) * w + x] >> 8 & 0xFF); }  // the green channel
};

Output read_output() {
    Output o;
    SDL_Renderer* renderer = the_renderer();
    SDL_GetRendererOutputSize(renderer, &o.w, &o.h);
    o.px.resize(size_t(o.w) * o.h);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, o.px.data(), o.w * 4) != 0)
        ADD_FAILURE() << SDL_GetError();
    return o;
}

// One line across the picture, read along a row (or a column): the output pixels it lights
// within a few pixels of where it belongs, how many of them only partly, and its brightness
// summed in whole pixels.
struct Line {
    int lit = 0, partial = 0;
    double mass = 0;
};
Line measure(const Output& o, const sdl_host::Placement& p, int source, bool across_x) {
    Line l;
    const double scale = across_x ? double(p.w) / kFrameW : double(p.h) / kFrameH;
    const int at = across_x ? p.x : p.y, other = across_x ? p.y + p.h / 2 + 3 : p.x + p.w / 2 + 3;
    for (int i = int(source * scale) - 4; i <= int((source + 1) * scale) + 4; ++i) {
        if (at + i < 0 || at + i >= (across_x ? o.w : o.h)) continue;
        const int g = across_x ? o.grey(at + i, other) : o.grey(other, at + i);
        if (g == 0) continue;
        ++l.lit;
        l.partial += g != 255;
        l.mass += g / 255.0;
    }
    return l;
}

// Every output pixel outside the picture is black.
std::string borders_black(const Output& o, const sdl_host::Placement& p) {
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x) {
            const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
            if (!inside && (o.px[size_t(y) * o.w + x] & 0xFFFFFF) != 0)
                return "a border pixel at " + std::to_string(x) + "," + std::to_string(y) + " is not black";
        }
    return "";
}

class ScaledPicture : public ::testing::Test {
protected:
    // A window (full screen when w is 0) in `mode`, at w x h as a player would drag it.
    void open(host::ScaleMode mode, int w = 0, int h = 0) {
        host::WindowOptions options;
        options.windowed = w > 0;
        options.scale = 1;
        options.scale_mode = mode;
        host::set_window_options(options);
        ASSERT_TRUE(host::create_window("Tublo scaled picture", nullptr));
        if (w > 0) {
            SDL_SetWindowSize(the_window(), w, h);
            host::pump_events();
        }
        ASSERT_NE(the_renderer(), nullptr);
    }
    void TearDown() override { host::destroy_window(); }

    // Presents the lines and checks the picture where the rule puts it, every line crisp and
    // even across x and y, the borders black.
    void check(host::ScaleMode mode) {
        // Twice: a GL driver takes a new window size for its buffers at the next present.
        present_lines();
        present_lines();
        const Output o = read_output();
        const sdl_host::Placement p = sdl_host::place_frame(o.w, o.h, mode);
        SCOPED_TRACE(std::to_string(o.w) + "x" + std::to_string(o.h) + ": picture " + std::to_string(p.w) +
                     "x" + std::to_string(p.h) + "+" + std::to_string(p.x) + "+" + std::to_string(p.y));
        EXPECT_EQ(borders_black(o, p), "");
        for (bool across_x : {true, false}) {
            const double scale = across_x ? double(p.w) / kFrameW : double(p.h) / kFrameH;
            for (int line : kLines) {
                const int at = across_x ? line : line - kRowShift;
                if (at >= (across_x ? kFrameW : kFrameH)) continue;
                const Line l = measure(o, p, at, across_x);
                SCOPED_TRACE(std::string(across_x ? "column " : "row ") + std::to_string(at));
                if (!p.smooth) {  // whole pixels: a block exactly the scale wide
                    EXPECT_EQ(l.partial, 0);
                    EXPECT_EQ(l.lit, int(scale));
                } else {  // crisp: blurred only at its two edges; even: its share of the scale
                    EXPECT_LE(l.partial, 2);
                    EXPECT_NEAR(l.mass, scale, 0.3);
                }
            }
        }
    }
};

// The renderer the host chose: on a virtual X display (Mesa's software GL), the software
// one, without asking GL where no GPU device is there (no GL window, so no Mesa loaded), and
// after asking it where one seems to be (a render node in a device folder of the test's own).
TEST_F(ScaledPicture, RendererIsTheOneChosen) {
    const char* expected = std::getenv("TUBLO_EXPECT_RENDERER");
    ASSERT_NE(expected, nullptr) << "ctest names the renderer the host must choose here";
    const bool asks = std::getenv("TUBLO_EXPECT_GL_ASKED") != nullptr;
    tublo_test::TempFolder devices;
    devices.write("dri/renderD128", "");
    for (bool gpu_device : {false, true}) {
        SCOPED_TRACE(gpu_device ? "a render node" : "no GPU device");
        sdl_host::set_device_folder(gpu_device ? devices.path().c_str() : "/nonexistent");
        open(host::ScaleMode::kFit);
        SDL_RendererInfo info;
        ASSERT_EQ(SDL_GetRendererInfo(the_renderer(), &info), 0);
        EXPECT_STREQ(info.name, expected);
        // A GL renderer needs a GL window; the software one has one only where GL was asked.
        const bool gl_window = (SDL_GetWindowFlags(the_window()) & SDL_WINDOW_OPENGL) != 0;
        if (std::string(expected) == "software") {
            EXPECT_EQ(gl_window, asks && gpu_device) << "a GL window is made only to ask GL";
        }
        host::destroy_window();
    }
    sdl_host::set_device_folder(nullptr);
    open(host::ScaleMode::kFit);
    // Chosen over a software GL, it draws into the window's own memory, not a GL texture.
    if (const char* hint = std::getenv("TUBLO_EXPECT_FRAMEBUFFER_ACCELERATION")) {
        EXPECT_STREQ(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), hint);
    }
}

TEST_F(ScaledPicture, FitFillsTheScreenSharply) {
    open(host::ScaleMode::kFit);
    check(host::ScaleMode::kFit);
}

TEST_F(ScaledPicture, IntegerKeepsWholePixels) {
    open(host::ScaleMode::kInteger);
    check(host::ScaleMode::kInteger);
}

TEST_F(ScaledPicture, StretchCoversTheWindow) {
    open(host::ScaleMode::kStretch, 900, 700);
    check(host::ScaleMode::kStretch);
}

// A window the player drags to another size: the picture follows the mode at each size,
// a whole multiple that nearly fills it included, and down below the frame's own size. (All
// within the virtual display's 1024x768: GL leaves what lies off the screen undefined.)
TEST_F(ScaledPicture, ResizedWindowsFollowTheMode) {
    open(host::ScaleMode::kFit, 1000, 700);
    check(host::ScaleMode::kFit);
    for (const auto& size : {std::pair<int, int>{650, 490}, {960, 720}, {700, 600}, {500, 400}}) {
        SDL_SetWindowSize(the_window(), size.first, size.second);
        host::pump_events();
        check(host::ScaleMode::kFit);
    }
}

}  // namespace
