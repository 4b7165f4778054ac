// The decoder on images built byte by byte: one small image per format and layout (with
// the pixels it must give), then a table of malformed images that must all be refused.
// Runs without the shared test images.
#include <gtest/gtest.h>

#include <functional>

#include "bmp_writer.h"
#include "gdi/bmp_decode.h"

using tublo::gdi::DecodedImage;
using tublo_test::DibLayout;

namespace {

// Values for the header's compression field. Plain layouts leave the field at its default; rle8,
// rle4 and direct with masks put one of these in it.
constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitfields = 3;

// Entry 0 is not black, so pixels the RLE stream never sets show up as index 0.
const std::vector<uint32_t> kTable = {0x112233, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                      0x808080, 0x123456, 0x654321, 0xABCDEF, 0x0F0F0F};

// The caller supplies rows already padded to four bytes, in stored order: bottom row first for a
// positive height, top row first for a negative one. Callers that alter bitCount, clrUsed or the
// table do so on the returned copy.
DibLayout pal8(int32_t w, int32_t h, std::vector<uint8_t> bits) {
    DibLayout s;
    s.width = w, s.height = h, s.bitCount = 8, s.clrUsed = uint32_t(kTable.size());
    s.table = kTable, s.bits = std::move(bits);
    return s;
}

// The stream goes in unchecked, so the malformed cases can pass broken codes through the same
// helper.
DibLayout rle8(int32_t w, int32_t h, std::vector<uint8_t> stream) {
    DibLayout s = pal8(w, h, std::move(stream));
    s.compression = kRle8;
    return s;
}

// Both compression and bitCount must be overwritten after rle8, which leaves an 8-bit RLE8 layout.
// The ten-entry table still fits, since a 4-bit index reaches 15.
DibLayout rle4(int32_t w, int32_t h, std::vector<uint8_t> stream) {
    DibLayout s = rle8(w, h, std::move(stream));
    s.compression = kRle4, s.bitCount = 4;
    return s;
}

// Builds a single row with no colour table. Passing any masks, even three zeros, switches
// compression to bitfields; an empty list leaves it alone, which is how the 16-bit case gets its
// 5-5-5 default.
DibLayout direct(uint16_t bitCount, int32_t w, std::vector<uint8_t> bits, std::vector<uint32_t> masks = {},
                 uint32_t headerSize = 40) {
    DibLayout s;
    s.headerSize = headerSize, s.width = w, s.height = 1, s.bitCount = bitCount, s.bits = std::move(bits);
    if (!masks.empty()) s.compression = kBitfields, s.masks = std::move(masks);
    return s;
}

// Indices must be 0 to 9, because kTable is read without a bounds check. Expected index-0 pixels
// therefore come out as 0x112233, not black.
std::vector<uint32_t> lookup(const std::vector<int>& indices) {
    std::vector<uint32_t> out;
    for (int i : indices) out.push_back(kTable[size_t(i)]);
    return out;
}

// Width and height are what the decoder must report, so height is positive even where the layout
// holds -2 to mark top-down rows.
struct KnownImage {
    const char* name;
    DibLayout layout;
    int width, height;
    std::vector<uint32_t> pixels;  // top-down
    size_t tableSize = 0;          // checked when not 0
};

std::vector<KnownImage> known_images() {
    DibLayout core;
    core.headerSize = 12, core.width = 3, core.height = 2, core.bitCount = 1;
    core.table = {0x000000, 0xFFFFFF};
    // Each row takes four bytes, with the leftmost pixel in the top bit. The first row, 101, is
    // the bottom one and the second, 010, the top, so the top-down result starts black, white,
    // black.
    core.bits = {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0};

    // Entry i has colour i, so pixel 255 proves that the last kept entry survives. The pixels
    // still follow all 300 entries in a packed DIB: a decoder that looked for them after 256 would
    // read the low byte of entry 256, which is 0, and give colour 0.
    DibLayout oversizeTable = pal8(1, 1, {255, 0, 0, 0});
    oversizeTable.clrUsed = 300;
    oversizeTable.table.resize(300);
    for (uint32_t i = 0; i < 300; ++i) oversizeTable.table[i] = i;

    // Index 1 is the last of the two entries and gives 0xFF0000; index 7 has no entry and must
    // give 0 rather than fail.
    DibLayout tooShortTable = pal8(2, 1, {1, 7, 0, 0});
    tooShortTable.clrUsed = 2, tooShortTable.table.resize(2);

    // In the RLE8 stream, 3 1 and the absolute run 2 3 4 fill the bottom row. After the end of
    // line, delta 2 1 jumps from row 1 to column 2 of row 2, where two 5s go; row 3 then takes 6 7
    // 8 9. In 5-5-5, the word 0x4210 holds 16 in each channel, which widens to 0x84. In 10-10-10,
    // 0x3FF80000 has red 1023 and green 512, giving 0xFF8000.
    return {
        {"8-bit bottom-up", pal8(3, 2, {1, 2, 3, 0, 4, 5, 6, 0}), 3, 2, lookup({4, 5, 6, 1, 2, 3}), 10},
        {"8-bit top-down", pal8(3, -2, {4, 5, 6, 0, 1, 2, 3, 0}), 3, 2, lookup({4, 5, 6, 1, 2, 3}), 10},
        {"1-bit, OS/2 core header", core, 3, 2, {0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF}, 2},
        {"4-bit, odd width",
         [] {
             // The nibbles read 1, 2, 3 from the high half down; the last nibble and two bytes are
             // padding.
             DibLayout s = pal8(3, 1, {0x12, 0x30, 0, 0});
             s.bitCount = 4;
             return s;
         }(),
         3, 1, lookup({1, 2, 3})},
        {"index past the table is black", tooShortTable, 2, 1, {0xFF0000, 0}, 2},
        {"table above 256 entries is cut to 256", oversizeTable, 1, 1, {255}, 256},
        {"16-bit 5-5-5",
         direct(16, 3, {0x00, 0x7C, 0x1F, 0x00, 0x10, 0x42, 0, 0}),
         3,
         1,
         {0xFF0000, 0x0000FF, 0x848484}},
        {"16-bit 5-6-5 masks inside a 124-byte header",
         direct(16, 2, {0xE0, 0x07, 0x1F, 0xF8}, {0xF800, 0x07E0, 0x001F}, 124),
         2,
         1,
         {0x00FF00, 0xFF00FF}},
        {"24-bit", direct(24, 2, {0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA, 0, 0}), 2, 1, {0x112233, 0xAABBCC}},
        {"32-bit, alpha byte ignored", direct(32, 1, {0x33, 0x22, 0x11, 0x99}), 1, 1, {0x112233}},
        {"32-bit 10-10-10 masks after a 40-byte header",
         direct(32, 2, {0x00, 0x00, 0xF8, 0x3F, 0xFF, 0x03, 0, 0}, {0x3FF00000, 0x000FFC00, 0x000003FF}),
         2,
         1,
         {0xFF8000, 0x0000FF}},
        // Encoded run, absolute run with pad byte, end of line, delta, absolute run without
        // pad, end of bitmap; skipped pixels and the unfinished last row stay index 0.
        {"RLE8, every code",
         rle8(6, 4, {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 1, 2, 5, 0, 0, 0, 4, 6, 7, 8, 9, 0, 1}), 6, 4,
         lookup({6, 7, 8, 9, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 3, 4})},
        {"RLE4, every code",
         rle4(5, 3, {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 0, 2, 3, 0, 2, 0x89, 0, 1}), 5, 3,
         lookup({0, 0, 0, 8, 9, 3, 4, 5, 6, 7, 1, 2, 1, 2, 1})},
    };
}

// Each layout is written in both forms and held to the same expectations, so a fault in locating
// pixels in one form shows up separately from a fault in reading them.
TEST(BmpBuilt, KnownImagesDecodeFromFileAndPackedDib) {
    for (const KnownImage& k : known_images()) {
        SCOPED_TRACE(k.name);
        const std::vector<uint8_t> file = tublo_test::build_file(k.layout),
                                   dib = tublo_test::build_dib(k.layout);
        for (const auto& img : {tublo::gdi::decode_bmp_file(file.data(), file.size()),
                                tublo::gdi::decode_dib(dib.data(), dib.size())}) {
            // A refusal ends the whole test here, since the checks below dereference the result;
            // later images are then not tried.
            ASSERT_TRUE(img);
            EXPECT_EQ(img->width, k.width);
            EXPECT_EQ(img->height, k.height);
            EXPECT_EQ(img->bit_count, k.layout.bitCount);
            EXPECT_EQ(img->pixels, k.pixels);
            if (k.tableSize) {
                EXPECT_EQ(img->color_table.size(), k.tableSize);
            }
            // Indices are kept for palette images only; direct-colour images must leave the list
            // empty.
            EXPECT_EQ(img->indices.size(), k.layout.bitCount <= 8 ? k.pixels.size() : 0u);
        }
    }
}

// Rows in the stream count from the bottom, so row 1 of 2 is the top row and the two 4s land at
// positions 1 and 2 of the top-down indices. Skipped pixels must hold index 0.
TEST(BmpBuilt, RlePixelsKeepTheirIndices) {
    const DibLayout s = rle8(3, 2, {0, 2, 1, 1, 2, 4, 0, 1});  // delta to (1,1), then two of index 4
    const std::vector<uint8_t> dib = tublo_test::build_dib(s);
    const auto img = tublo::gdi::decode_dib(dib.data(), dib.size());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->indices, (std::vector<uint8_t>{0, 4, 4, 0, 0, 0}));
    EXPECT_EQ(img->color_table, kTable);
}

struct Malformed {
    const char* name;
    std::function<DibLayout()> make;
};

std::vector<Malformed> malformed() {
    const auto base = [] { return pal8(3, 2, {1, 2, 3, 0, 4, 5, 6, 0}); };
    // Everything is captured by value because the returned closures run after malformed() has
    // returned, when its locals are gone.
    const auto with = [base](std::function<void(DibLayout&)> change) {
        return [base, change] {
            DibLayout s = base();
            change(s);
            return s;
        };
    };
    // The canvas is 6 wide and 4 high, and the streams below are measured against it: a run of 4
    // then 3 ends at column 7, a delta of 5 rows passes the top, and four end-of-line codes move
    // to row 4, one above the last.
    const auto rle = [](std::vector<uint8_t> stream) { return [stream] { return rle8(6, 4, stream); }; };
    return {
        {"two planes", with([](DibLayout& s) { s.planes = 2; })},
        {"width 0", with([](DibLayout& s) { s.width = 0; })},
        {"negative width", with([](DibLayout& s) { s.width = -3; })},
        {"height 0", with([](DibLayout& s) { s.height = 0; })},
        {"2 bits per pixel", with([](DibLayout& s) { s.bitCount = 2; })},
        {"JPEG compression", with([](DibLayout& s) { s.compression = 4; })},
        {"bitfields at 8 bits", with([](DibLayout& s) {
             s.compression = kBitfields, s.masks = {0xE0, 0x1C, 0x03};
         })},
        {"RLE8 at 4 bits", with([](DibLayout& s) { s.compression = kRle8, s.bitCount = 4; })},
        {"16 bits under a core header",
         [] {
             return direct(16, 1, {0, 0, 0, 0}, {}, 12);
         }},
        {"64-byte header", with([](DibLayout& s) { s.headerSize = 64; })},
        {"pixel data a byte short", with([](DibLayout& s) { s.bits.pop_back(); })},
        {"width above 16384",
         [] {
             // RLE keeps the data tiny: an end-of-bitmap code alone is a complete stream, so the
             // width, one over the limit, is the only thing wrong.
             return rle8(16385, 1, {0, 1});
         }},
        {"above 64M pixels",
         [] {
             // The product is 67,117,056, which is 8192 above 64M, while the width stays below the
             // 16384 limit so that only the pixel count can cause the refusal.
             return rle8(8193, 8192, {0, 1});
         }},
        {"RLE top-down",
         [] {
             return rle8(6, -4, {0, 1});
         }},
        {"gapped mask",
         [] {
             // 0xF00F has set bits at both ends with a hole between. The other two masks fill that
             // hole without overlap, so only the gap is at fault.
             return direct(16, 1, {0, 0, 0, 0}, {0xF00F, 0x0F00, 0x00F0});
         }},
        {"overlapping masks",
         [] {
             // Each mask is one unbroken run, but the second and third share the low eight bits.
             return direct(32, 1, {0, 0, 0, 0}, {0xFF0000, 0x00FFFF, 0x0000FF});
         }},
        {"16-bit mask above 16 bits",
         [] {
             return direct(16, 1, {0, 0, 0, 0}, {0x1F0000, 0x07E0, 0x001F});
         }},
        {"no colour masks",
         [] {
             return direct(32, 1, {0, 0, 0, 0}, {0, 0, 0});
         }},
        {"RLE encoded run past the row", rle({7, 1, 0, 1})},
        {"RLE absolute run past the row", rle({4, 1, 0, 3, 1, 2, 3, 0, 0, 1})},
        {"RLE delta past the right edge", rle({0, 2, 7, 0, 0, 1})},
        {"RLE delta past the top", rle({0, 2, 0, 5, 0, 1})},
        {"RLE pixels above the last row", rle({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1})},
        {"RLE without end of bitmap", rle({3, 1, 0, 0})},
        {"RLE cut inside a delta", rle({0, 2, 1})},
        {"RLE cut inside an absolute run", rle({0, 5, 1, 2})},
    };
}

// One layout feeds both decoders, and each must return an empty result.
TEST(BmpBuilt, MalformedImagesAreRefused) {
    for (const Malformed& m : malformed()) {
        SCOPED_TRACE(m.name);
        const DibLayout s = m.make();
        std::vector<uint8_t> file = tublo_test::build_file(s), dib = tublo_test::build_dib(s);
        EXPECT_FALSE(tublo::gdi::decode_bmp_file(file.data(), file.size()));
        EXPECT_FALSE(tublo::gdi::decode_dib(dib.data(), dib.size()));
    }
}

// A packed DIB finds its pixels after the whole table, so a table it cannot hold is
// fatal; a file says where the pixels are, so there the table is cut short instead.
TEST(BmpBuilt, ColourTableLongerThanTheData) {
    DibLayout s = pal8(3, 2, {1, 2, 3, 0, 4, 5, 6, 0});
    // Only the claimed count changes; the table still holds ten entries. In the file, the pixel
    // offset bounds the table, so exactly those ten are read, while the packed form would need
    // over a gigabyte of table before its pixels.
    s.clrUsed = 0x12345678;
    const std::vector<uint8_t> file = tublo_test::build_file(s), dib = tublo_test::build_dib(s);
    const auto fromFile = tublo::gdi::decode_bmp_file(file.data(), file.size());
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->color_table, kTable);
    EXPECT_EQ(fromFile->pixels, lookup({4, 5, 6, 1, 2, 3}));
    EXPECT_FALSE(tublo::gdi::decode_dib(dib.data(), dib.size()));
}

TEST(BmpBuilt, FileHeaderMustBeSound) {
    const DibLayout s = pal8(3, 2, {1, 2, 3, 0, 4, 5, 6, 0});
    const std::vector<uint8_t> good = tublo_test::build_file(s);
    // The unaltered file must decode first, or the refusals below would prove nothing about the
    // altered headers.
    ASSERT_TRUE(tublo::gdi::decode_bmp_file(good.data(), good.size()));
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[1] = 'A';
    // The second argument of build_file sets the stored pixel offset. The file header is 14 bytes
    // and the info header 40, so 20 and 4 fall inside them, and a 13-byte file is one short of the
    // first header.
    const std::vector<std::vector<uint8_t>> bad = {
        tublo_test::build_file(s, int64_t(good.size()) + 1),  // pixels past the end of the file
        tublo_test::build_file(s, 20),                        // pixels inside the info header
        tublo_test::build_file(s, 4),                         // pixels inside the file header
        wrongMagic,
        {good.begin(), good.begin() + 13},
    };
    for (const auto& f : bad) EXPECT_FALSE(tublo::gdi::decode_bmp_file(f.data(), f.size()));
}

}  // namespace
