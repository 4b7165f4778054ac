// libFuzzer target: the input is a bitmap file. Decoded as a .bmp file and as a packed DIB
// (a decoded image must be exactly as large as it says), then loaded the ways the game
// loads its sheets: LoadImageA from a file (own size, scaled, device bitmap), and
// DDLoadBitmap, DDReLoadBitmap and DDLoadPalette on a display at 8, 16, 24 and 32 bits.
#include <ddraw.h>

#include <cstdlib>

#include "DDUTIL.h"
#include "fuzz_support.h"
#include "gdi/bmp_decode.h"

namespace {

void check(const std::optional<tublo::gdi::DecodedImage>& img) {
    if (!img) return;
    const size_t n = size_t(img->width) * size_t(img->height);
    if (img->width <= 0 || img->height <= 0 || img->pixels.size() != n || img->color_table.size() > 256 ||
        (img->bit_count <= 8 && img->indices.size() != n))
        std::abort();
}

void load_image(int cx, int cy, UINT flags) {
    HANDLE h = LoadImageA(nullptr, "fuzz.bmp", IMAGE_BITMAP, cx, cy, LR_LOADFROMFILE | flags);
    if (!h) return;
    BITMAP bm{};
    if (GetObjectA(h, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) std::abort();
    DeleteObject(h);
}

// One window and display object for the whole run; each input sees every depth.
LPDIRECTDRAW display() {
    static LPDIRECTDRAW dd = [] {
        HWND hwnd = fuzz::fresh_window();
        LPDIRECTDRAW d = nullptr;
        if (DirectDrawCreate(nullptr, &d, nullptr) != DD_OK ||
            d->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK)
            std::abort();
        return d;
    }();
    return dd;
}

void load_on_display(int bpp) {
    LPDIRECTDRAW dd = display();
    if (dd->SetDisplayMode(640, 480, bpp) != DD_OK) std::abort();
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE primary = nullptr;
    if (dd->CreateSurface(&desc, &primary, nullptr) != DD_OK) std::abort();
    if (IDirectDrawPalette* pal = DDLoadPalette(dd, "fuzz.bmp")) {
        if (bpp == 8) primary->SetPalette(pal);
        pal->Release();
    }
    if (IDirectDrawSurface* s = DDLoadBitmap(dd, "fuzz.bmp", 0, 0)) {
        DDSetColorKey(s, RGB(0, 0, 0));
        DDReLoadBitmap(s, "fuzz.bmp");
        s->Release();
    }
    if (IDirectDrawSurface* s = DDLoadBitmap(dd, "fuzz.bmp", 48, 20)) s->Release();
    primary->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(tublo::gdi::decode_bmp_file(data, size));
    check(tublo::gdi::decode_dib(data, size));
    fuzz::write_file("fuzz.bmp", data, size);
    load_image(0, 0, LR_CREATEDIBSECTION);
    load_image(33, 7, LR_CREATEDIBSECTION);
    load_image(0, 0, 0);
    for (int bpp : {8, 16, 24, 32}) load_on_display(bpp);
    return 0;
}
