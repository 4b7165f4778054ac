// LoadImageA for bitmaps: from the module's BITMAP resources or, with LR_LOADFROMFILE,
// from a .bmp file (found as _lopen finds it: any case, along the search path); optionally
// scaled (nearest neighbour) to cx by cy while decoding.
// With LR_CREATEDIBSECTION the bitmap keeps the file's depth and colour table (16-bit
// files become 32-bit); without it, a device bitmap of 32-bit colour. No icons or cursors.
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "bmp_decode.h"
#include "notice.h"
#include "files/resolve.h"
#include "objects.h"
#include "trace.h"

namespace tublo::gdi {
namespace {

constexpr long kMaxFileBytes = 64L << 20;
constexpr int kMaxSide = 16384;

std::optional<DecodedImage> decode_file(const char* name) {
    const std::optional<std::string> path = files::resolve_existing(name, files::Entry::kFile);
    if (!path) return std::nullopt;
    std::FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size > 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0) {
        bytes.resize(static_cast<size_t>(size));
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    }
    std::fclose(f);
    if (bytes.empty()) return std::nullopt;
    return decode_bmp_file(bytes.data(), bytes.size());
}

std::optional<DecodedImage> decode_resource(HINSTANCE module, const char* name) {
    HRSRC info = FindResourceA(module, name, RT_BITMAP);
    if (!info) return std::nullopt;
    const DWORD size = SizeofResource(module, info);
    const void* data = LockResource(LoadResource(module, info));
    if (!data || size == 0) return std::nullopt;
    return decode_dib(static_cast<const uint8_t*>(data), size);
}

// The decoded picture at the size asked for; a 0 side keeps the picture's own.
std::unique_ptr<Bitmap> make_bitmap(const DecodedImage& image, int cx, int cy, bool dib_section) {
    const int w = cx ? cx : image.width, h = cy ? cy : image.height;
    if (image.width <= 0 || image.height <= 0 || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return nullptr;
    const size_t source_pixels = static_cast<size_t>(image.width) * image.height;
    const bool indexed =
        dib_section && (image.bit_count == 1 || image.bit_count == 4 || image.bit_count == 8);
    if (indexed ? image.indices.size() != source_pixels : image.pixels.size() != source_pixels)
        return nullptr;

    const int bpp = indexed ? image.bit_count : (dib_section && image.bit_count == 24 ? 24 : 32);
    auto bitmap = std::make_unique<Bitmap>(w, h, bpp, indexed ? image.color_table : std::vector<uint32_t>{},
                                           dib_section);
    const Canvas out = bitmap->canvas();
    for (int y = 0; y < h; ++y) {
        const size_t sy = static_cast<size_t>(static_cast<int64_t>(y) * image.height / h);
        for (int x = 0; x < w; ++x) {
            const size_t sx = static_cast<size_t>(static_cast<int64_t>(x) * image.width / w);
            const size_t i = sy * image.width + sx;
            out.set_value(x, y, indexed ? image.indices[i] : out.value_for(image.pixels[i]));
        }
    }
    return bitmap;
}

}  // namespace
}  // namespace tublo::gdi

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    using namespace tublo::gdi;
    if (tublo::injected_failure(tublo::Fault::LoadImageA)) return nullptr;
    if (type != IMAGE_BITMAP) {
        tublo::say_unsupported("LoadImageA: icons and cursors");
        return nullptr;
    }
    if (!name || cx < 0 || cy < 0) return nullptr;
    std::optional<DecodedImage> image;
    if (fuLoad & LR_LOADFROMFILE) {
        if (IS_INTRESOURCE(name)) return nullptr;
        image = decode_file(name);
    } else if (hInst) {
        image = decode_resource(hInst, name);
    } else {
        tublo::say_unsupported("LoadImageA: the system's own (OEM) bitmaps");
    }
    if (!image) return nullptr;
    try {
        std::unique_ptr<Bitmap> bitmap = make_bitmap(*image, cx, cy, (fuLoad & LR_CREATEDIBSECTION) != 0);
        if (!bitmap) return nullptr;
        HBITMAP handle = add_bitmap(bitmap.get());
        bitmap.release();
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
