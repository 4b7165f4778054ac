// The icon decoder on icons built here: which entry it picks for a wanted size, alpha
// from a 32-bit image's own alpha or from the AND mask, PNG and broken entries passed
// over, and refusal of what is not an icon.
#include <gtest/gtest.h>

#include "bmp_writer.h"
#include "gdi/ico_decode.h"

using tublo_test::DibLayout;

namespace {

struct IconImage {
    int dirSize;  // width and height the directory claims
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> make_icon(const std::vector<IconImage>& images, uint16_t type = 1) {
    std::vector<uint8_t> v;
    tublo_test::put16(v, 0, 0), tublo_test::put16(v, 2, type),
        tublo_test::put16(v, 4, uint32_t(images.size()));
    size_t offset = 6 + 16 * images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        const size_t e = 6 + 16 * i;
        v.resize(e + 16, 0);
        v[e] = v[e + 1] = uint8_t(images[i].dirSize);
        tublo_test::put16(v, e + 4, 1);
        tublo_test::put32(v, e + 8, uint32_t(images[i].bytes.size()));
        tublo_test::put32(v, e + 12, uint32_t(offset));
        offset += images[i].bytes.size();
    }
    for (const IconImage& img : images) v.insert(v.end(), img.bytes.begin(), img.bytes.end());
    return v;
}

uint32_t colour32(int x, int y) { return uint32_t(x * 10) << 16 | uint32_t(y * 10) << 8 | 7; }

// A 1-bit AND mask, bottom-up, rows padded to 32 bits; `masked(x, y)` counts y from the top.
template <class F>
void append_mask(std::vector<uint8_t>& bits, int w, int h, F masked) {
    const int stride = (w + 31) / 32 * 4;
    for (int fy = 0; fy < h; ++fy) {
        std::vector<uint8_t> row(size_t(stride), 0);
        for (int x = 0; x < w; ++x)
            if (masked(x, h - 1 - fy)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        bits.insert(bits.end(), row.begin(), row.end());
    }
}

// 4x4, 32 bits, every pixel with this alpha; the mask hides the top row.
std::vector<uint8_t> image32(uint8_t alpha) {
    DibLayout s;
    s.width = 4, s.height = 8, s.bitCount = 32;
    for (int fy = 0; fy < 4; ++fy)
        for (int x = 0; x < 4; ++x) {
            const uint32_t c = colour32(x, 3 - fy);
            s.bits.insert(s.bits.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), alpha});
        }
    append_mask(s.bits, 4, 4, [](int, int y) { return y == 0; });
    return tublo_test::build_dib(s);
}

const std::vector<uint32_t> kTable4 = {0x000000, 0xFF0000, 0x00FF00};

// 8x8, 4 bits, index (x + y) % 3; the mask hides the diagonal.
std::vector<uint8_t> image4() {
    DibLayout s;
    s.width = 8, s.height = 16, s.bitCount = 4, s.table = kTable4, s.clrUsed = 3;
    for (int fy = 0; fy < 8; ++fy)
        for (int x = 0; x < 8; x += 2) {
            const int y = 7 - fy;
            s.bits.push_back(uint8_t((x + y) % 3 << 4 | (x + 1 + y) % 3));
        }
    append_mask(s.bits, 8, 8, [](int x, int y) { return x == y; });
    return tublo_test::build_dib(s);
}

const std::vector<uint8_t> kPngEntry = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0, 0, 0, 0, 0};

TEST(Ico, PicksTheNearestBitmapEntry) {
    const std::vector<uint8_t> ico = make_icon({{4, image32(0x80)}, {8, image4()}, {16, kPngEntry}});
    struct Case {
        int want, width;
    };
    for (const Case c : {Case{16, 8}, Case{8, 8}, Case{5, 4}, Case{1, 4}, Case{300, 8}}) {
        SCOPED_TRACE(c.want);
        const auto img = tublo::gdi::decode_ico(ico.data(), ico.size(), c.want);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, c.width);
        EXPECT_EQ(img->height, c.width);
    }
}

TEST(Ico, AndMaskGivesAlphaForPalettizedImages) {
    const std::vector<uint8_t> ico = make_icon({{8, image4()}});
    const auto img = tublo::gdi::decode_ico(ico.data(), ico.size(), 32);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->pixels.size(), 64u);
    EXPECT_EQ(img->bit_count, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(img->pixels[size_t(y * 8 + x)], x == y ? 0u : 0xFF000000 | kTable4[size_t((x + y) % 3)])
                << x << "," << y;
}

TEST(Ico, ThirtyTwoBitAlphaWinsOverTheMaskUnlessAllZero) {
    for (const uint8_t alpha : {uint8_t(0x80), uint8_t(0)}) {
        SCOPED_TRACE(int(alpha));
        const std::vector<uint8_t> ico = make_icon({{4, image32(alpha)}});
        const auto img = tublo::gdi::decode_ico(ico.data(), ico.size(), 4);
        ASSERT_TRUE(img);
        ASSERT_EQ(img->pixels.size(), 16u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t want = alpha    ? uint32_t(alpha) << 24 | colour32(x, y)
                                      : y == 0 ? 0
                                               : 0xFF000000 | colour32(x, y);
                EXPECT_EQ(img->pixels[size_t(y * 4 + x)], want) << x << "," << y;
            }
    }
}

TEST(Ico, BrokenNearestEntryFallsBackToTheNext) {
    std::vector<uint8_t> broken = image4();
    broken[12] = 2;  // two planes
    std::vector<uint8_t> maskless = image4();
    maskless.resize(maskless.size() - 32);  // the AND mask cut off
    const std::vector<uint8_t> ico = make_icon({{8, broken}, {8, maskless}, {4, image32(0xFF)}});
    const auto img = tublo::gdi::decode_ico(ico.data(), ico.size(), 8);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 4);
}

TEST(Ico, RefusesWhatIsNoIcon) {
    const std::vector<uint8_t> good = make_icon({{8, image4()}});
    std::vector<uint8_t> pastEnd = good;
    tublo_test::put32(pastEnd, 6 + 8, uint32_t(good.size()));  // entry bytes run past the file
    const std::vector<std::vector<uint8_t>> bad = {
        make_icon({{8, image4()}}, 2),  // a cursor
        make_icon({{16, kPngEntry}}),   // nothing but PNG
        pastEnd,
        {good.begin(), good.begin() + 10},  // directory cut short
    };
    for (const auto& ico : bad) EXPECT_FALSE(tublo::gdi::decode_ico(ico.data(), ico.size(), 8));
}

}  // namespace
