// Strict sheet reader for the artwork tests; see bmp_reader.h. Every read is bounds-checked
// against the file, so a broken file fails the test instead of crashing it.
#include "bmp_reader.h"

#include <fstream>
#include <iterator>

namespace {

// A read position in the file's bytes. It holds a reference, so the vector must outlive it, and it
// is passed by value, so decoding does not move the caller's position.
struct Cursor {
    const std::vector<std::uint8_t>& b;
    std::size_t at;
    bool ok(std::size_t n) const { return at + n <= b.size(); }
};

// Reads a little-endian field of one to four bytes from the top byte down: 36 04 in hex gives
// 0x0436 = 1078. It does no bounds check, so callers must have checked the length first.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + std::size_t(i)];
    return v;
}

// BI_RLE8 as the sheets must hold it: no deltas, an end-of-line closing every full row,
// absolute runs of three or more padded to 16 bits, then end-of-bitmap and nothing after.
bool decode_rle8(Sheet& s, Cursor c, std::string& error) {
    // The data must end exactly where the file does; the two checks below refuse both a short file
    // and trailing bytes.
    const std::size_t end = c.at + s.size_image;
    if (end > c.b.size()) return error = "biSizeImage runs past the file", false;
    if (end != c.b.size()) return error = "bytes after the pixel data", false;
    for (int row = 0; row < s.height; ++row) {
        std::uint8_t* line = s.index.data() + std::size_t(s.height - 1 - row) * s.width;
        int x = 0;
        for (;;) {
            if (c.at + 2 > end) return error = "pixel data ends inside a row", false;
            std::uint8_t n = c.b[c.at], v = c.b[c.at + 1];
            c.at += 2;
            if (n > 0) {
                // Checked before writing, which keeps the writes inside this row of the index.
                if (x + n > s.width) return error = "encoded run crosses the row end", false;
                for (int k = 0; k < n; ++k) line[x++] = v;
                // A run of one spends two bytes on one pixel, so it is accepted but not counted as
                // compression.
                if (n >= 2) ++s.encoded_runs;
            } else if (v == 0) {
                if (x != s.width) return error = "end-of-line before the row is full", false;
                break;
            } else if (v >= 3) {
                // Rounds up to an even count: 3 becomes 4, 4 stays 4, 5 becomes 6. Only v pixels
                // are copied, but the padding byte must be skipped or the next pair is read out of
                // step.
                std::size_t padded = (v + 1u) & ~1u;
                if (c.at + padded > end) return error = "absolute run past the data", false;
                if (x + v > s.width) return error = "absolute run crosses the row end", false;
                for (int k = 0; k < v; ++k) line[x++] = c.b[c.at + std::size_t(k)];
                c.at += padded;
                ++s.absolute_runs;
            } else {
                return error = "end-of-bitmap, delta or short absolute run inside a row", false;
            }
        }
    }
    // The last row's end-of-line is already consumed, so exactly the pair 0, 1 may remain.
    if (c.at + 2 != end || c.b[c.at] != 0 || c.b[c.at + 1] != 1)
        return error = "missing end-of-bitmap", false;
    return true;
}

}  // namespace

// Pass a fresh Sheet: the table is appended to and the run counts are added to, not reset. On
// failure it may be left partly filled.
bool read_sheet(const std::vector<std::uint8_t>& b, Sheet& s, std::string& error) {
    // File header, info header and 256 colours of 4 bytes make 1078. Checking this length first
    // makes the fixed header and table reads below valid.
    const std::size_t offset = 14 + 40 + 1024;
    if (b.size() < offset) return error = "shorter than its headers", false;
    if (b[0] != 'B' || b[1] != 'M') return error = "no BM signature", false;
    if (le(b, 2, 4) != b.size()) return error = "file size field is wrong", false;
    if (le(b, 10, 4) != offset) return error = "pixel offset is not 1078", false;
    if (le(b, 14, 4) != 40) return error = "info header is not 40 bytes", false;
    s.width = int(le(b, 18, 4));
    s.height = int(le(b, 22, 4));
    // A top-down bitmap has a negative height and is refused here. The 4096 cap keeps the index
    // allocation to 16 MiB at most.
    if (s.width <= 0 || s.height <= 0 || s.width > 4096 || s.height > 4096)
        return error = "not a bottom-up size", false;
    if (le(b, 26, 2) != 1 || le(b, 28, 2) != 8) return error = "not one plane of 8 bits", false;
    s.compression = int(le(b, 30, 4));
    s.size_image = le(b, 34, 4);
    s.clr_used = le(b, 46, 4);
    // In an 8-bit bitmap, 0 also means the full 256 colours.
    if (s.clr_used != 256 && s.clr_used != 0) return error = "biClrUsed is neither 256 nor 0", false;
    for (int i = 0; i < 256; ++i) {
        std::size_t at = 54 + std::size_t(i) * 4;
        // Table entries are stored blue, green, red and a fourth byte, which is ignored.
        s.table.push_back(std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 1]) << 8 | b[at]);
    }
    // Must be sized before decoding, since both decoders write into it by position.
    s.index.assign(std::size_t(s.width) * s.height, 0);
    if (s.compression == 1) return decode_rle8(s, Cursor{b, offset}, error);
    if (s.compression != 0) return error = "neither BI_RGB nor BI_RLE8", false;
    // Uncompressed rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const std::size_t stride = (std::size_t(s.width) + 3) / 4 * 4;
    if (s.size_image != stride * s.height || b.size() != offset + s.size_image)
        return error = "uncompressed size does not match", false;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.index[std::size_t(s.height - 1 - y) * s.width + x] = b[offset + std::size_t(y) * stride + x];
    return true;
}
