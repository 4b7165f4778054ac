// IDirectDrawSurface: a primary (with one attached back buffer it owns), a back buffer, or
// an off-screen plain surface, holding pixels in the display's format at creation.
// Surfaces can be lost (mark_all_surfaces_lost, a mode change); then every drawing call
// answers DDERR_SURFACELOST until Restore, which refills the pixels with a stripe pattern.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <ddraw.h>


namespace tublo::ddraw {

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

private:
    Surface(Role role, int width, int height, int bpp, bool system_memory);
    ~Surface();

    // Locked or handed to GDI: the pixels may not be drawn by DirectDraw or moved.
    bool busy() const { return locked_ || dc_ != nullptr; }
    uint8_t* row(int y) { return pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_; }
    DWORD caps() const;
    void describe(DDSURFACEDESC& desc) const;
    void fill_lost_pattern();
    // A primary whose pixels the host shows in place (32 bits) lets the host copy them
    // before they are written or freed.
    void page_leaving();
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
    std::vector<uint8_t> pixels_;
    bool lost_ = false;
    bool locked_ = false;
    HDC dc_ = nullptr;
    bool has_source_key_ = false;
    DDCOLORKEY source_key_{};
    Palette* palette_ = nullptr;
    Surface* back_ = nullptr;  // primary only: owned, dies with it
    bool shown_in_place_ = false;  // primary only: the host shows these pixels where they lie
};

}  // namespace tublo::ddraw
