// Shared by the DirectDraw, GDI, bitmap-loader and sound tests: a fresh headless host with the window the
// game would make, a 640x480 display at a chosen depth (primary + back buffer), off-screen surfaces, and
// pixel access through Lock. Every object is released when the test ends.
#pragma once
#include <ddraw.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fresh_start.h"
#include "headless.h"
#include "trace_capture.h"

namespace tublo_test {

inline LRESULT CALLBACK test_window_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

// A window on the host as it is (the devices want an owner window; its events are what
// carry lose_surfaces() to DirectDraw). The class stays registered until the next reset.
inline HWND test_window() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = test_window_proc;
    wc.lpszClassName = "TUBLOTEST";
    RegisterClassA(&wc);  // already registered since the last reset: the class still serves
    HWND hwnd =
        CreateWindowExA(0, "TUBLOTEST", "test", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// A fresh host and a window on it.
inline HWND fresh_window() {
    tublo_test::fresh_start();
    return test_window();
}

// Colours every depth shows exactly (565 widens 0x1F to 0xFF), 0x00RRGGBB.
constexpr uint32_t kExactColours[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                       0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};

class DisplayTest : public ::testing::Test {
protected:
    void TearDown() override { close_display(); }

    // The game's own start-up sequence; false (with a test failure) when a step fails.
    bool open_display(int bpp) {
        hwnd = fresh_window();
        if (DirectDrawCreate(nullptr, &dd, nullptr) != DD_OK) return fail("DirectDrawCreate");
        if (dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT) != DD_OK)
            return fail("SetCooperativeLevel");
        if (dd->SetDisplayMode(640, 480, bpp) != DD_OK) return fail("SetDisplayMode");
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = 1;
        if (dd->CreateSurface(&desc, &primary, nullptr) != DD_OK) return fail("CreateSurface primary");
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        if (primary->GetAttachedSurface(&caps, &back) != DD_OK) return fail("GetAttachedSurface");
        depth = bpp;
        return true;
    }

    void close_display() {
        for (LPDIRECTDRAWSURFACE s : offscreen) s->Release();
        offscreen.clear();
        if (palette) palette->Release();
        if (primary) primary->Release();  // takes the back buffer with it
        if (dd) dd->Release();
        palette = nullptr;
        primary = back = nullptr;
        dd = nullptr;
    }

    // An off-screen plain surface, released at the end of the test.
    LPDIRECTDRAWSURFACE make_surface(int w, int h) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        desc.dwWidth = w;
        desc.dwHeight = h;
        LPDIRECTDRAWSURFACE s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DD_OK) << w << "x" << h;
        if (s) offscreen.push_back(s);
        return s;
    }

    // Sets the primary's palette from 0x00RRGGBB colours (the rest of the 256 black).
    void set_palette(const std::vector<uint32_t>& colours) {
        PALETTEENTRY pe[256]{};
        for (size_t i = 0; i < colours.size() && i < 256; ++i)
            pe[i] = PALETTEENTRY{BYTE(colours[i] >> 16), BYTE(colours[i] >> 8), BYTE(colours[i]), 0};
        if (palette) palette->Release();
        palette = nullptr;
        ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, pe, &palette, nullptr), DD_OK);
        ASSERT_EQ(primary->SetPalette(palette), DD_OK);
    }

    // The raw pixel value in the surface's own format, read through Lock.
    static uint32_t read_value(LPDIRECTDRAWSURFACE s, int x, int y) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return 0xDEADBEEF;
        const int bytes = d.ddpfPixelFormat.dwRGBBitCount / 8;
        const uint8_t* p = static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes;
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
        s->Unlock(nullptr);
        return v;
    }
    static void write_value(LPDIRECTDRAWSURFACE s, int x, int y, uint32_t v) { fill_rect(s, x, y, 1, 1, v); }
    static void fill_rect(LPDIRECTDRAWSURFACE s, int x0, int y0, int w, int h, uint32_t v) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        const int bytes = d.ddpfPixelFormat.dwRGBBitCount / 8;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes;
                for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
            }
        s->Unlock(nullptr);
    }
    static void fill(LPDIRECTDRAWSURFACE s, uint32_t v) {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
        fill_rect(s, 0, 0, int(d.dwWidth), int(d.dwHeight), v);
    }

    // The pixel value of an exact colour at this display's depth (at 8 bits, its index in
    // the palette the test set, found by the caller).
    uint32_t encode(uint32_t rgb) const {
        if (depth == 16) return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x1F);
        return rgb;
    }

    bool fail(const char* step) {
        ADD_FAILURE() << step << " failed";
        return false;
    }

    HWND hwnd = nullptr;
    int depth = 0;
    LPDIRECTDRAW dd = nullptr;
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    LPDIRECTDRAWPALETTE palette = nullptr;
    std::vector<LPDIRECTDRAWSURFACE> offscreen;
};

}  // namespace tublo_test
