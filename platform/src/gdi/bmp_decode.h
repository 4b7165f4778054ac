// BMP decoder for LoadImageA: whole .bmp files and packed DIBs (bitmap resources) into
// top-down 0x00RRGGBB pixels plus, for palettized sources, the colour table and indices.
// Reads BI_RGB 1/4/8/16/24/32, BI_BITFIELDS 16/32, BI_RLE8, BI_RLE4, info headers of 12,
// 40, 52, 56, 108 and 124 bytes. Anything else or anything malformed gives std::nullopt;
// no read outside the given buffer, no image above 16384 on a side or 64M pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tublo::gdi {

struct DecodedImage {
    int width = 0, height = 0;  // positive; rows stored top-down
    int bit_count = 0;          // bits per pixel of the source: 1,4,8,16,24,32
    std::vector<uint32_t>
        color_table;  // the file's colour table as 0x00RRGGBB, as many entries as it gives (at most 256)
    std::vector<uint8_t>
        indices;  // palettized (<=8 bpp): one index per pixel, width*height, top-down; empty otherwise
    std::vector<uint32_t>
        pixels;  // always: width*height colours 0x00RRGGBB, top-down (an index beyond the table is black)
};

// A whole .bmp file (starting with the 14-byte "BM" file header). Called by LoadImageA
// with LR_LOADFROMFILE, once per load, on the file's bytes read into memory.
std::optional<DecodedImage> decode_bmp_file(const uint8_t* data, size_t size);

// A packed DIB as Windows stores a bitmap resource: the info header first, then the colour
// table, then the pixels straight after the table (no file header). Called by LoadImageA
// on what LockResource hands back for a BITMAP resource.
std::optional<DecodedImage> decode_dib(const uint8_t* data, size_t size);

// The icon decoder's way in (ico_decode.cpp only): a packed DIB from an icon entry, whose
// header height counts the colour image and the AND mask together. Decodes the colour
// image (the lower half of the header height), keeps the source's alpha byte in the top
// byte of `pixels` for 32-bit images, and tells where the colour bits end (where the
// mask starts), counted from `data`. Only BI_RGB and BI_BITFIELDS are accepted.
struct IconDib {
    DecodedImage image;
    size_t mask_offset = 0;
};
std::optional<IconDib> decode_icon_dib(const uint8_t* data, size_t size);

}  // namespace tublo::gdi
