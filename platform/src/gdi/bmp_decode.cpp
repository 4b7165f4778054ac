// BMP decoding for LoadImageA and the icon loader: header checks, colour table, then the
// pixels (uncompressed rows or an RLE8/RLE4 stream) into top-down 0x00RRGGBB.
// Every size the file gives is checked in 64-bit arithmetic against the buffer before
// anything is read or allocated; a broken RLE stream refuses the whole image.
#include "gdi/bmp_decode.h"

#include <algorithm>
#include <utility>

namespace tublo::gdi {
namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{64} * 1024 * 1024;
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t rd32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One channel of a pixel layout: where its bits are and how to widen them to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t max = 0;  // the channel's largest value, mask >> shift

    uint32_t expand(uint32_t pixel) const {
        if (mask == 0) return 0;
        const uint64_t v = (pixel & mask) >> shift;
        return uint32_t((v * 255 + max / 2) / max);
    }
};

// Masks must be one run of set bits each (or empty): that is all Windows draws.
std::optional<Channel> make_channel(uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (mask == 0) return c;
    while (((mask >> c.shift) & 1) == 0) ++c.shift;
    const uint64_t v = mask >> c.shift;
    if ((v & (v + 1)) != 0) return std::nullopt;
    c.max = v;
    return c;
}

struct Header {
    uint32_t size = 0;  // bytes of the info header
    int64_t width = 0, height = 0;
    bool top_down = false;
    int bit_count = 0;
    uint32_t compression = kBiRgb;
    uint32_t clr_used = 0;
};

bool valid_format(const Header& h) {
    switch (h.compression) {
        case kBiRgb:
            if (h.size == kCoreHeaderSize)  // the OS/2 core header knows no 16- or 32-bit form
                return h.bit_count == 1 || h.bit_count == 4 || h.bit_count == 8 || h.bit_count == 24;
            return h.bit_count == 1 || h.bit_count == 4 || h.bit_count == 8 || h.bit_count == 16 ||
                   h.bit_count == 24 || h.bit_count == 32;
        case kBiRle8:
            return h.bit_count == 8 && !h.top_down;  // RLE has no top-down form
        case kBiRle4:
            return h.bit_count == 4 && !h.top_down;
        case kBiBitfields:
            return h.size != kCoreHeaderSize && (h.bit_count == 16 || h.bit_count == 32);
        default:
            return false;  // JPEG, PNG, RLE24, Huffman, alpha bitfields
    }
}

// `icon_half`: the header height covers the colour image and the AND mask below it.
std::optional<Header> read_header(const uint8_t* d, size_t n, bool icon_half) {
    if (n < 4) return std::nullopt;
    Header h;
    h.size = rd32(d);
    unsigned planes = 0;
    if (h.size == kCoreHeaderSize) {
        if (n < kCoreHeaderSize) return std::nullopt;
        h.width = rd16(d + 4);
        h.height = rd16(d + 6);
        planes = rd16(d + 8);
        h.bit_count = rd16(d + 10);
    } else if (h.size == 40 || h.size == 52 || h.size == 56 || h.size == 108 || h.size == 124) {
        if (n < h.size) return std::nullopt;
        h.width = int32_t(rd32(d + 4));
        h.height = int32_t(rd32(d + 8));
        planes = rd16(d + 12);
        h.bit_count = rd16(d + 14);
        h.compression = rd32(d + 16);
        h.clr_used = rd32(d + 32);
    } else {
        return std::nullopt;
    }
    if (planes != 1) return std::nullopt;
    if (icon_half) {
        if (h.height <= 0) return std::nullopt;
        h.height /= 2;
    } else if (h.height < 0) {
        h.top_down = true;
        h.height = -h.height;
    }
    if (h.width < 1 || h.height < 1 || h.width > kMaxSide || h.height > kMaxSide ||
        h.width * h.height > kMaxPixels || !valid_format(h))
        return std::nullopt;
    return h;
}

struct Channels {
    Channel r, g, b, a;
};

// The pixel layout of a 16- or 32-bit image: the stored masks for BI_BITFIELDS (after a
// 40-byte header, inside the larger ones), otherwise 5-5-5 or 8-8-8-8.
std::optional<Channels> read_channels(const Header& h, const uint8_t* d, size_t n) {
    uint32_t m[4] = {0x7C00, 0x03E0, 0x001F, 0};
    if (h.compression == kBiBitfields) {
        if (n < 52) return std::nullopt;
        for (int i = 0; i < 3; ++i) m[i] = rd32(d + 40 + 4 * i);
        m[3] = h.size >= 56 ? rd32(d + 52) : 0;
    } else if (h.bit_count == 32) {
        m[0] = 0x00FF0000, m[1] = 0x0000FF00, m[2] = 0x000000FF, m[3] = 0xFF000000;
    }
    if ((m[0] | m[1] | m[2]) == 0) return std::nullopt;
    for (int i = 0; i < 4; ++i) {
        if (h.bit_count == 16 && m[i] > 0xFFFF) return std::nullopt;
        for (int j = i + 1; j < 4; ++j)
            if (m[i] & m[j]) return std::nullopt;
    }
    auto r = make_channel(m[0]), g = make_channel(m[1]), b = make_channel(m[2]), a = make_channel(m[3]);
    if (!r || !g || !b || !a) return std::nullopt;
    return Channels{*r, *g, *b, *a};
}

void fill_pixels_from_indices(DecodedImage& img) {
    const size_t table_size = img.color_table.size();
    img.pixels.resize(img.indices.size());
    for (size_t i = 0; i < img.indices.size(); ++i) {
        const uint8_t idx = img.indices[i];
        img.pixels[i] = idx < table_size ? img.color_table[idx] : 0;
    }
}

// Uncompressed rows. `keep_alpha` puts a 32-bit image's alpha in the top byte.
// Returns the bytes of pixel data used, or nullopt when the data cannot hold the image.
std::optional<uint64_t> decode_rows(DecodedImage& img, const Header& h, const Channels* ch,
                                    const uint8_t* bits, size_t avail, bool keep_alpha) {
    const uint64_t stride = (uint64_t(h.width) * uint64_t(h.bit_count) + 31) / 32 * 4;
    const uint64_t needed = stride * uint64_t(h.height);
    if (needed > avail) return std::nullopt;
    const size_t w = size_t(h.width), rows = size_t(h.height);
    const bool palettized = h.bit_count <= 8;
    if (palettized)
        img.indices.resize(w * rows);
    else
        img.pixels.resize(w * rows);
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t* src = bits + (h.top_down ? r : rows - 1 - r) * stride;
        const size_t out = r * w;
        for (size_t x = 0; x < w; ++x) {
            switch (h.bit_count) {
                case 1:
                    img.indices[out + x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
                    break;
                case 4:
                    img.indices[out + x] = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
                    break;
                case 8:
                    img.indices[out + x] = src[x];
                    break;
                case 24: {
                    const uint8_t* p = src + 3 * x;
                    img.pixels[out + x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                    break;
                }
                default: {
                    const uint32_t v = h.bit_count == 16 ? rd16(src + 2 * x) : rd32(src + 4 * x);
                    uint32_t c = ch->r.expand(v) << 16 | ch->g.expand(v) << 8 | ch->b.expand(v);
                    if (keep_alpha) c |= ch->a.expand(v) << 24;
                    img.pixels[out + x] = c;
                }
            }
        }
    }
    if (palettized) fill_pixels_from_indices(img);
    return needed;
}

// An RLE8/RLE4 stream. Any run past its row, past the last row or past the data refuses
// the image; what the stream never sets stays index 0.
bool decode_rle(DecodedImage& img, const Header& h, const uint8_t* bits, size_t avail) {
    const bool rle4 = h.compression == kBiRle4;
    const int64_t w = h.width, rows = h.height;
    img.indices.assign(size_t(w * rows), 0);
    int64_t x = 0, y = 0;  // y counts rows from the bottom, as the stream does
    size_t p = 0;
    auto row = [&]() { return img.indices.data() + size_t((rows - 1 - y) * w); };
    for (;;) {
        if (p > avail || avail - p < 2) return false;  // ran out before end of bitmap
        const uint8_t count = bits[p], value = bits[p + 1];
        p += 2;
        if (count > 0) {  // encoded run: one index, or two alternating nibbles
            if (y >= rows || x + count > w) return false;
            uint8_t* out = row() + x;
            for (int i = 0; i < count; ++i) out[i] = rle4 ? ((i & 1) ? value & 15 : value >> 4) : value;
            x += count;
        } else if (value == 0) {  // end of line
            x = 0;
            if (++y > rows) return false;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta: skip right and up
            if (avail - p < 2) return false;
            x += bits[p];
            y += bits[p + 1];
            p += 2;
            if (x > w || y > rows) return false;
        } else {  // absolute run of `value` indices, padded to a 16-bit boundary
            const size_t bytes = rle4 ? (value + 1u) / 2 : value;
            if (avail - p < bytes || y >= rows || x + value > w) return false;
            uint8_t* out = row() + x;
            const uint8_t* in = bits + p;
            for (int i = 0; i < value; ++i) out[i] = rle4 ? (in[i >> 1] >> ((i & 1) ? 0 : 4)) & 15 : in[i];
            x += value;
            p += (bytes + 1) & ~size_t{1};
        }
    }
    fill_pixels_from_indices(img);
    return true;
}

enum class Source { File, Dib, Icon };

// `pixel_offset`: for a file, where bfOffBits puts the pixels, counted from the info header.
// `mask_offset` (icons): receives where the colour bits end.
std::optional<DecodedImage> decode(const uint8_t* d, size_t n, Source source, uint64_t pixel_offset,
                                   size_t* mask_offset) {
    const bool icon = source == Source::Icon;
    const auto h = read_header(d, n, icon);
    if (!h) return std::nullopt;
    if (icon && h->compression != kBiRgb && h->compression != kBiBitfields) return std::nullopt;

    std::optional<Channels> channels;
    if (h->bit_count == 16 || h->bit_count == 32) {
        channels = read_channels(*h, d, n);
        if (!channels) return std::nullopt;
    }

    const bool core = h->size == kCoreHeaderSize;
    const uint64_t table_start =
        h->size + (h->size == kInfoHeaderSize && h->compression == kBiBitfields ? 12 : 0);
    const uint64_t entry_size = core ? 3 : 4;
    const uint64_t implied = h->bit_count <= 8 ? uint64_t{1} << h->bit_count : 0;
    const uint64_t stored = (core || h->clr_used == 0) ? implied : h->clr_used;
    uint64_t count = std::min<uint64_t>(stored, 256);
    uint64_t pixel_start = table_start + stored * entry_size;
    if (source == Source::File) {
        // The pixels are where the file header says; the table cannot reach into them.
        if (pixel_offset < table_start || pixel_offset > n) return std::nullopt;
        pixel_start = pixel_offset;
        count = std::min(count, (pixel_start - table_start) / entry_size);
    } else if (pixel_start > n) {
        return std::nullopt;
    }

    DecodedImage img;
    img.width = int(h->width);
    img.height = int(h->height);
    img.bit_count = h->bit_count;
    img.color_table.resize(size_t(count));
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = d + table_start + i * entry_size;
        img.color_table[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }

    const uint8_t* bits = d + pixel_start;
    const size_t avail = n - size_t(pixel_start);
    if (h->compression == kBiRle8 || h->compression == kBiRle4) {
        if (!decode_rle(img, *h, bits, avail)) return std::nullopt;
    } else {
        const auto used = decode_rows(img, *h, channels ? &*channels : nullptr, bits, avail, icon);
        if (!used) return std::nullopt;
        if (mask_offset) *mask_offset = size_t(pixel_start + *used);
    }
    return img;
}

}  // namespace

std::optional<DecodedImage> decode_bmp_file(const uint8_t* data, size_t size) {
    if (size < kFileHeaderSize || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    const uint32_t off_bits = rd32(data + 10);
    if (off_bits < kFileHeaderSize) return std::nullopt;
    return decode(data + kFileHeaderSize, size - kFileHeaderSize, Source::File, off_bits - kFileHeaderSize,
                  nullptr);
}

std::optional<DecodedImage> decode_dib(const uint8_t* data, size_t size) {
    return decode(data, size, Source::Dib, 0, nullptr);
}

std::optional<IconDib> decode_icon_dib(const uint8_t* data, size_t size) {
    IconDib out;
    auto img = decode(data, size, Source::Icon, 0, &out.mask_offset);
    if (!img) return std::nullopt;
    out.image = std::move(*img);
    return out;
}

}  // namespace tublo::gdi
