// Display modes, creation, injected faults and reference counts: what start-up sees, on
// the display fixture of tests/support.
#include <ddraw.h>
#include <gtest/gtest.h>

#include "ddraw/display.h"
#include "display_fixture.h"
#include "headless.h"

namespace {

using tublo_test::DisplayTest;
using tublo_test::traced;

// Builds the window and the DirectDraw object by hand instead of calling open_display, so that the
// test itself makes the mode calls whose trace lines it compares.
TEST_F(DisplayTest, SetDisplayModeTakesOnly640x480AtTheFourDepthsAndTracesEveryCall) {
    hwnd = tublo_test::fresh_window();
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    struct Case {
        DWORD w, h, bpp;
        HRESULT expected;
        const char* line;
    };
    // The last field of a trace line is the returned HRESULT in hex: zero for DD_OK, and
    // 0x88760078 for DDERR_INVALIDMODE. The accepted modes come first and end with 32 bits, so the
    // depth read after the loop must still be 32 once four refusals have followed.
    const Case cases[] = {
        {640, 480, 8, DD_OK, "displaymode 640 480 8 0x00000000"},
        {640, 480, 16, DD_OK, "displaymode 640 480 16 0x00000000"},
        {640, 480, 24, DD_OK, "displaymode 640 480 24 0x00000000"},
        {640, 480, 32, DD_OK, "displaymode 640 480 32 0x00000000"},
        {640, 480, 15, DDERR_INVALIDMODE, "displaymode 640 480 15 0x88760078"},
        {640, 480, 0, DDERR_INVALIDMODE, "displaymode 640 480 0 0x88760078"},
        {800, 600, 16, DDERR_INVALIDMODE, "displaymode 800 600 16 0x88760078"},
        {320, 240, 8, DDERR_INVALIDMODE, "displaymode 320 240 8 0x88760078"},
    };
    for (const Case& c : cases) {
        HRESULT hr = 0;
        // Comparing with a one-element vector also catches a call that traces nothing or traces
        // twice.
        auto lines = traced([&] { hr = dd->SetDisplayMode(c.w, c.h, c.bpp); });
        EXPECT_EQ(hr, c.expected) << c.line;
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
    // A refused mode leaves the last good one in force.
    EXPECT_EQ(tublo::ddraw::display_depth(), 32);
}

TEST_F(DisplayTest, PrimaryDescribesTheModeAtEveryDepth) {
    struct Expected {
        int bpp;
        DWORD flags, r, g, b;
        LONG pitch;
    };
    // The pitch of a 640-pixel row is 640 * bpp / 8, for example 640 * 24 / 8 = 1920 bytes. At 8
    // bits the masks are zero because pixels are palette indices.
    const Expected cases[] = {
        {8, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, 0, 0, 640},
        {16, DDPF_RGB, 0xF800, 0x07E0, 0x001F, 1280},
        {24, DDPF_RGB, 0xFF0000, 0xFF00, 0xFF, 1920},
        {32, DDPF_RGB, 0xFF0000, 0xFF00, 0xFF, 2560},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.bpp);
        close_display();
        ASSERT_TRUE(open_display(e.bpp));
        // The small surface is made inside the list and is recognised below as the last entry of
        // offscreen, so nothing else may be added there during this loop.
        for (LPDIRECTDRAWSURFACE s : {primary, back, make_surface(3, 2)}) {
            DDSURFACEDESC d{};
            d.dwSize = sizeof d;
            ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
            EXPECT_EQ(d.ddpfPixelFormat.dwFlags, e.flags);
            EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, DWORD(e.bpp));
            EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, e.r);
            EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, e.g);
            EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, e.b);
            if (s == offscreen.back()) {
                EXPECT_EQ(d.dwWidth, 3u);
                EXPECT_EQ(d.dwHeight, 2u);
                EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_OFFSCREENPLAIN);
                // Just a lower bound, as rows of an offscreen surface may be padded: at 24 bits
                // three pixels need at least 9 bytes. The full-screen surfaces below must match
                // their pitch exactly.
                EXPECT_GE(d.lPitch, 3 * e.bpp / 8);
            } else {
                EXPECT_EQ(d.dwWidth, 640u);
                EXPECT_EQ(d.dwHeight, 480u);
                EXPECT_EQ(d.lPitch, e.pitch);
                EXPECT_TRUE(d.ddsCaps.dwCaps & (s == primary ? DDSCAPS_PRIMARYSURFACE : DDSCAPS_BACKBUFFER));
            }
        }
    }
}

TEST_F(DisplayTest, CreateSurfaceRefusesBadDescriptions) {
    ASSERT_TRUE(open_display(16));
    // Tries one description and returns the result. The out pointer starts as a non-null dummy, so
    // a refused call passes only if it actually writes null there. A surface that was made joins
    // offscreen, beside those from make_surface.
    auto create = [&](DWORD size, DWORD flags, DWORD caps, DWORD w, DWORD h) {
        DDSURFACEDESC d{};
        d.dwSize = size;
        d.dwFlags = flags;
        d.ddsCaps.dwCaps = caps;
        d.dwWidth = w;
        d.dwHeight = h;
        LPDIRECTDRAWSURFACE s = reinterpret_cast<LPDIRECTDRAWSURFACE>(1);
        HRESULT hr = dd->CreateSurface(&d, &s, nullptr);
        if (hr == DD_OK)
            offscreen.push_back(s);
        else
            EXPECT_EQ(s, nullptr);
        return hr;
    };
    const DWORD plain = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // 16384 is the largest side accepted here and 1 the smallest; the refusals below step just
    // outside, with a side of 0 and one of 16385.
    EXPECT_EQ(create(sizeof(DDSURFACEDESC), plain, DDSCAPS_OFFSCREENPLAIN, 16384, 1), DD_OK);
    EXPECT_EQ(create(sizeof(DDSURFACEDESC), plain, DDSCAPS_OFFSCREENPLAIN, 1, 1), DD_OK);
    EXPECT_EQ(create(sizeof(DDSURFACEDESC) - 4, plain, DDSCAPS_OFFSCREENPLAIN, 8, 8), DDERR_INVALIDPARAMS);
    EXPECT_EQ(create(sizeof(DDSURFACEDESC), plain, DDSCAPS_OFFSCREENPLAIN, 0, 8), DDERR_INVALIDPARAMS);
    EXPECT_EQ(create(sizeof(DDSURFACEDESC), plain, DDSCAPS_OFFSCREENPLAIN, 8, 16385), DDERR_INVALIDPARAMS);
    // The width and height are filled in, but dwFlags does not declare them, so they do not count.
    EXPECT_EQ(create(sizeof(DDSURFACEDESC), DDSD_CAPS, DDSCAPS_OFFSCREENPLAIN, 8, 8), DDERR_INVALIDPARAMS);
    // open_display has already made the primary, and a second one is refused while it lives.
    EXPECT_EQ(create(sizeof(DDSURFACEDESC), DDSD_CAPS, DDSCAPS_PRIMARYSURFACE, 0, 0),
              DDERR_PRIMARYSURFACEALREADYEXISTS);
}

// Arms one failure per case, then runs the whole start-up sequence twice: the first run must stop
// with the expected code and the second must get through, which shows that a caller can recover by
// retrying.
TEST(DisplayFaults, EachInjectedFailureFailsItsCallOnce) {
    struct Case {
        const char* op;
        HRESULT expected;
    };
    const Case cases[] = {
        {"DirectDrawCreate", DDERR_GENERIC},    {"SetCooperativeLevel", DDERR_NOEXCLUSIVEMODE},
        {"SetDisplayMode", DDERR_INVALIDMODE},  {"CreateSurface", DDERR_OUTOFMEMORY},
        {"GetAttachedSurface", DDERR_NOTFOUND}, {"CreatePalette", DDERR_OUTOFMEMORY},
        {"Restore", DDERR_WRONGMODE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        HWND hwnd = tublo_test::fresh_window();
        headless::arm_failure(c.op, 1);
        LPDIRECTDRAW dd = nullptr;
        LPDIRECTDRAWSURFACE primary = nullptr, back = nullptr;
        LPDIRECTDRAWPALETTE pal = nullptr;
        PALETTEENTRY pe[256]{};
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        d.dwBackBufferCount = 1;
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        // Runs the start-up calls in order; the armed one fails first time, then succeeds.
        std::vector<HRESULT> results;
        // A failed step leaves its code in hr, which skips the rest of that attempt. Objects
        // already made are kept, so the retry does not create them twice. With CreateSurface
        // armed, attempt one keeps dd and ends in DDERR_OUTOFMEMORY; attempt two skips
        // DirectDrawCreate, repeats the cooperative level and mode, and makes the primary.
        for (int attempt = 0; attempt < 2; ++attempt) {
            HRESULT hr = dd ? DD_OK : DirectDrawCreate(nullptr, &dd, nullptr);
            if (hr == DD_OK) hr = dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
            if (hr == DD_OK) hr = dd->SetDisplayMode(640, 480, 8);
            if (hr == DD_OK && !primary) hr = dd->CreateSurface(&d, &primary, nullptr);
            if (hr == DD_OK && !back) hr = primary->GetAttachedSurface(&caps, &back);
            if (hr == DD_OK && !pal) hr = dd->CreatePalette(DDPCAPS_8BIT, pe, &pal, nullptr);
            if (hr == DD_OK) hr = primary->Restore();
            results.push_back(hr);
        }
        EXPECT_EQ(results, (std::vector<HRESULT>{c.expected, DD_OK}));
        // The back buffer needs no release of its own here, because it goes with its primary. The
        // null checks cover a sequence that stopped early.
        if (pal) pal->Release();
        if (primary) primary->Release();
        if (dd) dd->Release();
    }
}

TEST_F(DisplayTest, ReleaseCountsReferencesAndThePrimaryTakesItsBackBuffer) {
    ASSERT_TRUE(open_display(8));
    const size_t before = tublo::ddraw::live_surfaces().size();
    EXPECT_EQ(before, 2u);  // front and back

    // A new surface holds one reference, so the counts run 2, 1 and finally 0, and the surface
    // leaves the live list only at 0.
    LPDIRECTDRAWSURFACE s = make_surface(4, 4);
    EXPECT_EQ(s->AddRef(), 2u);
    EXPECT_EQ(s->Release(), 1u);
    EXPECT_EQ(tublo::ddraw::live_surfaces().size(), 3u);
    // The test is about to drop the last reference itself, so the list must forget the surface
    // first or it would keep a dangling pointer.
    offscreen.clear();
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_EQ(tublo::ddraw::live_surfaces().size(), 2u);

    // The palette is held by the primary until the primary goes.
    set_palette({0x000000, 0xFFFFFF});
    // Three references: the creator's, the one the primary holds, and this AddRef.
    EXPECT_EQ(palette->AddRef(), 3u);
    EXPECT_EQ(palette->Release(), 2u);

    // A single Release ends both buffers, so both fixture pointers are cleared next; neither may
    // be used or released again.
    EXPECT_EQ(primary->Release(), 0u);
    primary = back = nullptr;
    EXPECT_TRUE(tublo::ddraw::live_surfaces().empty());
    // Reaching 0 here shows that the primary gave up its palette reference when it went; otherwise
    // 1 would remain.
    EXPECT_EQ(palette->Release(), 0u);
    palette = nullptr;

    // The display is free again for a new primary.
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);  // no back buffer asked for
}

TEST_F(DisplayTest, GetAttachedSurfaceGivesTheBackBufferOnlyForBackBufferCaps) {
    ASSERT_TRUE(open_display(32));
    LPDIRECTDRAWSURFACE again = nullptr;
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &again), DD_OK);
    EXPECT_EQ(again, back);
    // GetAttachedSurface added a reference for its caller, making two, so it has to be released
    // like a surface the caller created.
    EXPECT_EQ(again->Release(), 1u);  // the fixture's own reference stays
    DDSCAPS wrong{DDSCAPS_OFFSCREENPLAIN};
    EXPECT_EQ(primary->GetAttachedSurface(&wrong, &again), DDERR_NOTFOUND);
    // The caps are the right ones this time, but the back buffer has nothing attached to it.
    EXPECT_EQ(back->GetAttachedSurface(&caps, &again), DDERR_NOTFOUND);
}

TEST(DisplayCooperation, AFlippingPrimaryNeedsExclusiveFullScreen) {
    HWND hwnd = tublo_test::fresh_window();
    LPDIRECTDRAW dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    // Exclusive mode is refused unless full screen is asked for with it, and the next call shows
    // that it also needs a window.
    EXPECT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    d.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE primary = nullptr;
    // The same description fails under DDSCL_NORMAL and succeeds after the switch to exclusive
    // full screen, so the cooperative level alone decides. No display mode is set in between.
    EXPECT_EQ(dd->CreateSurface(&d, &primary, nullptr), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT), DD_OK);
    ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    primary->Release();
    dd->Release();
}

}  // namespace
