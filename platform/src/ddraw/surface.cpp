// Surface objects: creation, reference counts, description, locks, device contexts,
// colour keys, palettes, loss and Restore, and Flip. BltFast lives in blit.cpp, a 32-bit
// flipping chain's pixels in chain.cpp.
#include "surface.h"

#include <new>
#include <utility>

#include "chain.h"
#include "demo/hooks.h"
#include "display.h"
#include "gdi/surface_dc.h"
#include "host.h"
#include "notice.h"
#include "palette.h"
#include "pixel_format.h"
#include "present.h"
#include "trace.h"

namespace tublo::ddraw {

// A back buffer starts with no references, since the program holds none until GetAttachedSurface
// hands one out; the other roles start with the creator's one. The pitch rounds up to a multiple
// of 4: a 24-bit row 5 pixels wide is 15 bytes, 15 + 3 = 18, and clearing the low two bits gives
// 16.
Surface::Surface(Role role, int width, int height, int bpp, bool system_memory)
    : refs_(role == Role::BackBuffer ? 0 : 1),
      role_(role),
      width_(width),
      height_(height),
      bpp_(bpp),
      bytes_(bpp / 8),
      // Rows start on 4-byte boundaries, as display memory rows do.
      pitch_((static_cast<std::ptrdiff_t>(width) * (bpp / 8) + 3) & ~std::ptrdiff_t(3)),
      system_memory_(system_memory) {}

// Builds the surface, then its back buffer, then the chain the two share, and registers them only
// once everything has been allocated. A failure at any step undoes the earlier ones and answers
// null.
Surface* Surface::create(Role role, int width, int height, int bpp, bool system_memory,
                         bool with_back_buffer) {
    Surface* surface = new (std::nothrow) Surface(role, width, height, bpp, system_memory);
    if (!surface) return nullptr;
    // The screen's flipping chain keeps its pages' pixels itself.
    const bool chained =
        role == Role::Primary && with_back_buffer && width == Chain::kWidth && height == Chain::kHeight;
    try {
        // Plain pixels start zeroed. A chained page has no storage and its pixels_ stays null
        // until whole_pixels fetches the pointer from the chain.
        if (!chained) {
            surface->storage_.assign(static_cast<size_t>(surface->pitch_) * height, 0);
            surface->pixels_ = surface->storage_.data();
        }
        if (role == Role::Primary && with_back_buffer) {
            // Unlike the nothrow new above, this one throws when memory runs out, which the catch
            // below turns into null.
            surface->back_ = new Surface(Role::BackBuffer, width, height, bpp, system_memory);
            if (!chained) {
                surface->back_->storage_.assign(surface->storage_.size(), 0);
                surface->back_->pixels_ = surface->back_->storage_.data();
            }
        }
        if (chained) {
            // Both pages hold the same pointer, but only the primary deletes it.
            surface->chain_ = surface->back_->chain_ = Chain::create(surface, bpp);
            if (!surface->chain_) throw std::bad_alloc();
        }
    } catch (const std::bad_alloc&) {
        delete surface->back_;  // never registered when its pixels failed
        // Cleared before the primary is deleted, because its destructor would otherwise delete the
        // back buffer a second time.
        surface->back_ = nullptr;
        delete surface;
        return nullptr;
    }
    if (surface->back_) register_surface(surface->back_);
    register_surface(surface);
    return surface;
}

Surface::~Surface() {
    // Comes first, while the pixels still exist: chains with recipes that copy from this surface
    // must use them before they go.
    if (!chain_) before_change();
    if (dc_) gdi::close_surface_dc(dc_);
    if (palette_) palette_->Release();
    if (back_) {
        unregister_surface(back_);
        delete back_;
    }
    // The back buffer carries the same chain pointer, so deleting it for that role too would free
    // it twice.
    if (role_ == Role::Primary) delete chain_;
    unregister_surface(this);
}

HRESULT Surface::QueryInterface(REFIID, LPVOID* ppvObj) {
    if (!ppvObj) return E_POINTER;
    *ppvObj = nullptr;
    return E_NOINTERFACE;
}

ULONG Surface::AddRef() { return ++refs_; }

ULONG Surface::Release() {
    // A back buffer belongs to its primary: its own count only tracks the program's
    // references, and it goes when the primary does.
    if (role_ == Role::BackBuffer) return refs_ > 0 ? --refs_ : 0;
    // Kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

DWORD Surface::caps() const {
    DWORD caps = system_memory_ ? DDSCAPS_SYSTEMMEMORY : (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM);
    switch (role_) {
        case Role::Primary:
            caps |= DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER;
            if (back_) caps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
            if (bpp_ == 8) caps |= DDSCAPS_PALETTE;
            break;
        case Role::BackBuffer:
            caps |= DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
            break;
        case Role::OffScreen:
            caps |= DDSCAPS_OFFSCREENPLAIN;
            break;
    }
    return caps;
}

// Wipes the whole structure except the caller's dwSize, then fills it; dwFlags names the fields
// that hold something. The pixel pointer stays null here, and Lock adds it with its own flag.
void Surface::describe(DDSURFACEDESC& desc) const {
    const DWORD size = desc.dwSize;
    desc = DDSURFACEDESC{};
    desc.dwSize = size;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(width_);
    desc.dwHeight = static_cast<DWORD>(height_);
    desc.lPitch = static_cast<LONG>(pitch_);
    desc.ddpfPixelFormat = describe_format(bpp_);
    desc.ddsCaps.dwCaps = caps();
    if (back_) {
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
    }
    if (has_source_key_) {
        desc.dwFlags |= DDSD_CKSRCBLT;
        desc.ddckCKSrcBlt = source_key_;
    }
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC lpDDSurfaceDesc) {
    // The size check comes before any writing, as describe overwrites a full DDSURFACEDESC.
    if (!lpDDSurfaceDesc || lpDDSurfaceDesc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    describe(*lpDDSurfaceDesc);
    return DD_OK;
}

// Hands out a pointer into the pixels and keeps the surface busy until Unlock. A refused Lock
// leaves locked_ as it was, so it needs no Unlock.
HRESULT Surface::Lock(LPRECT lpDestRect, LPDDSURFACEDESC lpDDSurfaceDesc, DWORD, HANDLE) {
    if (!lpDDSurfaceDesc || lpDDSurfaceDesc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    if (lost_) return DDERR_SURFACELOST;
    if (busy()) return DDERR_SURFACEBUSY;
    RECT r{0, 0, width_, height_};
    if (lpDestRect) {
        r = *lpDestRect;
        // Right and bottom are exclusive, so they may equal the width and height; an empty or
        // reversed rectangle is refused.
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > width_ ||
            r.bottom > height_)
            return DDERR_INVALIDPARAMS;
    }
    // Must precede row() below, since a page's pixels_ is null after a Flip. It asks for writing
    // because the caller may change anything through the pointer.
    whole_pixels(true);
    describe(*lpDDSurfaceDesc);
    lpDDSurfaceDesc->dwFlags |= DDSD_LPSURFACE;
    // At 16 bits with a pitch of 1280, a rectangle starting at (10, 2) begins 2 * 1280 + 10 * 2 =
    // 2580 bytes in.
    lpDDSurfaceDesc->lpSurface = row(r.top) + static_cast<std::ptrdiff_t>(r.left) * bytes_;
    locked_ = true;
    return DD_OK;
}

HRESULT Surface::Unlock(LPVOID) {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

// A non-null dc_ is what makes the surface busy, so Lock, Flip and a second GetDC are refused
// until ReleaseDC. If opening fails, dc_ is null and the surface stays free.
HRESULT Surface::GetDC(HDC* lphDC) {
    if (!lphDC) return DDERR_INVALIDPARAMS;
    *lphDC = nullptr;
    if (lost_) return DDERR_SURFACELOST;
    if (busy()) return DDERR_SURFACEBUSY;
    whole_pixels(true);
    dc_ = gdi::open_surface_dc(gdi::SurfacePixels{pixels_, pitch_, width_, height_, bpp_, &palette_in_force});
    if (!dc_) return DDERR_OUTOFMEMORY;
    *lphDC = dc_;
    return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC hDC) {
    if (!dc_) return DDERR_NODC;
    if (hDC != dc_) return DDERR_INVALIDPARAMS;
    gdi::close_surface_dc(dc_);
    dc_ = nullptr;
    return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) {
    if (!lpDDColorKey) return DDERR_INVALIDPARAMS;
    if (dwFlags != DDCKEY_SRCBLT) {
        say_unsupported("GetColorKey: keys other than DDCKEY_SRCBLT");
        return DDERR_UNSUPPORTED;
    }
    if (!has_source_key_) return DDERR_NOCOLORKEY;
    *lpDDColorKey = source_key_;
    return DD_OK;
}

HRESULT Surface::SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) {
    if (dwFlags != DDCKEY_SRCBLT) {
        say_unsupported("SetColorKey: keys other than DDCKEY_SRCBLT (ranges, destination, overlay)");
        return DDERR_UNSUPPORTED;
    }
    // No key given removes the key, as on Windows.
    expansion_valid_ = false;
    has_source_key_ = lpDDColorKey != nullptr;
    source_key_ = lpDDColorKey ? *lpDDColorKey : DDCOLORKEY{};
    return DD_OK;
}

HRESULT Surface::GetPalette(LPDIRECTDRAWPALETTE* lplpDDPalette) {
    if (!lplpDDPalette) return DDERR_INVALIDPARAMS;
    *lplpDDPalette = palette_;
    if (!palette_) return DDERR_NOPALETTEATTACHED;
    // The caller receives a reference of its own, apart from the one the surface holds.
    palette_->AddRef();
    return DD_OK;
}

HRESULT Surface::SetPalette(LPDIRECTDRAWPALETTE lpDDPalette) {
    if (lost_) return DDERR_SURFACELOST;
    if (bpp_ != 8) return DDERR_NOTPALETTIZED;
    // Every palette comes from CreatePalette, so it is one of ours.
    Palette* palette = static_cast<Palette*>(lpDDPalette);
    // Taking the new reference before dropping the old one matters when the same palette is set
    // again: a count of 1 goes to 2 and back to 1 instead of touching 0. A null palette just
    // detaches the current one.
    if (palette) palette->AddRef();
    if (palette_) palette_->Release();
    palette_ = palette;
    return DD_OK;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS lpDDSCaps, LPDIRECTDRAWSURFACE* lplpDDAttachedSurface) {
    if (!lpDDSCaps || !lplpDDAttachedSurface) return DDERR_INVALIDPARAMS;
    *lplpDDAttachedSurface = nullptr;
    if (injected_failure(tublo::Fault::GetAttachedSurface)) return DDERR_NOTFOUND;
    // The request must include DDSCAPS_BACKBUFFER and may add DDSCAPS_FLIP; any other bit, such as
    // DDSCAPS_VIDEOMEMORY, finds nothing.
    if (!back_ || (lpDDSCaps->dwCaps & ~DWORD(DDSCAPS_BACKBUFFER | DDSCAPS_FLIP)) != 0 ||
        !(lpDDSCaps->dwCaps & DDSCAPS_BACKBUFFER))
        return DDERR_NOTFOUND;
    back_->AddRef();
    *lplpDDAttachedSurface = back_;
    return DD_OK;
}

// Reading a plain surface needs no work, as its pixels_ stays valid; a page's pointer is fetched
// for reads as well as writes.
void Surface::whole_pixels(bool write) {
    if (chain_)
        pixels_ = chain_->pixels(role_ == Role::Primary ? Chain::Page::Front : Chain::Page::Back, write);
    else if (write)
        before_change();
}

// Call this before the first byte changes, not after: recipes refer to this surface's pixels as
// they are now. With no recipe using it, only the cached expansion is dropped.
void Surface::before_change() {
    expansion_valid_ = false;
    if (recipe_uses_ > 0) Chain::sources_changing();
}

// Only the low end of the key is used. The mask is the one expanded() applies to each pixel, so
// the two compare alike.
uint32_t Surface::key_value() const { return source_key_.dwColorSpaceLowValue & key_mask(bpp_); }

const uint32_t* Surface::expanded(const pixels::ColorTable& palette) {
    // The palette id counts only at 8 bits, where the same indices give other colours under
    // another palette.
    if (expansion_valid_ && (bpp_ != 8 || expansion_palette_ == palette.id)) return expansion_.data();
    expansion_.resize(size_t(width_) * height_);  // the same size every time: allocated once
    convert_to_xrgb(pixels_, pitch_, width_, height_, bpp_, palette.colors, expansion_.data(), width_ * 4);
    // Conversion leaves the top byte 0, which frees it as the key's mark: a matching magenta pixel
    // goes from 0x00FF00FF to 0xFFFF00FF. The test reads the original pixels, not the converted
    // ones, because two palette indices can share one colour while only one is the key.
    if (has_source_key_) {
        const uint32_t mask = key_mask(bpp_), key = key_value();
        for (int y = 0; y < height_; ++y) {
            const uint8_t* in = row(y);
            uint32_t* out = expansion_.data() + size_t(y) * width_;
            for (int x = 0; x < width_; ++x)
                if ((load_value(in + x * bytes_, bytes_) & mask) == key) out[x] |= 0xFF000000u;
        }
    }
    expansion_valid_ = true;
    expansion_palette_ = palette.id;
    return expansion_.data();
}

HRESULT Surface::IsLost() { return lost_ ? DDERR_SURFACELOST : DD_OK; }

// Diagonal magenta and green bands: impossible to mistake for a picture, so a surface that
// was restored but not redrawn shows at once.
void Surface::lost_pattern_values(uint32_t* magenta, uint32_t* green) const {
    // At 8 bits the bands are palette indices, picked as the nearest matches in the palette in
    // force at this moment.
    if (bpp_ == 8) {
        const pixels::ColorTable palette = palette_in_force();
        *magenta = pixels::nearest_index(palette, 0xFF00FF);
        *green = pixels::nearest_index(palette, 0x00FF00);
    } else {
        *magenta = rgb_to_value(bpp_, 0xFF00FF);
        *green = rgb_to_value(bpp_, 0x00FF00);
    }
}

// The band is chosen by (x + y) / 8: sums 0 to 7 give magenta, 8 to 15 green, 16 to 23 magenta
// again. Each row starts one pixel later in the pattern, which makes the bands diagonal.
void Surface::fill_lost_pattern() {
    uint32_t magenta, green;
    lost_pattern_values(&magenta, &green);
    for (int y = 0; y < height_; ++y) {
        uint8_t* p = row(y);
        for (int x = 0; x < width_; ++x, p += bytes_)
            store_value(p, bytes_, ((x + y) / 8) % 2 ? green : magenta);
    }
}

HRESULT Surface::Restore() {
    if (injected_failure(tublo::Fault::Restore)) return DDERR_WRONGMODE;
    if (role_ == Role::BackBuffer) return DDERR_IMPLICITLYCREATED;  // restored with its primary
    // Refused before anything changes, so a lost surface stays lost and the program can try again.
    if (!tublo::demo::window_shown() || bpp_ != display_depth()) return DDERR_WRONGMODE;
    // Restoring a primary restores the whole flipping chain.
    if (chain_) {
        uint32_t magenta, green;
        lost_pattern_values(&magenta, &green);
        // The chain is told which pages were lost, so the flags must be passed before the next
        // line clears them.
        chain_->restore(lost_, back_->lost_, magenta, green);
        lost_ = back_->lost_ = false;
        return DD_OK;
    }
    // back_ is null for a surface without one. A surface that was not lost is skipped and keeps
    // its picture.
    for (Surface* s : {this, back_}) {
        if (!s || !s->lost_) continue;
        s->before_change();
        s->fill_lost_pattern();
        s->lost_ = false;
    }
    return DD_OK;
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE lpDDSurfaceTargetOverride, DWORD) {
    if (role_ != Role::Primary || !back_) return DDERR_NOTFLIPPABLE;
    // With a single back buffer, the override can name only that one or be null.
    if (lpDDSurfaceTargetOverride && lpDDSurfaceTargetOverride != back_) return DDERR_INVALIDPARAMS;
    if (lost_ || back_->lost_) return DDERR_SURFACELOST;
    // A lock or device context holds a pointer to a page's pixels, which the flip would leave out
    // of date.
    if (busy() || back_->busy()) return DDERR_SURFACEBUSY;
    // Reached only after every check has passed, so a refused Flip does not report a frame.
    tublo::demo::frame_shown();
    // Every flipping primary is the screen's, 640x480: its chain shows it.
    chain_->flip();
    pixels_ = back_->pixels_ = nullptr;  // fetched afresh from the chain on their next use
    return DD_OK;
}

}  // namespace tublo::ddraw
