// Icons, cursors and stock objects: LoadIconA (icon resources decoded for the host
// window, plus the stock application icon), LoadCursorA (the stock arrow), SetCursor
// (a null cursor hides the pointer) and GetStockObject. Icons are shared per resource, as
// LoadIcon's are, in a table of 8; cursors are the system's, never drawn by us.
#include <optional>
#include <vector>

#include "gdi/ico_decode.h"
#include "host.h"
#include "win32.h"

namespace tublo::win32 {
namespace {

constexpr int kMaxIcons = 8;
constexpr int kIconSize = 32;  // the size Windows loads a class icon at (SM_CXICON)
constexpr uintptr_t kIconBase = 0x2000;
constexpr uintptr_t kStockIconBase = 0x2800;
constexpr uintptr_t kCursorBase = 0x3000;
constexpr uintptr_t kStockObjectBase = 0x4000;
constexpr int kStockObjects = 20;      // WHITE_BRUSH 0 ... DC_PEN 19; 9 was never assigned
constexpr int kFirstSystemId = 32512;  // IDI_APPLICATION, IDC_ARROW
constexpr int kSystemIcons = 7;        // IDI_APPLICATION ... IDI_SHIELD
constexpr int kSystemCursors = 10;     // IDC_ARROW ... IDC_SIZEALL, by their ids' order

struct Icon {
    HRSRC source = nullptr;
    std::vector<uint32_t> pixels;
    host::IconImage image = {};
};

Icon g_icons[kMaxIcons];
HCURSOR g_cursor = reinterpret_cast<HCURSOR>(kCursorBase);  // the arrow, as at start-up

template <typename Handle>
Handle handle_at(uintptr_t base, int index) {
    return reinterpret_cast<Handle>(base + 4 * static_cast<uintptr_t>(index));
}

// The index a handle has in the run of `count` handles from `base`, or -1.
int index_of(const void* handle, uintptr_t base, int count) {
    uintptr_t h = reinterpret_cast<uintptr_t>(handle);
    if (h < base || h >= base + 4 * static_cast<uintptr_t>(count) || (h - base) % 4) return -1;
    return static_cast<int>((h - base) / 4);
}

int system_index(LPCSTR name, int count) {
    if (!IS_INTRESOURCE(name)) return -1;
    int id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    return id >= kFirstSystemId && id < kFirstSystemId + count ? id - kFirstSystemId : -1;
}

HICON load_icon_resource(HINSTANCE instance, LPCSTR name) {
    HRSRC res = FindResourceA(instance, name, RT_GROUP_ICON);
    if (!res) return nullptr;
    int free_slot = -1;
    for (int i = 0; i < kMaxIcons; ++i) {
        if (g_icons[i].source == res) return handle_at<HICON>(kIconBase, i);
        if (!g_icons[i].source && free_slot < 0) free_slot = i;
    }
    if (free_slot < 0) {
        say_unsupported("LoadIconA: more than 8 icons");
        return nullptr;
    }
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, res)));
    std::optional<gdi::DecodedImage> decoded =
        gdi::decode_ico(data, SizeofResource(instance, res), kIconSize);
    if (!decoded) return nullptr;  // ERROR_RESOURCE_DATA_NOT_FOUND: not an icon we can read
    Icon& icon = g_icons[free_slot];
    icon.source = res;
    icon.pixels = std::move(decoded->pixels);
    icon.image = host::IconImage{decoded->width, decoded->height, icon.pixels.data()};
    return handle_at<HICON>(kIconBase, free_slot);
}

}  // namespace

bool is_stock_object(HGDIOBJ object) {
    int i = index_of(object, kStockObjectBase, kStockObjects);
    return i >= 0 && i != 9;
}

const host::IconImage* icon_image(HICON icon) {
    int i = index_of(icon, kIconBase, kMaxIcons);
    return i >= 0 && g_icons[i].source ? &g_icons[i].image : nullptr;
}

void reset_cursors() {
    for (Icon& icon : g_icons) icon = Icon{};
    g_cursor = handle_at<HCURSOR>(kCursorBase, 0);
}

}  // namespace tublo::win32

using namespace tublo::win32;

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (!lpIconName) return nullptr;
    if (!hInstance) {
        int i = system_index(lpIconName, kSystemIcons);
        return i >= 0 ? handle_at<HICON>(kStockIconBase, i) : nullptr;
    }
    return load_icon_resource(hInstance, lpIconName);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (hInstance) {
        say_unsupported("LoadCursorA: cursor resources");
        return nullptr;
    }
    int i = system_index(lpCursorName, kSystemCursors);
    return i >= 0 ? handle_at<HCURSOR>(kCursorBase, i) : nullptr;
}

// Every cursor the layer knows is drawn by the host as its own pointer, so a cursor only
// decides whether the pointer shows.
HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    HCURSOR previous = g_cursor;
    g_cursor = hCursor;
    host::show_cursor(hCursor != nullptr);
    return previous;
}

HGDIOBJ WINAPI GetStockObject(int i) {
    if (i < 0 || i >= kStockObjects || i == 9) return nullptr;
    return handle_at<HGDIOBJ>(kStockObjectBase, i);
}
