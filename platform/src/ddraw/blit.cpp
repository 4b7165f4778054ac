// BltFast: an unscaled rectangle copy, opaque or leaving out the source's colour-key
// pixels. It never clips: the game cuts its rectangles itself, and anything not wholly
// inside both surfaces is refused with DDERR_INVALIDRECT before a pixel is touched.
#include <cstring>

#include "notice.h"
#include "pixel_format.h"
#include "surface.h"

namespace tublo::ddraw {
namespace {

// One row of a keyed copy, with the pixel size known to the compiler.
template <int Bytes>
void keyed_row(const uint8_t* in, uint8_t* out, int w, uint32_t key, uint32_t mask, bool backwards) {
    for (int j = 0; j < w; ++j) {
        const int k = backwards ? w - 1 - j : j;
        const uint32_t value = load_value(in + k * Bytes, Bytes);
        if ((value & mask) != key) store_value(out + k * Bytes, Bytes, value);
    }
}

}  // namespace

HRESULT Surface::BltFast(DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE lpDDSrcSurface, LPRECT lpSrcRect, DWORD dwTrans) {
    if (!lpDDSrcSurface) return DDERR_INVALIDPARAMS;
    if (dwTrans & DDBLTFAST_DESTCOLORKEY) {
        unsupported_once("BltFast: DDBLTFAST_DESTCOLORKEY");
        return DDERR_UNSUPPORTED;
    }
    if (dwTrans & ~DWORD(DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT)) return DDERR_INVALIDPARAMS;
    // Every surface comes from CreateSurface, so it is one of ours.
    Surface& source = *static_cast<Surface*>(lpDDSrcSurface);
    if (lost_ || source.lost_) return DDERR_SURFACELOST;
    if (busy() || source.busy()) return DDERR_SURFACEBUSY;
    if (source.bpp_ != bpp_) return DDERR_INVALIDPIXELFORMAT;

    const RECT r = lpSrcRect ? *lpSrcRect : RECT{0, 0, source.width_, source.height_};
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > source.width_ ||
        r.bottom > source.height_)
        return DDERR_INVALIDRECT;
    // In 64 bits: a negative position the caller cast to DWORD is a huge one here.
    if (uint64_t(dwX) + uint64_t(r.right - r.left) > uint64_t(width_) ||
        uint64_t(dwY) + uint64_t(r.bottom - r.top) > uint64_t(height_))
        return DDERR_INVALIDRECT;

    const bool keyed = (dwTrans & DDBLTFAST_SRCCOLORKEY) != 0;
    if (keyed && !source.has_source_key_) return DDERR_NOCOLORKEY;
    copy_rect(static_cast<int>(dwX), static_cast<int>(dwY), source, r, keyed);
    return DD_OK;
}

void Surface::copy_rect(int x, int y, Surface& source, const RECT& r, bool keyed) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    const size_t row_bytes = static_cast<size_t>(w) * bytes_;
    // A copy within one surface may overlap: walk the rows (and, when keyed, the pixels)
    // in the order that reads every source pixel before it is overwritten.
    const bool backwards = &source == this && (y > r.top || (y == r.top && x > r.left));
    for (int i = 0; i < h; ++i) {
        const int row_index = backwards ? h - 1 - i : i;
        const uint8_t* in = source.row(r.top + row_index) + static_cast<std::ptrdiff_t>(r.left) * bytes_;
        uint8_t* out = row(y + row_index) + static_cast<std::ptrdiff_t>(x) * bytes_;
        if (!keyed) {
            std::memmove(out, in, row_bytes);
            continue;
        }
        const uint32_t mask = key_mask(bpp_);
        const uint32_t key = source.source_key_.dwColorSpaceLowValue & mask;
        switch (bytes_) {
            case 1: keyed_row<1>(in, out, w, key, mask, backwards); break;
            case 2: keyed_row<2>(in, out, w, key, mask, backwards); break;
            case 3: keyed_row<3>(in, out, w, key, mask, backwards); break;
            default: keyed_row<4>(in, out, w, key, mask, backwards); break;
        }
    }
}

}  // namespace tublo::ddraw
