// libFuzzer target: the input is a bitmap file. Decoded as a .bmp file and as a packed DIB
// (a decoded image must be exactly as large as it says), then loaded by LoadImageA from a
// file at its own size, as a DIB section and as a device bitmap. The scaled loads and the
// display's side (DDLoadBitmap, DDReLoadBitmap, DDLoadPalette) are the bmp8 to bmp32
// targets' (bmp_display.cpp).
#include <windows.h>

#include <cstdlib>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(tublo::gdi::decode_bmp_file(data, size));
    check(tublo::gdi::decode_dib(data, size));
    fuzz::scratch();
    fuzz::write_file("fuzz.bmp", data, size);
    load_image(0, 0, LR_CREATEDIBSECTION);
    load_image(0, 0, 0);
    return 0;
}
