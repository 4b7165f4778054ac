// The display's fast paths against a plain per-pixel model of the same rules, with each
// vector form in turn (plain, SSE2, SSSE3, AVX2): random BltFast calls (every depth, odd
// sizes, copies within one surface, keys with stray top bits), random frame conversions
// into exact-size buffers with padded rows, and Flips with and without the 32-bit X byte set
// (at 32 bits drawn in the host's frame, shown in place and converted into it).
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "display_fixture.h"
#include "ddraw/present.h"
#include "ddraw/pixel_format.h"

namespace {
using tublo_test::DisplayTest;

struct Shadow {
    LPDIRECTDRAWSURFACE s;
    int w, h, pitch, bytes;
    std::vector<uint8_t> px;  // model
    bool keyed = false;
    uint32_t key = 0;
};

void read_all(Shadow& sh, std::vector<uint8_t>& out) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(sh.s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    sh.pitch = d.lPitch;
    out.assign(static_cast<uint8_t*>(d.lpSurface),
               static_cast<uint8_t*>(d.lpSurface) + size_t(d.lPitch) * sh.h);
    sh.s->Unlock(nullptr);
}
void write_all(Shadow& sh) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(sh.s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    std::memcpy(d.lpSurface, sh.px.data(), sh.px.size());
    sh.s->Unlock(nullptr);
}

// A little-endian pixel of b bytes.
uint32_t ld(const uint8_t* p, int b) {
    uint32_t v = 0;
    for (int i = 0; i < b; ++i) v |= uint32_t(p[i]) << 8 * i;
    return v;
}
void st(uint8_t* p, int b, uint32_t v) {
    for (int i = 0; i < b; ++i) p[i] = uint8_t(v >> 8 * i);
}

void model_blit(Shadow& dst, const Shadow& src, int x, int y, RECT r, bool keyed, int bpp) {
    const int w = r.right - r.left, h = r.bottom - r.top, b = dst.bytes;
    const uint32_t mask = bpp >= 24 ? 0xFFFFFF : (1u << bpp) - 1;
    const uint32_t key = src.key & mask;
    std::vector<uint8_t> copy = src.px;  // read everything before writing: same as ordered walk
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const uint8_t* in = copy.data() + (r.top + i) * src.pitch + (r.left + j) * b;
            uint8_t* out = dst.px.data() + (y + i) * dst.pitch + (x + j) * b;
            const uint32_t v = ld(in, b);
            if (!keyed || (v & mask) != key) st(out, b, v);
        }
}

using tublo::ddraw::Simd;

// Each case runs at one depth with the pixel loops held to one vector form: the plain
// loops, SSE2, SSSE3 (a machine without AVX2) and AVX2. A form the processor lacks is
// replaced by the widest it has, which the test then says.
class Equivalence : public DisplayTest, public ::testing::WithParamInterface<std::tuple<int, Simd>> {
protected:
    void SetUp() override {
        tublo::ddraw::force_simd(std::get<1>(GetParam()));
        if (tublo::ddraw::simd() != std::get<1>(GetParam()))
            std::printf("this processor lacks the form asked for; testing form %d\n",
                        static_cast<int>(tublo::ddraw::simd()));
    }
    void TearDown() override {
        tublo::ddraw::unforce_simd();
        DisplayTest::TearDown();
    }
    static int depth_param() { return std::get<0>(GetParam()); }
};

TEST_P(Equivalence, RandomBlitsMatchTheModel) {
    const int bpp = depth_param();
    ASSERT_TRUE(open_display(bpp));
    std::mt19937 rng(1234 + bpp);
    auto rnd = [&](int n) { return int(rng() % unsigned(n)); };
    const int sizes[][2] = {{1, 1},   {5, 3},  {16, 16}, {33, 7}, {64, 40},
                            {96, 32}, {7, 50}, {100, 9}, {4, 4},  {640, 480}};
    std::vector<Shadow> surfs;
    for (auto& sz : sizes) {
        Shadow sh;
        sh.w = sz[0];
        sh.h = sz[1];
        sh.bytes = bpp / 8;
        sh.s = (sz[0] == 640 && sz[1] == 480) ? back : make_surface(sz[0], sz[1]);
        ASSERT_NE(sh.s, nullptr);
        read_all(sh, sh.px);
        surfs.push_back(sh);
    }
    const uint32_t mask = bpp >= 24 ? 0xFFFFFF : (1u << bpp) - 1;
    for (int round = 0; round < 300; ++round) {
        // Refill some surfaces: runs of key and of random pixels, random X bytes.
        for (auto& sh : surfs) {
            if (round % 50 != 0 && rnd(4) != 0) continue;
            sh.keyed = rnd(5) != 0;
            sh.key = uint32_t(rng());
            if (rnd(2)) sh.key &= mask;
            DDCOLORKEY ck{sh.key, sh.key};
            ASSERT_EQ(sh.s->SetColorKey(DDCKEY_SRCBLT, sh.keyed ? &ck : nullptr), DD_OK);
            for (int yy = 0; yy < sh.h; ++yy) {
                int xx = 0;
                while (xx < sh.w) {
                    const int run = 1 + rnd(12);
                    const int kind = rnd(3);
                    for (int k = 0; k < run && xx < sh.w; ++k, ++xx) {
                        uint32_t v = uint32_t(rng());
                        if (kind == 0)
                            v = (v & ~mask) | (sh.key & mask);  // key, maybe other X
                        else if (kind == 1 && rnd(3) == 0)
                            v = (sh.key & mask) ^ (1u << rnd(bpp >= 24 ? 24 : bpp));
                        st(sh.px.data() + yy * sh.pitch + xx * sh.bytes, sh.bytes, v);
                    }
                }
            }
            write_all(sh);
        }
        for (int n = 0; n < 40; ++n) {
            Shadow& dst = surfs[rnd(int(surfs.size()))];
            Shadow& src = rnd(6) == 0 ? dst : surfs[rnd(int(surfs.size()))];
            RECT r;
            r.left = rnd(src.w);
            r.top = rnd(src.h);
            r.right = r.left + 1 + rnd(src.w - r.left);
            r.bottom = r.top + 1 + rnd(src.h - r.top);
            // A quarter of the copies are as wide as a tile or a sprite (whole 32-byte steps
            // at some depths), where the blitter has rows of fixed lengths.
            static const int kGameWidths[] = {16, 24, 32, 48, 64};
            const int game_width = kGameWidths[rnd(5)];
            if (rnd(4) == 0 && src.w >= game_width) {
                r.left = rnd(src.w - game_width + 1);
                r.right = r.left + game_width;
            }
            const int w = r.right - r.left, h = r.bottom - r.top;
            if (w > dst.w || h > dst.h) continue;
            const int x = rnd(dst.w - w + 1), y = rnd(dst.h - h + 1);
            const bool keyed = src.keyed && rnd(3) != 0;
            ASSERT_EQ(dst.s->BltFast(x, y, src.s, &r, keyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY),
                      DD_OK);
            model_blit(dst, src, x, y, r, keyed, bpp);
            std::vector<uint8_t> got;
            read_all(dst, got);
            ASSERT_EQ(got, dst.px) << "round " << round << " n " << n << " dst " << dst.w << "x" << dst.h
                                   << " src " << src.w << "x" << src.h << " same " << (&src == &dst)
                                   << " keyed " << keyed << " rect " << r.left << "," << r.top << ","
                                   << r.right << "," << r.bottom << " at " << x << "," << y;
        }
    }
}

TEST_P(Equivalence, RandomConversionsMatchTheModel) {
    const int bpp = depth_param(), b = bpp / 8;
    std::mt19937 rng(99 + bpp);
    std::vector<uint32_t> pal(256);
    for (auto& p : pal) p = rng() & 0xFFFFFF;
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + int(rng() % 130), h = 1 + int(rng() % 9);
        const int pitch = w * b + int(rng() % 3) * 4;
        std::vector<uint8_t> in(size_t(pitch) * h);  // exact size: a read past it is caught by ASan
        // Half the rounds in runs of one byte (up to 40 long), as flat scenery draws them.
        const bool runs = round % 2 == 1;
        for (size_t i = 0; i < in.size();) {
            const size_t run = runs ? 1 + rng() % 40 : 1;
            const auto v = uint8_t(rng());
            for (size_t k = 0; k < run && i < in.size(); ++k) in[i++] = v;
        }
        // The frame's rows may have room after them (the sdl host's texture): it stays untouched.
        const int out_w = w + int(rng() % 3) * 4;
        std::vector<uint32_t> out(size_t(out_w) * h, 0xDEADBEEF), want(size_t(out_w) * h, 0xDEADBEEF);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t v = ld(in.data() + y * pitch + x * b, b);
                want[y * out_w + x] = bpp == 8    ? pal[v]
                                      : bpp == 16 ? tublo::ddraw::rgb_from_565(v)
                                                  : v & 0xFFFFFF;
            }
        tublo::ddraw::convert_to_xrgb(in.data(), pitch, w, h, bpp, pal.data(), out.data(), out_w * 4);
        ASSERT_EQ(out, want) << w << "x" << h << " pitch " << pitch << " frame pitch " << out_w * 4;
    }
}

TEST_P(Equivalence, FlipShowsTheBackBuffer) {
    const int bpp = depth_param(), b = bpp / 8;
    ASSERT_TRUE(open_display(bpp));
    std::mt19937 rng(7 + bpp);
    std::vector<uint32_t> cols(256);
    for (auto& c : cols) c = rng() & 0xFFFFFF;
    if (bpp == 8) set_palette(cols);
    // Each way a 32-bit frame reaches the host, once with the X bytes zero and once not.
    const headless::FrameMode modes[] = {headless::FrameMode::DrawnInFrame, headless::FrameMode::PagesInPlace,
                                         headless::FrameMode::Converted};
    for (int round = 0; round < 6; ++round) {
        headless::set_frame_mode(modes[round % 3]);
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        ASSERT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        uint8_t* p = static_cast<uint8_t*>(d.lpSurface);
        const int pitch = d.lPitch;
        // Rounds 0-2 leave the X byte at 32 bits zero, 3-5 set some.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint32_t v = rng();
                if (bpp == 32 && (round < 3 || (rng() % 1000) != 0)) v &= 0xFFFFFF;
                st(p + y * pitch + x * b, b, v);
            }
        std::vector<uint32_t> want(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t v = ld(p + y * pitch + x * b, b);
                want[y * 640 + x] = bpp == 8    ? cols[v]
                                    : bpp == 16 ? tublo::ddraw::rgb_from_565(v)
                                                : v & 0xFFFFFF;
            }
        std::vector<uint8_t> before(p, p + size_t(pitch) * 480);
        back->Unlock(nullptr);
        ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
        ASSERT_EQ(std::memcmp(headless::last_frame(), want.data(), want.size() * 4), 0) << round;
        // The shown buffer keeps exactly what was drawn, X bytes included.
        ASSERT_EQ(primary->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        ASSERT_EQ(std::memcmp(d.lpSurface, before.data(), before.size()), 0) << round;
        primary->Unlock(nullptr);
    }
}

#ifdef TUBLO_NO_SIMD
#if defined(TUBLO_X86_SIMD) || defined(TUBLO_SSE_SIMD)
#error "a build without the vector loops still compiles them in"
#endif
// A build with the vector loops switched off runs the plain loops whatever form is asked
// for: the library itself must have been compiled without them, not only this test.
TEST(PlainBuild, EveryFormAskedForGivesThePlainLoops) {
    EXPECT_EQ(tublo::ddraw::simd(), Simd::Plain);
    for (Simd form : {Simd::Sse2, Simd::Ssse3, Simd::Avx2}) {
        tublo::ddraw::force_simd(form);
        EXPECT_EQ(tublo::ddraw::simd(), Simd::Plain) << "form " << static_cast<int>(form);
    }
    tublo::ddraw::unforce_simd();
}
#endif

std::string case_name(const ::testing::TestParamInfo<std::tuple<int, Simd>>& info) {
    static const char* const forms[] = {"Plain", "Sse2", "Ssse3", "Avx2"};
    return std::to_string(std::get<0>(info.param)) + "bpp" + forms[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(DepthsAndForms, Equivalence,
                         ::testing::Combine(::testing::Values(8, 16, 24, 32),
                                            ::testing::Values(Simd::Plain, Simd::Sse2, Simd::Ssse3,
                                                              Simd::Avx2)),
                         case_name);
}  // namespace
