// IDirectDrawSurface: a primary (with one attached back buffer it owns), a back buffer, or
// an off-screen plain surface, holding pixels in the display's format at creation; the
// pages of a flipping chain keep theirs through the chain (chain.h). Surfaces can be
// lost (mark_all_surfaces_lost, a mode change); then every drawing call answers
// DDERR_SURFACELOST until Restore, which refills the pixels with a stripe pattern.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <ddraw.h>

#include "pixels/color_table.h"

namespace tublo::ddraw {

class Chain;
class Palette;

class Surface final : public IDirectDrawSurface {
public:
    enum class Role { Primary, BackBuffer, OffScreen };

    // Null when memory runs out. A primary with `with_back_buffer` also makes its back buffer.
    static Surface* create(Role role, int width, int height, int bpp, bool system_memory,
                           bool with_back_buffer);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* ppvObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE BltFast(DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE lpDDSrcSurface,
                                      LPRECT lpSrcRect, DWORD dwTrans) override;
    HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE lpDDSurfaceTargetOverride, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS lpDDSCaps,
                                                 LPDIRECTDRAWSURFACE* lplpDDAttachedSurface) override;
    HRESULT STDMETHODCALLTYPE GetDC(HDC* lphDC) override;
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC hDC) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC lpDDSurfaceDesc) override;
    HRESULT STDMETHODCALLTYPE GetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) override;
    HRESULT STDMETHODCALLTYPE SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) override;
    HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE* lplpDDPalette) override;
    HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE lpDDPalette) override;
    HRESULT STDMETHODCALLTYPE Lock(LPRECT lpDestRect, LPDDSURFACEDESC lpDDSurfaceDesc, DWORD dwFlags,
                                   HANDLE hEvent) override;
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID lpSurfaceData) override;
    HRESULT STDMETHODCALLTYPE IsLost() override;
    HRESULT STDMETHODCALLTYPE Restore() override;

    const Palette* palette() const { return palette_; }
    void mark_lost() { lost_ = true; }

    // For a flipping chain copying from this (plain) surface: its pixels and colour key, a
    // 32-bit copy of it with the key's pixels marked by a top byte of 0xFF (made afresh
    // after any change, and at 8 bits for each palette), and a count of the chains' recipes'
    // copies that read it.
    const uint8_t* pixel_at(int x, int y) const { return pixels_ + y * pitch_ + std::ptrdiff_t(x) * bytes_; }
    std::ptrdiff_t pitch() const { return pitch_; }
    int width() const { return width_; }
    uint32_t key_value() const;
    const uint32_t* expanded(const pixels::ColorTable& palette);
    void use_in_recipe() { ++recipe_uses_; }
    void drop_recipe_use() { --recipe_uses_; }

private:
    Surface(Role role, int width, int height, int bpp, bool system_memory);
    ~Surface();

    // Locked or handed to GDI: the pixels may not be drawn by DirectDraw or moved.
    bool busy() const { return locked_ || dc_ != nullptr; }
    uint8_t* row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
    DWORD caps() const;
    void describe(DDSURFACEDESC& desc) const;
    void fill_lost_pattern();
    void lost_pattern_values(uint32_t* first, uint32_t* second) const;
    // Before the pixels are used as a whole: a page's are fetched from its chain (write:
    // they may change); a plain surface about to change first has the chains draw the
    // pictures that copy from it.
    void whole_pixels(bool write);
    // Before a BltFast of the checked w x h source rectangle at (left, top) into (x, y):
    // the target's pixels, a page's from its chain (which writes the copy down). False when
    // the chain has drawn the copy itself.
    bool target_pixels(int x, int y, Surface& source, int left, int top, int w, int h, bool keyed);
    void before_change();
    // BltFast's copy of the checked w x h source rectangle at (left, top) to (x, y).
    void copy_rect(int x, int y, Surface& source, int left, int top, int w, int h, bool keyed);

    ULONG refs_;
    Role role_;
    int width_;
    int height_;
    int bpp_;
    int bytes_;  // per pixel
    std::ptrdiff_t pitch_;
    bool system_memory_;
    std::vector<uint8_t> storage_;  // a plain surface's pixels (a chain's pages have none)
    uint8_t* pixels_ = nullptr;     // where the pixels are now
    int recipe_uses_ = 0;
    Chain* chain_ = nullptr;  // a flipping chain's pages: owned by the primary
    std::vector<uint32_t> expansion_;
    bool expansion_valid_ = false;
    uint64_t expansion_palette_ = 0;
    bool lost_ = false;
    bool locked_ = false;
    HDC dc_ = nullptr;
    bool has_source_key_ = false;
    DDCOLORKEY source_key_{};
    Palette* palette_ = nullptr;
    Surface* back_ = nullptr;  // primary only: owned, dies with it
};

}  // namespace tublo::ddraw
