// BMP/ICO writing for the art tool; see bmp.h. Little-endian fields are written by hand
// so the bytes do not depend on the host's structure layout.
#include "bmp.h"

#include <stdexcept>

namespace art {

namespace {

// Low byte first: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
void put16(Bytes& b, unsigned v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// BITMAPINFOHEADER with 72 dpi and an explicit colour count.
void info_header(Bytes& b, int w, int h, int bits, int compression, std::size_t image_size, int colours) {
    put32(b, 40);
    put32(b, std::uint32_t(w));
    // A positive height means the rows are stored bottom-up, which is the order indices() and
    // ico_file produce.
    put32(b, std::uint32_t(h));
    put16(b, 1);
    put16(b, unsigned(bits));
    put32(b, std::uint32_t(compression));
    put32(b, std::uint32_t(image_size));
    // Resolution is in pixels per metre: 72 / 0.0254 is about 2835.
    put32(b, 2835);
    put32(b, 2835);
    put32(b, std::uint32_t(colours));
    put32(b, 0);
}

bool used(const ColourTable& t, Rgb c) {
    for (Rgb o : t)
        if (o == c) return true;
    return false;
}

}  // namespace

ColourTable master_table(const Legend& legend) {
    // Black takes index 0 and the legend follows in its own order, so legend colour k has index k
    // + 1.
    ColourTable t{kBlack};
    t.insert(t.end(), legend.colours.begin(), legend.colours.end());
    // Filler: a spread of colours that no sheet uses, so every entry stays distinct.
    for (int i = 0; t.size() < 256 && i < 512; ++i) {
        // Each channel stays within 24 to 247. The steps share no factor with 224, so the colours
        // repeat after 224 values of i; the legend must therefore bring at least 31 distinct
        // colours, or the table stays short and the check below throws.
        Rgb c = rgb(24 + (i * 53) % 224, 24 + (i * 97) % 224, 24 + (i * 29) % 224);
        if (!used(t, c)) t.push_back(c);
    }
    if (t.size() != 256) throw std::runtime_error("could not fill the master colour table");
    return t;
}

// Builds one table for several pictures: black, then the legend colours they use in legend order,
// then repeats up to 256 entries.
ColourTable shared_table(const Legend& legend, const std::vector<const Image*>& pictures) {
    std::vector<bool> wanted(legend.colours.size());
    for (const Image* img : pictures)
        for (Rgb c : img->px) {
            if (c == kBlack) continue;
            std::size_t k = 0;
            while (k < legend.colours.size() && legend.colours[k] != c) ++k;
            if (k == legend.colours.size())
                throw std::runtime_error("a sheet uses a colour outside the legend");
            wanted[k] = true;
        }
    ColourTable t{kBlack};
    for (std::size_t k = 0; k < wanted.size(); ++k)
        if (wanted[k]) t.push_back(legend.colours[k]);
    // The filling loop starts at entry 1, so all-black pictures still need one colour there; at()
    // throws if the legend is empty.
    if (t.size() == 1) t.push_back(legend.colours.at(0));
    // Reads entries it has itself appended, so black, A, B goes on as A, B, A, B. indices() takes
    // the first match, so the repeats are never referenced.
    for (std::size_t k = 1; t.size() < 256; ++k) t.push_back(t[k]);
    return t;
}

// Walks the rows from the bottom up, as BMP stores them. An index must fit in a byte, so the table
// may hold at most 256 entries.
Bytes indices(const Image& img, const ColourTable& table) {
    Bytes out;
    out.reserve(img.px.size());
    for (int y = img.height - 1; y >= 0; --y)
        for (int x = 0; x < img.width; ++x) {
            std::size_t k = 0;
            while (k < table.size() && table[k] != img.at(x, y)) ++k;
            if (k == table.size()) throw std::runtime_error("a pixel's colour is missing from its table");
            out.push_back(std::uint8_t(k));
        }
    return out;
}

// Takes unpadded rows of width bytes. The row 5 5 5 7 8 9 becomes 3 5, then 0 3 7 8 9 0, then the
// end-of-line pair 0 0.
Bytes encode_rle8(const Bytes& rows, int width, int height) {
    Bytes out;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rows.data() + std::size_t(y) * width;
        int i = 0;
        while (i < width) {
            int run = 1;
            while (i + run < width && run < 255 && p[i + run] == p[i]) ++run;
            if (run >= 2) {
                out.push_back(std::uint8_t(run));
                out.push_back(p[i]);
                i += run;
                continue;
            }
            // Gather single pixels until a run of three starts: pairs are cheaper inside
            // an absolute run than as runs of their own.
            int j = i + 1;
            while (j < width && j - i < 255 && !(j + 2 < width && p[j] == p[j + 1] && p[j] == p[j + 2])) ++j;
            int n = j - i;
            // After a zero byte, the counts 0, 1 and 2 mean end of line, end of bitmap and a
            // position jump, so one or two single pixels must be written as runs of length 1.
            if (n >= 3) {
                out.push_back(0);
                out.push_back(std::uint8_t(n));
                out.insert(out.end(), p + i, p + j);
                // An absolute run is padded to an even number of bytes; the pad is not counted in
                // n.
                if (n & 1) out.push_back(0);
            } else {
                for (int k = i; k < j; ++k) {
                    out.push_back(1);
                    out.push_back(p[k]);
                }
            }
            i = j;
        }
        out.push_back(0);
        out.push_back(0);
    }
    // The pair 0 1 ends the bitmap, after the last row's own end-of-line pair.
    out.push_back(0);
    out.push_back(1);
    return out;
}

Bytes bmp_file(const Image& img, const ColourTable& table, bool rle) {
    if (table.size() != 256) throw std::runtime_error("colour tables hold 256 entries");
    Bytes pixels = indices(img, table);
    if (rle) {
        pixels = encode_rle8(pixels, img.width, img.height);
    } else if (img.width % 4) {
        Bytes padded;
        // Uncompressed rows fill whole groups of four bytes: width 5 gives a stride of 8, with
        // three zero bytes. RLE rows need none, since they carry their own end mark.
        int stride = (img.width + 3) / 4 * 4;
        for (int y = 0; y < img.height; ++y) {
            padded.insert(padded.end(), pixels.begin() + std::ptrdiff_t(y) * img.width,
                          pixels.begin() + std::ptrdiff_t(y + 1) * img.width);
            padded.resize(std::size_t(y + 1) * stride, 0);
        }
        pixels = padded;
    }
    // File header, info header and colour table: 14 + 40 + 1024 = 1078 bytes before the pixels.
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + std::uint32_t(pixels.size()));
    put32(b, 0);
    put32(b, offset);
    info_header(b, img.width, img.height, 8, rle ? 1 : 0, pixels.size(), 256);
    for (Rgb c : table) {
        b.push_back(std::uint8_t(blue(c)));
        b.push_back(std::uint8_t(green(c)));
        b.push_back(std::uint8_t(red(c)));
        b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes ico_file(const std::vector<const Image*>& pictures) {
    std::vector<Bytes> images;
    for (const Image* img : pictures) {
        const int w = img->width;
        if (w != img->height || w <= 0 || w > 256)
            throw std::runtime_error("icon pictures are square, 1-256 px");
        // The mask has one bit per pixel, in rows rounded up to 32 bits: width 48 gives 79 / 32 =
        // 2, so 8 bytes.
        const int mask_stride = (w + 31) / 32 * 4;
        Bytes colour, mask(std::size_t(mask_stride) * w, 0);
        for (int y = w - 1, row = 0; y >= 0; --y, ++row)
            for (int x = 0; x < w; ++x) {
                Rgb c = img->at(x, y);
                colour.push_back(std::uint8_t(blue(c)));
                colour.push_back(std::uint8_t(green(c)));
                colour.push_back(std::uint8_t(red(c)));
                // Black marks transparency, in the alpha byte and in the mask alike, so an icon
                // cannot show opaque black.
                colour.push_back(c == kBlack ? 0 : 255);
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of the row.
                if (c == kBlack)
                    mask[std::size_t(row) * mask_stride + x / 8] |= std::uint8_t(0x80 >> (x % 8));
            }
        Bytes e;
        // The height is doubled because an icon's header counts the colour rows and the mask rows
        // together.
        info_header(e, w, 2 * w, 32, 0, colour.size() + mask.size(), 0);
        e.insert(e.end(), colour.begin(), colour.end());
        e.insert(e.end(), mask.begin(), mask.end());
        images.push_back(e);
    }
    Bytes b;
    put16(b, 0);
    put16(b, 1);
    put16(b, unsigned(images.size()));
    // The picture data starts after the 6-byte header and 16 bytes per entry, so at 38 for two
    // pictures.
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t k = 0; k < images.size(); ++k) {
        int w = pictures[k]->width;
        // A byte cannot hold 256, so the format writes that size as 0.
        b.push_back(std::uint8_t(w == 256 ? 0 : w));
        b.push_back(std::uint8_t(w == 256 ? 0 : w));
        b.push_back(0);
        b.push_back(0);
        put16(b, 1);
        put16(b, 32);
        put32(b, std::uint32_t(images[k].size()));
        put32(b, offset);
        offset += std::uint32_t(images[k].size());
    }
    // The pictures must follow in directory order, because the offsets were added up that way.
    for (const Bytes& e : images) b.insert(b.end(), e.begin(), e.end());
    return b;
}

}  // namespace art
