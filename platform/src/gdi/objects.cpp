// Bitmaps and device contexts: their handle registries, GetObjectA, DeleteObject,
// CreateCompatibleDC, SelectObject, DeleteDC and the surface DCs DirectDraw opens.
// Only bitmaps are GDI objects here; a brush or palette handle given to these calls fails.
#include "objects.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "notice.h"

namespace tublo::gdi {
namespace {

template <typename T>
std::vector<T*>& registry() {
    static std::vector<T*> live;
    return live;
}

template <typename T>
bool is_live(const T* p) {
    const auto& live = registry<T>();
    return p && std::find(live.begin(), live.end(), p) != live.end();
}

template <typename T>
void forget(T* p) {
    auto& live = registry<T>();
    live.erase(std::remove(live.begin(), live.end(), p), live.end());
}

}  // namespace

Bitmap::Bitmap(int width, int height, int bpp, std::vector<uint32_t> colors, bool dib_section)
    : width_(width),
      height_(height),
      bpp_(bpp),
      stride_(((static_cast<std::ptrdiff_t>(width) * bpp + 31) / 32) * 4),
      dib_section_(dib_section),
      colors_(std::move(colors)),
      table_id_(pixels::new_color_table_id()),
      bits_(static_cast<size_t>(stride_) * height, 0) {
    if (colors_.size() > 256) colors_.resize(256);
}

Canvas Bitmap::canvas() {
    Canvas c;
    c.top = bits_.data() + (height_ - 1) * stride_;
    c.pitch = -stride_;
    c.width = width_;
    c.height = height_;
    c.bpp = bpp_;
    c.table = pixels::ColorTable{colors_.data(), static_cast<int>(colors_.size()), table_id_};
    return c;
}

Canvas DeviceContext::canvas() const {
    if (!is_surface_) return selected_ ? selected_->canvas() : Canvas{};
    Canvas c;
    c.top = surface_.top;
    c.pitch = surface_.pitch;
    c.width = surface_.width;
    c.height = surface_.height;
    c.bpp = surface_.bpp;
    if (c.bpp == 8)
        c.table = surface_.palette_in_force ? surface_.palette_in_force() : pixels::default_palette();
    return c;
}

Bitmap* stock_bitmap() {
    static Bitmap* stock = new Bitmap(1, 1, 1, {0x000000, 0xFFFFFF}, false);
    return stock;
}

HBITMAP add_bitmap(Bitmap* bitmap) {
    registry<Bitmap>().push_back(bitmap);
    return reinterpret_cast<HBITMAP>(bitmap);
}

Bitmap* bitmap_from_handle(HANDLE h) {
    Bitmap* b = static_cast<Bitmap*>(h);
    if (b && b == stock_bitmap()) return b;
    return is_live(b) ? b : nullptr;
}

void remove_bitmap(Bitmap* bitmap) { forget(bitmap); }

HDC add_dc(DeviceContext* dc) {
    registry<DeviceContext>().push_back(dc);
    return reinterpret_cast<HDC>(dc);
}

DeviceContext* dc_from_handle(HDC h) {
    DeviceContext* dc = reinterpret_cast<DeviceContext*>(h);
    return is_live(dc) ? dc : nullptr;
}

void remove_dc(DeviceContext* dc) { forget(dc); }

HDC open_surface_dc(const SurfacePixels& pixels) {
    DeviceContext* dc = new (std::nothrow) DeviceContext(pixels);
    return dc ? add_dc(dc) : nullptr;
}

void close_surface_dc(HDC h) {
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !dc->is_surface()) return;
    remove_dc(dc);
    delete dc;
}

}  // namespace tublo::gdi

using namespace tublo::gdi;

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
    Bitmap* b = bitmap_from_handle(h);
    if (!b) return 0;
    if (!pv) return static_cast<int>(sizeof(BITMAP));
    if (c < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP info{};
    info.bmType = 0;
    info.bmWidth = b->width();
    info.bmHeight = b->height();
    info.bmWidthBytes = static_cast<LONG>(b->stride());
    info.bmPlanes = 1;
    info.bmBitsPixel = static_cast<WORD>(b->bpp());
    // Only a DIB section lets the program see its bits; device bitmaps keep them private.
    info.bmBits = b->dib_section() ? b->bits() : nullptr;
    std::memcpy(pv, &info, sizeof info);
    return static_cast<int>(sizeof(BITMAP));
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    Bitmap* b = bitmap_from_handle(ho);
    if (!b) return FALSE;
    if (b == stock_bitmap()) return TRUE;  // stock objects ignore deletion
    if (b->selected_into) return FALSE;    // still selected into a DC, as on Windows
    remove_bitmap(b);
    delete b;
    return TRUE;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    // Every DC here is compatible with every other: the reference only has to be live.
    if (hdc && !dc_from_handle(hdc)) return nullptr;
    DeviceContext* dc = new (std::nothrow) DeviceContext(stock_bitmap());
    return dc ? add_dc(dc) : nullptr;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    DeviceContext* dc = dc_from_handle(hdc);
    if (!dc) return nullptr;
    Bitmap* b = bitmap_from_handle(h);
    if (!b) {
        if (h) tublo::say_unsupported("SelectObject: objects other than bitmaps");
        return nullptr;
    }
    // Only a memory DC takes a bitmap, and a bitmap sits in one DC at a time.
    if (dc->is_surface()) return nullptr;
    if (b != stock_bitmap() && b->selected_into && b->selected_into != dc) return nullptr;
    Bitmap* previous = dc->selected();
    if (previous && previous != stock_bitmap()) previous->selected_into = nullptr;
    if (b != stock_bitmap()) b->selected_into = dc;
    dc->select(b);
    return previous;
}

BOOL WINAPI DeleteDC(HDC hdc) {
    DeviceContext* dc = dc_from_handle(hdc);
    // A surface's DC goes back through IDirectDrawSurface::ReleaseDC.
    if (!dc || dc->is_surface()) return FALSE;
    Bitmap* b = dc->selected();
    if (b && b != stock_bitmap()) b->selected_into = nullptr;
    remove_dc(dc);
    delete dc;
    return TRUE;
}
