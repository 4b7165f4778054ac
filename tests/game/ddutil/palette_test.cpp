// DDLoadPalette: the 3-3-2 default, palette files (which colours they may supply and which
// headers they must carry) and the tiles bitmap resource the game builds its palette from.
#include <gtest/gtest.h>

#include <cstring>

#include "DDUTIL.h"
#include "bmp_writer.h"
#include "display_fixture.h"
#include "temp_folder.h"

namespace {

using tublo_test::bmp_text;
using tublo_test::BmpPicture;

// The default's colour of entry i as 0x00RRGGBB.
uint32_t Cube(int i) {
    return uint32_t((i >> 5) & 7) * 255 / 7 << 16 | uint32_t((i >> 2) & 7) * 255 / 7 << 8 |
           uint32_t(i & 3) * 255 / 3;
}

class Palette : public tublo_test::DisplayTest {
protected:
    void SetUp() override { ASSERT_TRUE(open_display(8)); }

    // All 256 entries of DDLoadPalette(name) as 0x00RRGGBB, flags in the top byte.
    std::vector<uint32_t> Load(LPCSTR name) {
        LPDIRECTDRAWPALETTE pal = DDLoadPalette(dd, name);
        EXPECT_NE(nullptr, pal);
        if (!pal) return {};
        PALETTEENTRY pe[256];
        EXPECT_EQ(DD_OK, pal->GetEntries(0, 0, 256, pe));
        pal->Release();
        std::vector<uint32_t> out;
        for (const PALETTEENTRY& e : pe)
            out.push_back(uint32_t(e.peFlags) << 24 | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 |
                          e.peBlue);
        return out;
    }
    tublo_test::WorkingFolder dir;
};

TEST_F(Palette, NoNameGivesTheColourCube) {
    std::vector<uint32_t> pal = Load(NULL);
    ASSERT_EQ(256u, pal.size());
    EXPECT_EQ(0x000000u, pal[0]);
    EXPECT_EQ(0x0000FFu, pal[3]);
    EXPECT_EQ(0x00FF00u, pal[28]);
    EXPECT_EQ(0xFF0000u, pal[224]);
    EXPECT_EQ(0xFFFFFFu, pal[255]);
    EXPECT_EQ(0x9124AAu, pal[0x86]);  // red 4 -> 145, green 1 -> 36, blue 2 -> 170
    EXPECT_EQ(0x6DDA55u, pal[0x79]);  // red 3 -> 109, green 6 -> 218, blue 1 -> 85
}

TEST_F(Palette, PaletteFiles) {
    std::vector<uint32_t> sixteen, three;
    for (uint32_t i = 0; i < 16; i++) sixteen.push_back(i * 0x101010 + 0x030201);
    for (uint32_t i = 0; i < 256; i++) three.push_back(0x400000 + i);
    BmpPicture four;
    four.bits = 4;
    four.table = sixteen;
    BmpPicture used3;
    used3.table = three;  // 256 entries in the file, only 3 said to be used
    used3.clr_used = 3;
    BmpPicture truecolour;
    truecolour.bits = 24;
    truecolour.width = 200;  // plenty of pixel bytes where a table would be
    BmpPicture long_header = used3;
    long_header.header_size = 108;
    long_header.clr_used = 0;
    const struct {
        const char* what;
        std::string file;
        int supplied;  // entries 0 .. supplied-1 come from the table
        const std::vector<uint32_t>* table;
    } rows[] = {
        {"4 bits, biClrUsed 0: 16 colours", bmp_text(four), 16, &sixteen},
        {"biClrUsed 3", bmp_text(used3), 3, &three},
        {"24 bits: no colours", bmp_text(truecolour), 0, nullptr},
        {"an info header of 108 bytes: no colours", bmp_text(long_header), 0, nullptr},
        {"too short for both headers", bmp_text(used3).substr(0, 50), 0, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        dir.write("pal.bmp", row.file);
        std::vector<uint32_t> pal = Load("pal.bmp");
        ASSERT_EQ(256u, pal.size());
        for (int i = 0; i < 256; i++) {
            uint32_t want = i < row.supplied ? (*row.table)[i] : Cube(i);
            ASSERT_EQ(want, pal[i]) << "entry " << i;
        }
    }
}

TEST_F(Palette, MissingFileGivesTheCube) {
    std::vector<uint32_t> pal = Load("nothing.bmp");
    ASSERT_EQ(256u, pal.size());
    for (int i = 0; i < 256; i++) ASSERT_EQ(Cube(i), pal[i]) << i;
}

TEST_F(Palette, TilesResourceColourTable) {
    HMODULE module = GetModuleHandleA(NULL);
    HRSRC res = FindResourceA(module, "IDB_BackGround_Tiles", RT_BITMAP);
    ASSERT_NE(nullptr, res) << "the tiles sheet is not among the resources";
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
    ASSERT_NE(nullptr, data);
    BITMAPINFOHEADER bi;
    memcpy(&bi, data, sizeof bi);
    ASSERT_EQ(8, bi.biBitCount);

    std::vector<uint32_t> pal = Load("IDB_BackGround_Tiles");
    ASSERT_EQ(256u, pal.size());
    const int n = bi.biClrUsed ? int(bi.biClrUsed) : 256;
    for (int i = 0; i < n; i++) {
        const BYTE* q = data + bi.biSize + 4 * i;  // blue, green, red, reserved
        ASSERT_EQ(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0], pal[i]) << "entry " << i;
    }
    EXPECT_EQ(0u, pal[0]);  // black is entry 0: the colour key of every sheet
}

}  // namespace
