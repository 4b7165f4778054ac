// The flipping chain against two plain pages that trade places on every Flip, at every
// depth: frames drawn as the game draws them (a grid of tiles, then keyed sprites), frames
// that leave pixels undrawn or draw out of order, flips with nothing drawn, reads and writes
// of either page, sheets changed or released after a frame copied from them, keys and the
// palette changed, and lost pages, in each way a frame reaches the headless host.
#include <ddraw.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "display_fixture.h"
#include "headless.h"

namespace {

using headless::FrameMode;
using tublo_test::DisplayTest;

constexpr int kW = 640, kH = 480;

uint32_t load(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    std::memcpy(&v, p, size_t(bytes));
    return v;
}
void store(uint8_t* p, int bytes, uint32_t v) { std::memcpy(p, &v, size_t(bytes)); }

// A surface and what it must hold.
struct Model {
    LPDIRECTDRAWSURFACE s = nullptr;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    bool keyed = false;
    uint32_t key = 0;
};

std::vector<uint32_t> read_pixels(const Model& m, int bytes) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    std::vector<uint32_t> out;
    if (m.s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return out;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            out.push_back(load(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, bytes));
    m.s->Unlock(nullptr);
    return out;
}

void write_pixels(const Model& m, int bytes) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(m.s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            store(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, bytes, m.px[y * m.w + x]);
    m.s->Unlock(nullptr);
}

class ChainTest : public DisplayTest, public ::testing::WithParamInterface<std::tuple<int, FrameMode>> {
protected:
    void SetUp() override {
        bpp = std::get<0>(GetParam());
        bytes = bpp / 8;
        values = bpp == 32 ? ~0u : (1u << bpp) - 1;
        colour_bits = bpp >= 24 ? 0xFFFFFFu : values;
        ASSERT_TRUE(open_display(bpp));
        if (bpp == 8) new_palette();
        headless::set_frame_mode(std::get<1>(GetParam()));
        headless::set_looks_between_frames(true);
        front.s = primary;
        back_model.s = back;
        for (Model* m : {&front, &back_model}) {
            m->w = kW;
            m->h = kH;
            m->px.assign(size_t(kW) * kH, 0);
        }
        // Tiles (opaque), sprites and a font (keyed), and a small sheet.
        const int sizes[][2] = {{320, 32}, {256, 64}, {256, 96}, {8, 8}};
        for (auto& size : sizes) sheets.push_back(new_sheet(size[0], size[1]));
    }

    int rnd(int n) { return int(rng() % unsigned(n)); }

    // At 8 bits: random colours, and entry 7 exactly magenta, 9 exactly green.
    void new_palette() {
        colours.resize(256);
        for (auto& c : colours) c = rng() & 0xFFFFFF;
        colours[7] = 0xFF00FF;
        colours[9] = 0x00FF00;
        set_palette(colours);
    }

    // What the host shows for a pixel value.
    uint32_t colour(uint32_t v) const {
        if (bpp == 8) return colours[v & 0xFF];
        if (bpp == 16) {
            const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
            return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
        }
        return v & 0xFFFFFF;
    }
    // The lost pattern's two values: magenta and green at this depth.
    uint32_t pattern_at(int x, int y) const {
        const bool green = ((x + y) / 8) % 2;
        if (bpp == 8) return green ? 9 : 7;
        if (bpp == 16) return green ? 0x07E0 : 0xF81F;
        return green ? 0x00FF00 : 0xFF00FF;
    }

    Model new_sheet(int w, int h) {
        Model m;
        m.s = make_surface(w, h);
        m.w = w;
        m.h = h;
        m.px.resize(size_t(w) * h);
        repaint(m);
        return m;
    }

    // Runs of the key and of random colours (some with top bytes), and a new key now and then.
    void repaint(Model& m) {
        m.keyed = rnd(4) != 0;
        m.key = uint32_t(rng());
        DDCOLORKEY ck{m.key, m.key};
        ASSERT_EQ(m.s->SetColorKey(DDCKEY_SRCBLT, m.keyed ? &ck : nullptr), DD_OK);
        for (size_t i = 0; i < m.px.size();) {
            const int run = 1 + rnd(9);
            const bool key = rnd(3) == 0;
            for (int k = 0; k < run && i < m.px.size(); ++k, ++i)
                m.px[i] = (key ? (m.key & colour_bits) | (rng() & ~colour_bits)
                               : uint32_t(rng()) & (rnd(8) ? colour_bits : ~0u)) &
                          values;
        }
        write_pixels(m, bytes);
    }

    // BltFast and the same copy in the model (every source pixel read before any is written).
    void blit(Model& to, const Model& from, int x, int y, RECT r, bool keyed) {
        keyed = keyed && from.keyed;
        ASSERT_EQ(to.s->BltFast(x, y, from.s, &r, keyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY),
                  DD_OK)
            << x << "," << y << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        const std::vector<uint32_t> source = from.px;
        for (int i = 0; i < r.bottom - r.top; ++i)
            for (int j = 0; j < r.right - r.left; ++j) {
                const uint32_t v = source[(r.top + i) * from.w + r.left + j];
                if (!keyed || (v & colour_bits) != (from.key & colour_bits))
                    to.px[(y + i) * to.w + x + j] = v;
            }
    }

    // A random rectangle of `from` that fits in `to`, copied to a random place (starting
    // left of `edge`).
    void random_blit(Model& to, const Model& from, bool keyed, int edge = kW) {
        RECT r;
        r.left = rnd(from.w);
        r.top = rnd(from.h);
        r.right = r.left + 1 + rnd(std::min(from.w - r.left, to.w));
        r.bottom = r.top + 1 + rnd(std::min(from.h - r.top, to.h));
        const int room = to.w - (r.right - r.left) + 1;
        blit(to, from, rnd(std::min(room, edge)), rnd(to.h - (r.bottom - r.top) + 1), r, keyed);
    }

    // The game's background: the first column and row cut by the scroll offsets, then the
    // rest column by column (or, reversed, right to left: every copy leaves a gap), the
    // cells left of `edge` only.
    void tile_pass(bool reversed, int edge = kW) {
        const int xoff = rnd(32), yoff = rnd(4) ? 0 : rnd(32);
        std::vector<std::tuple<int, int, RECT>> cells;
        const auto cell = [&](int x, int y, int left, int top, int right, int bottom) {
            const int t = 32 * rnd(10);
            if (x > 608) right -= x - 608;
            if (y > 448) bottom -= y - 448;
            if (right > left && bottom > top) cells.push_back({x, y, RECT{t + left, top, t + right, bottom}});
        };
        cell(0, 0, xoff, yoff, 32, 32);
        for (int j = 1; j < 16; ++j) cell(0, 32 * j - yoff, xoff, 0, 32, 32);
        for (int i = 1; i < 21; ++i) cell(32 * i - xoff, 0, 0, yoff, 32, 32);
        for (int i = 1; i < 21; ++i)
            for (int j = 1; j < 16; ++j) cell(32 * i - xoff, 32 * j - yoff, 0, 0, 32, 32);
        if (reversed) std::reverse(cells.begin(), cells.end());
        for (auto& [x, y, r] : cells)
            if (x < edge) blit(back_model, sheets[0], x, y, r, false);
    }

    void draw_frame() {
        switch (rnd(7)) {
            case 0:
            case 1:
            case 2:  // as the game draws
                tile_pass(false);
                for (int n = 0; n < 30; ++n) random_blit(back_model, sheets[1 + rnd(3)], rnd(5) != 0);
                break;
            case 3:
                tile_pass(true);
                break;
            case 4: {  // the background left unfinished, sprites over its edge
                const int edge = 32 * (1 + rnd(19));
                tile_pass(false, edge);
                for (int n = 0; n < 30; ++n) random_blit(back_model, sheets[1 + rnd(3)], true, edge - 32);
                break;
            }
            case 5:  // a few copies here and there, over what the page held before
                for (int n = 0; n < 1 + rnd(12); ++n) random_blit(back_model, sheets[rnd(4)], rnd(2) != 0);
                break;
            default:  // nothing
                break;
        }
    }

    // Something other than drawing the next frame, now and then.
    void now_and_then() {
        switch (rnd(24)) {
            case 0:  // a sheet changes after frames copied from it
                repaint(sheets[rnd(4)]);
                break;
            case 1: {  // a sheet goes, and another takes its place
                const int i = rnd(4);
                Model old = sheets[i];
                sheets[i] = new_sheet(old.w, old.h);
                old.s->Release();
                offscreen.erase(std::find(offscreen.begin(), offscreen.end(), old.s));
                break;
            }
            case 2:  // a new key only
                sheets[rnd(4)].key ^= 0x010101;
                for (Model& m : sheets) {
                    DDCOLORKEY ck{m.key, m.key};
                    ASSERT_EQ(m.s->SetColorKey(DDCKEY_SRCBLT, m.keyed ? &ck : nullptr), DD_OK);
                }
                break;
            case 3:  // copies into a sheet from the pages
                random_blit(sheets[rnd(3)], rnd(2) ? front : back_model, false);
                break;
            case 4:
                random_blit(back_model, front, rnd(2) != 0);
                break;
            case 5:
                random_blit(front, back_model, rnd(2) != 0);
                break;
            case 6:
                random_blit(back_model, back_model, rnd(2) != 0);
                break;
            case 7:  // pixels written through Lock, top bytes and all
                for (Model* m : {&front, &back_model}) {
                    if (rnd(2)) continue;
                    for (int n = 0; n < 50; ++n) m->px[rnd(kW * kH)] = uint32_t(rng()) & values;
                    write_pixels(*m, bytes);
                }
                break;
            case 8:  // lost, then restored and the sheets loaded again, as the game does
                headless::lose_surfaces();
                ASSERT_EQ(primary->Restore(), DD_OK);
                for (Model* m : {&front, &back_model})
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x) m->px[y * kW + x] = pattern_at(x, y);
                for (Model& m : sheets) {
                    ASSERT_EQ(m.s->Restore(), DD_OK);
                    repaint(m);
                }
                break;
            case 9:  // either page read back whole
                EXPECT_EQ(read_pixels(front, bytes), front.px);
                EXPECT_EQ(read_pixels(back_model, bytes), back_model.px);
                break;
            case 10:  // new colours, during a frame or between two
                if (bpp == 8) new_palette();
                break;
            default:
                break;
        }
    }

    void flip_and_look() {
        ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
        std::swap(front.px, back_model.px);
        const uint32_t* shown = headless::last_frame();
        ASSERT_NE(shown, nullptr);
        int wrong = 0;
        for (int i = 0; i < kW * kH; ++i) wrong += shown[i] != colour(front.px[i]);
        ASSERT_EQ(wrong, 0);
    }

    std::mt19937 rng{2026};
    int bpp = 32, bytes = 4;
    uint32_t values = ~0u, colour_bits = 0xFFFFFF;  // a pixel's bits, and those the key compares
    std::vector<uint32_t> colours;                  // the palette at 8 bits
    Model front, back_model;
    std::vector<Model> sheets;
};

TEST_P(ChainTest, PagesHoldWhatTwoPlainPagesWouldHold) {
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(frame);
        // Before the frame, in the middle of it, or both.
        if (rnd(2)) now_and_then();
        draw_frame();
        if (rnd(2)) now_and_then();
        if (rnd(2)) random_blit(back_model, sheets[1 + rnd(3)], true);
        flip_and_look();
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(read_pixels(front, bytes), front.px);
    EXPECT_EQ(read_pixels(back_model, bytes), back_model.px);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<int, FrameMode>>& info) {
    static const char* const modes[] = {"DrawnInFrame", "PagesInPlace", "Converted"};
    return std::to_string(std::get<0>(info.param)) + "bpp" + modes[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryWay, ChainTest,
                         ::testing::Combine(::testing::Values(8, 16, 24, 32),
                                            ::testing::Values(FrameMode::DrawnInFrame,
                                                              FrameMode::PagesInPlace, FrameMode::Converted)),
                         case_name);

}  // namespace
