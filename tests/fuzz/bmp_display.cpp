// libFuzzer targets bmp8, bmp16, bmp24 and bmp32: the input is a bitmap file, loaded the
// ways the game loads its sheets onto a display at that depth (TUBLO_FUZZ_DEPTH): its
// palette by DDLoadPalette (made the display's at 8 bits), the bitmap by DDLoadBitmap into
// a small scaled surface and again by DDReLoadBitmap, stretched into it, and, for a picture
// small enough, at its own size with a colour key and reloaded. The display and its primary
// surface are made once for the run: a mode change makes a 640x480 page, which cost more
// than the rest of an input. A big picture takes the same ways as a small one, only with
// more pixels: it goes into the small surface alone.
#include <ddraw.h>

#include <cstdlib>

#include "DDUTIL.h"
#include "fuzz_support.h"

#ifndef TUBLO_FUZZ_DEPTH
#error "TUBLO_FUZZ_DEPTH names the display depth (8, 16, 24 or 32)"
#endif

namespace {

constexpr int64_t kOwnSizePixels = 64 * 64;

struct Display {
    LPDIRECTDRAW dd = nullptr;
    LPDIRECTDRAWSURFACE primary = nullptr;
};

LPDIRECTDRAWSURFACE make_primary(LPDIRECTDRAW dd) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE primary = nullptr;
    if (dd->CreateSurface(&desc, &primary, nullptr) != DD_OK) std::abort();
    return primary;
}

// Made by the first input libFuzzer counts (not the empty one it runs before them), so the
// mode change and the primary's making and release count as that input's coverage: the
// first primary is released, with a palette on it, and made again.
Display& display() {
    static Display d = [] {
        Display made;
        HWND hwnd = fuzz::fresh_window();
        if (DirectDrawCreate(nullptr, &made.dd, nullptr) != DD_OK ||
            made.dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK ||
            made.dd->SetDisplayMode(640, 480, TUBLO_FUZZ_DEPTH) != DD_OK)
            std::abort();
        LPDIRECTDRAWSURFACE first = make_primary(made.dd);
        PALETTEENTRY entries[256] = {};
        LPDIRECTDRAWPALETTE palette = nullptr;
        if (made.dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr) == DD_OK) {
            first->SetPalette(palette);
            palette->Release();
        }
        first->Release();
        made.primary = make_primary(made.dd);
        return made;
    }();
    return d;
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The pixels the file's header claims: width times height, the sides unsigned 16-bit in an
// OS/2 core header and signed 32-bit (a negative height is top-down) in the others; -1
// when the file is too short to say.
int64_t claimed_pixels(const uint8_t* data, size_t size) {
    if (size < 22) return -1;
    if (le32(data + 14) == 12) return int64_t(le16(data + 18)) * le16(data + 20);
    if (size < 26) return -1;
    const int64_t w = int32_t(le32(data + 18)), h = int32_t(le32(data + 22));
    return (w < 0 ? -w : w) * (h < 0 ? -h : h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // libFuzzer's first, uncounted run
    Display& d = display();
    fuzz::write_file("fuzz.bmp", data, size);
    if (IDirectDrawPalette* pal = DDLoadPalette(d.dd, "fuzz.bmp")) {
        if (TUBLO_FUZZ_DEPTH == 8) d.primary->SetPalette(pal);
        pal->Release();
    }
    if (IDirectDrawSurface* s = DDLoadBitmap(d.dd, "fuzz.bmp", 24, 12)) {
        DDSetColorKey(s, RGB(0, 0, 0));
        DDReLoadBitmap(s, "fuzz.bmp");
        s->Release();
    }
    const int64_t pixels = claimed_pixels(data, size);
    if (pixels >= 0 && pixels <= kOwnSizePixels) {
        if (IDirectDrawSurface* s = DDLoadBitmap(d.dd, "fuzz.bmp", 0, 0)) {
            DDSetColorKey(s, RGB(0, 0, 0));
            DDReLoadBitmap(s, "fuzz.bmp");
            s->Release();
        }
    }
    return 0;
}
