// The decoder against BMP Suite: every good file equals its reference PNG, also as a packed
// DIB (file header stripped, as a resource holds it); every bad or questionable file is
// refused or decodes to a well-formed image as listed below.
// Skips when the shared test images are not beside the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "gdi/bmp_decode.h"
#include "png_reader.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using tublo::gdi::DecodedImage;

namespace {

fs::path suite_dir() { return fs::path(TUBLO_TESTDATA_DIR) / "bmpsuite"; }

using tublo_test::read_bytes;

std::vector<fs::path> bmp_files(const char* folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(suite_dir() / folder))
        if (e.path().extension() == ".bmp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

#define SKIP_WITHOUT_SUITE() \
    if (!fs::is_directory(suite_dir() / "g")) GTEST_SKIP() << "BMP Suite images not found in " << suite_dir()

// What a decoded image must always be, whatever file it came from.
void expect_well_formed(const DecodedImage& img) {
    ASSERT_GT(img.width, 0);
    ASSERT_GT(img.height, 0);
    const size_t n = size_t(img.width) * size_t(img.height);
    EXPECT_EQ(img.pixels.size(), n);
    EXPECT_LE(img.color_table.size(), 256u);
    if (img.bit_count <= 8) {
        ASSERT_EQ(img.indices.size(), n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t want =
                img.indices[i] < img.color_table.size() ? img.color_table[img.indices[i]] : 0;
            ASSERT_EQ(img.pixels[i], want) << "pixel " << i << " is not its index looked up";
        }
    } else {
        EXPECT_TRUE(img.indices.empty());
    }
}

int channel_diff(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int s = 0; s < 24; s += 8)
        worst = std::max(worst, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
    return worst;
}

// Each good file equals its reference, and reads the same again as a packed DIB.
TEST(BmpSuite, GoodFilesMatchReferenceAsFilesAndAsPackedDibs) {
    SKIP_WITHOUT_SUITE();
    for (const fs::path& file : bmp_files("g")) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = read_bytes(file);
        const auto img = tublo::gdi::decode_bmp_file(bytes.data(), bytes.size());
        ASSERT_TRUE(img) << "refused";
        expect_well_formed(*img);
        int rw = 0, rh = 0;
        const std::vector<uint32_t> ref = tublo_test::read_png(
            (suite_dir() / "ref" / file.filename().replace_extension(".png")).string(), &rw, &rh);
        ASSERT_FALSE(ref.empty()) << "no reference PNG";
        ASSERT_EQ(img->width, rw);
        ASSERT_EQ(img->height, rh);
        // 5- and 6-bit channels widen to 8 bits by more than one accepted rounding.
        const int tolerance = img->bit_count == 16 ? 8 : 0;
        for (size_t i = 0; i < ref.size(); ++i)
            ASSERT_LE(channel_diff(img->pixels[i], ref[i]), tolerance)
                << "at x=" << i % size_t(rw) << " y=" << i / size_t(rw) << std::hex << " got "
                << img->pixels[i] << " want " << ref[i];

        const auto fromDib = tublo::gdi::decode_dib(bytes.data() + 14, bytes.size() - 14);
        ASSERT_TRUE(fromDib) << "refused as a packed DIB";
        EXPECT_EQ(fromDib->width, img->width);
        EXPECT_EQ(fromDib->bit_count, img->bit_count);
        EXPECT_EQ(fromDib->color_table, img->color_table);
        EXPECT_EQ(fromDib->indices, img->indices);
        EXPECT_TRUE(fromDib->pixels == img->pixels);
    }
}

enum class Want { Refused, Decoded, Either };

// Our decision for each bad and questionable file. Refused: outside the formats we read,
// or broken in a way we do not guess at (RLE runs past their rows, data cut short).
const std::map<std::string, Want>& expectations() {
    static const std::map<std::string, Want> table = {
        // b/
        {"badbitcount.bmp", Want::Refused},
        {"badbitssize.bmp", Want::Decoded},  // biSizeImage unused
        {"baddens1.bmp", Want::Decoded},
        {"baddens2.bmp", Want::Decoded},     // density unused
        {"badfilesize.bmp", Want::Decoded},  // bfSize unused
        {"badheadersize.bmp", Want::Refused},
        {"badpalettesize.bmp", Want::Decoded},  // table capped
        {"badplanes.bmp", Want::Refused},
        {"badrle.bmp", Want::Refused},
        {"badrle4.bmp", Want::Refused},
        {"badrle4bis.bmp", Want::Refused},
        {"badrle4ter.bmp", Want::Refused},
        {"badrlebis.bmp", Want::Refused},
        {"badrleter.bmp", Want::Refused},
        {"badwidth.bmp", Want::Refused},
        {"pal8badindex.bmp", Want::Decoded},  // indices past the table are black
        {"reallybig.bmp", Want::Refused},
        {"rgb16-880.bmp", Want::Either},
        {"rletopdown.bmp", Want::Refused},
        {"shortfile.bmp", Want::Refused},
        // q/: formats we do not read
        {"pal1huffmsb.bmp", Want::Refused},
        {"pal2.bmp", Want::Refused},
        {"pal2color.bmp", Want::Refused},
        {"pal8os2v2.bmp", Want::Refused},
        {"pal8os2v2-16.bmp", Want::Refused},
        {"pal8os2v2-sz.bmp", Want::Refused},
        {"rgb24jpeg.bmp", Want::Refused},
        {"rgb24png.bmp", Want::Refused},
        {"rgb24rle24.bmp", Want::Refused},
        {"rgba32abf.bmp", Want::Refused},
        {"rgba64.bmp", Want::Refused},
        // q/: read as Windows would
        {"pal8offs.bmp", Want::Decoded},
        {"pal8oversizepal.bmp", Want::Decoded},
        {"rgb24largepal.bmp", Want::Decoded},
        {"rgb32h52.bmp", Want::Decoded},
        {"rgba32h56.bmp", Want::Decoded},
        {"rgb32-111110.bmp", Want::Decoded},
        {"pal8rletrns.bmp", Want::Decoded},
        {"pal4rletrns.bmp", Want::Decoded},
        {"pal8rlecut.bmp", Want::Either},
        {"pal4rlecut.bmp", Want::Either},
    };
    return table;
}

TEST(BmpSuite, BadAndQuestionableFilesAreRefusedOrWellFormed) {
    SKIP_WITHOUT_SUITE();
    for (const char* folder : {"b", "q"}) {
        for (const fs::path& file : bmp_files(folder)) {
            const std::string name = file.filename().string();
            SCOPED_TRACE(name);
            const auto it = expectations().find(name);
            const Want want = it != expectations().end() ? it->second : Want::Either;
            if (folder[0] == 'b') {
                EXPECT_NE(it, expectations().end()) << "bad file without a decision";
            }
            const std::vector<uint8_t> bytes = read_bytes(file);
            const auto img = tublo::gdi::decode_bmp_file(bytes.data(), bytes.size());
            if (want == Want::Refused) {
                EXPECT_FALSE(img);
            } else if (want == Want::Decoded) {
                EXPECT_TRUE(img);
            }
            if (img) expect_well_formed(*img);
            // The same bytes without the file header, as a resource would hold them.
            if (bytes.size() >= 14) {
                std::vector<uint8_t> dib(bytes.begin() + 14, bytes.end());
                const auto fromDib = tublo::gdi::decode_dib(dib.data(), dib.size());
                if (fromDib) expect_well_formed(*fromDib);
            }
        }
    }
}

}  // namespace
