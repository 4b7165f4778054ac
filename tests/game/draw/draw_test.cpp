// Drawing into the back buffer at 32 bits per pixel, checked pixel by pixel against the
// sheets' own pixels: text cells and their edges, tile cuts, the background's four loops at
// several offsets, sprite cuts at the screen's sides, bullets, the status bar, the player's
// clamp, the frame-rate field, and the restore after lost surfaces.
#include "game_fixture.h"

#include <vector>

#include "TIMER.h"

namespace {

// Drives the game's drawing routines against real surfaces and compares the result with an image
// built in plain memory. The fixture fills the back buffer with a marker value and copies the
// sheets out before the test body runs, so a missing pixel and a stray one both show up against
// the marker. A test then sets the game's globals, calls a draw routine, pastes the expected
// rectangles into a picture in the same order, and compares. The background and frame-rate tests
// compare pixels directly instead, and the last two tests take the surfaces away and check that
// they come back.
const uint32_t kMarker = 0x00123456;  // what the back buffer holds before each drawing

// A surface's pixels (32-bit values without the unused top byte), read through Lock.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    // There is no bounds check, so x and y must lie inside w and h; on an empty result of a failed
    // read any index is out of range.
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// A null surface or a failed lock gives an empty result with w and h 0 rather than a test failure.
// Callers notice it by checking a size, as SetUp and Matches do.
Pixels Read(LPDIRECTDRAWSURFACE s) {
    Pixels p;
    DDSURFACEDESC ddsd;
    std::memset(&ddsd, 0, sizeof ddsd);
    ddsd.dwSize = sizeof ddsd;
    if (!s || s->Lock(NULL, &ddsd, DDLOCK_WAIT, NULL) != DD_OK) return p;
    p.w = static_cast<int>(ddsd.dwWidth);
    p.h = static_cast<int>(ddsd.dwHeight);
    p.px.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; ++y) {
        // Rows are stepped by lPitch in bytes, not by width times 4, because a surface may pad its
        // rows.
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const char*>(ddsd.lpSurface) + y * ddsd.lPitch);
        for (int x = 0; x < p.w; ++x) p.px[static_cast<size_t>(y) * p.w + x] = row[x] & 0x00FFFFFF;
    }
    s->Unlock(NULL);
    return p;
}

// A failed assertion here leaves only this function; the caller carries on unless it checks
// HasFatalFailure itself.
void Fill(LPDIRECTDRAWSURFACE s, uint32_t value) {
    DDSURFACEDESC ddsd;
    std::memset(&ddsd, 0, sizeof ddsd);
    ddsd.dwSize = sizeof ddsd;
    ASSERT_EQ(s->Lock(NULL, &ddsd, DDLOCK_WAIT, NULL), DD_OK);
    for (DWORD y = 0; y < ddsd.dwHeight; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<char*>(ddsd.lpSurface) + y * ddsd.lPitch);
        for (DWORD x = 0; x < ddsd.dwWidth; ++x) row[x] = value;
    }
    s->Unlock(NULL);
}

// The picture a test expects: the marker, with whole rectangles of sheets copied onto it.
// Every copy asked for here must lie wholly on the screen: expectations never rely on a
// refused copy.
struct Picture {
    Pixels p;
    Picture() {
        p.w = 640;
        p.h = 480;
        p.px.assign(640 * 480, kMarker);
    }
    explicit Picture(const Pixels& start) : p(start) {}
    // With keyed set, sheet pixels of value 0 are skipped and what lies below stays visible, as
    // with a colour-keyed blit; later copies cover earlier ones. The right and bottom of r are
    // exclusive.
    void Copy(const Pixels& sheet, RECT r, int x, int y, bool keyed) {
        ASSERT_TRUE(x >= 0 && y >= 0 && x + (r.right - r.left) <= 640 && y + (r.bottom - r.top) <= 480);
        for (int j = r.top; j < r.bottom; ++j)
            for (int i = r.left; i < r.right; ++i) {
                const uint32_t v = sheet.at(i, j);
                if (!keyed || v != 0) p.px[static_cast<size_t>(y + j - r.top) * 640 + x + i - r.left] = v;
            }
    }
};

// Rectangles of the sheets, as the artwork lays them out.
RECT Cell16(int col, int row) { return RECT{16 * col, 16 * row, 16 * col + 16, 16 * row + 16}; }
const RECT kGlyphA = Cell16(1, 2);
const RECT kGlyphB = Cell16(2, 2);
const RECT kGlyphBackslash = Cell16(12, 3);
RECT Digit(int d) { return Cell16(d, 1); }

class Draw : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // An assertion that failed in the base SetUp only returned from that function, so without
        // this check the surfaces would be used although they may not exist.
        if (HasFatalFailure()) return;
        Fill(lpDDSBack, kMarker);
        // These copies are taken while the surfaces are intact. The lost-surface test later
        // compares the reloaded sheets with them.
        font_ = Read(lpDDSFont);
        tiles_ = Read(lpDDSTiles);
        sprites_ = Read(lpDDSPlayer);
        monster_ = Read(lpDDSMonster);
        status_ = Read(lpDDSStatus);
        pickup_ = Read(lpDDSPickups);
        ASSERT_EQ(font_.w, 256);
        ASSERT_EQ(tiles_.w, 384);
    }
    // The first pixel where the back buffer differs from the picture, for a readable failure.
    static ::testing::AssertionResult Matches(const Picture& want) {
        const Pixels got = Read(lpDDSBack);
        // A failed read yields no pixels, and comparing sizes first keeps the loops below from
        // indexing an empty vector.
        if (got.px.size() != want.p.px.size()) return ::testing::AssertionFailure() << "no back buffer";
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (got.at(x, y) != want.p.at(x, y))
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                         << got.at(x, y) << ", want " << want.p.at(x, y);
        return ::testing::AssertionSuccess();
    }
    Pixels font_, tiles_, sprites_, monster_, status_, pickup_;
};

// ---- Text ----------------------------------------------------------------------------------------------

TEST_F(Draw, FortyOneCharactersFromXZeroDrawForty) {
    // Forty cells of 16 pixels fill the 640-pixel row exactly, so the 41st would start at x 640.
    const std::string text(41, 'A');
    DrawTextA(0, 100, text.c_str(), 41);
    Picture want;
    for (int i = 0; i < 40; ++i) want.Copy(font_, kGlyphA, 16 * i, 100, true);
    EXPECT_TRUE(Matches(want));
}

TEST_F(Draw, CharacterCrossingTheRightEdgeIsLeftOut) {
    const std::string text(40, 'B');
    DrawTextA(8, 464, text.c_str(), 40);  // y 464 is the last row a cell fits
    Picture want;
    // Cell 38 covers x 616 to 631 and fits. Cell 39 would cover 632 to 647, and it is dropped
    // whole instead of being cut as tiles are.
    for (int i = 0; i < 39; ++i) want.Copy(font_, kGlyphB, 8 + 16 * i, 464, true);
    EXPECT_TRUE(Matches(want));
}

TEST_F(Draw, LineFeedEndsTheText) {
    DrawTextA(100, 200, "AB\nAB", 5);
    Picture want;
    want.Copy(font_, kGlyphA, 100, 200, true);
    want.Copy(font_, kGlyphB, 116, 200, true);
    EXPECT_TRUE(Matches(want));
    // A line feed in first place draws nothing at all, so the same picture must still match.
    DrawTextA(300, 300, "\nAB", 3);
    EXPECT_TRUE(Matches(want));
}

TEST_F(Draw, OutOfTableCodesAreBlankCellsAndTheTextGoesOn) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\xC8A"
    // would be read as one oversized code. Each code without a glyph still takes up 16 pixels,
    // which puts the letters at 100, 132, 164 and 196.
    DrawTextA(100, 200,
              "A\xC8"
              "A\x7F"
              "A\x01"
              "B",
              7);  // 200, 127 and 1: no glyph
    Picture want;
    want.Copy(font_, kGlyphA, 100, 200, true);
    want.Copy(font_, kGlyphA, 132, 200, true);
    want.Copy(font_, kGlyphA, 164, 200, true);
    want.Copy(font_, kGlyphB, 196, 200, true);
    EXPECT_TRUE(Matches(want));
}

TEST_F(Draw, GlyphCellsAndSize) {
    DrawTextA(0, 0, "\\A7", 2);  // only the first two cells
    DrawTextA(50, 50, "A", 0);
    Picture want;
    want.Copy(font_, kGlyphBackslash, 0, 0, true);
    want.Copy(font_, kGlyphA, 16, 0, true);
    EXPECT_TRUE(Matches(want));
}

// ---- Tiles and the background
// ------------------------------------------------------------------------------

TEST_F(Draw, TilesAreCutAtTheRightAndBottomEdges) {
    // The first two numbers are the screen position, the other four the source rectangle. At x 620
    // only 20 columns remain, so the source shrinks from 64..96 to 64..84; at y 460 only 20 rows
    // remain. The tile at (608, 448) ends exactly in the corner and stays whole.
    DrawTiles(620, 100, 64, 0, 96, 32);
    DrawTiles(100, 460, 96, 0, 128, 32);
    DrawTiles(608, 448, 128, 0, 160, 32);
    DrawTiles(640, 200, 128, 0, 160, 32);  // cut to nothing
    Picture want;
    want.Copy(tiles_, RECT{64, 0, 84, 32}, 620, 100, false);
    want.Copy(tiles_, RECT{96, 0, 128, 20}, 100, 460, false);
    want.Copy(tiles_, RECT{128, 0, 160, 32}, 608, 448, false);
    EXPECT_TRUE(Matches(want));
}

// The view's left edge in the level is tilex * 32 + xoff pixels. An xoff of 32, a full cell, is a
// valid input here.
struct ViewCase {
    int tilex, xoff;
};

class Background : public Draw, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(Background, EveryPixelShowsTheCellUnderIt) {
    // The 384-pixel sheet holds 12 tiles, hence the modulo. Neighbours differ by 5 across and 7
    // down, modulo 12, so a cell drawn one place off shows a different tile.
    for (int r = 0; r < LEVEL_ROWS; ++r)
        for (int c = 0; c < LEVEL_COLS; ++c) dungeon1[r][c] = (r * 7 + c * 5) % 12;
    tilex = GetParam().tilex;
    xoff = GetParam().xoff;
    DrawBackGround();
    const Pixels got = Read(lpDDSBack);
    ASSERT_EQ(got.w, 640);
    for (int sy = 0; sy < 480; ++sy)
        for (int sx = 0; sx < 640; ++sx) {
            // With tilex 3 and xoff 4, screen x 28 is level x 96 + 4 + 28 = 128, the first pixel
            // of column 4.
            const int wx = tilex * 32 + xoff + sx;
            const int t = dungeon1[sy / 32][wx / 32];
            ASSERT_EQ(got.at(sx, sy), tiles_.at(32 * t + wx % 32, sy % 32)) << "screen " << sx << "," << sy;
        }
}

// An offset of 0 shows 20 whole columns, while 4 and 28 leave partial cells at both sides. The
// case {79, 32} reaches level x 2528 + 32 + 639 = 3199, which is column 99, so the level needs at
// least 100 columns.
INSTANTIATE_TEST_SUITE_P(Offsets, Background,
                         ::testing::Values(ViewCase{0, 0}, ViewCase{3, 4}, ViewCase{2, 32}, ViewCase{79, 32},
                                           ViewCase{40, 28}));

// ---- Sprites
// ------------------------------------------------------------------------------------------------

struct CutCase {
    int sx;
    bool drawn;
    RECT part;  // of the 32x32 cell, relative to its corner
    int at_x;
};

// At -31 a single column, number 31 of the cell, remains at x 0, and at -32 nothing does. At 608
// the cell just fits, and at 609 it loses its last column.
const CutCase kCutCases[] = {
    {-31, true, {31, 0, 32, 32}, 0},  {-32, false, {}, 0},
    {-1, true, {1, 0, 32, 32}, 0},    {608, true, {0, 0, 32, 32}, 608},
    {609, true, {0, 0, 31, 32}, 609}, {640, false, {}, 0},
};

class SpriteCut : public Draw, public ::testing::WithParamInterface<CutCase> {};

TEST_P(SpriteCut, MonstersAndPickupsAtTheSides) {
    const CutCase& c = GetParam();
    tilex = 5;
    xoff = 12;
    // Sprites are placed in level coordinates, so the view's offset of 5 * 32 + 12 = 172 is added
    // to reach the wanted screen x; -31 becomes 141.
    const int wx = tilex * 32 + xoff + c.sx;
    monsters[0] = monster_info{4, wx, 200, 1, 1, 0, false, true, false};  // cell (32, 32)
    pickups[0] = pickup_info{wx, 300, 3, true};                           // cell (96, 0)
    DrawMonsters();
    DrawPickups();
    Picture want;
    if (c.drawn) {
        const RECT& p = c.part;
        want.Copy(monster_, RECT{32 + p.left, 32 + p.top, 32 + p.right, 32 + p.bottom}, c.at_x, 200, true);
        want.Copy(pickup_, RECT{96 + p.left, p.top, 96 + p.right, p.bottom}, c.at_x, 300, true);
    }
    EXPECT_TRUE(Matches(want));
}

INSTANTIATE_TEST_SUITE_P(Sides, SpriteCut, ::testing::ValuesIn(kCutCases));

TEST_F(Draw, NoVerticalCutAndNoEighthPickup) {
    // At y 449 the cell would end at 481, one row too low, and it is left out whole. The next
    // entry at 448 must still be drawn, so a refused sprite may not end the loop.
    monsters[0] = monster_info{4, 100, 449, 0, 0, 0, false, true, false};
    monsters[1] = monster_info{4, 200, 448, 0, 1, 0, false, true, false};
    pickups[0] = pickup_info{300, 100, 7, true};
    monsters[2] = monster_info{4, 400, 100, 1, 0, 0, false, false, false};  // free entry
    DrawMonsters();
    DrawPickups();
    Picture want;
    want.Copy(monster_, RECT{0, 32, 32, 64}, 200, 448, true);
    EXPECT_TRUE(Matches(want));
}

TEST_F(Draw, BulletsAreTheMuzzlePatchDrawnWhole) {
    tilex = 2;
    xoff = 8;
    // The view starts at 2 * 32 + 8 = 72. The patch is 2 by 2 pixels, so 638 and 478 are the last
    // positions that fit, and one pixel further drops the bullet. It is copied without a colour
    // key, so pixels of value 0 are drawn too.
    bullets[0] = bullet_info{72 + 638, 300, 0, 1, true};
    bullets[1] = bullet_info{72 + 639, 310, 0, 1, true};
    bullets[2] = bullet_info{72 + 100, 478, 0, 1, true};
    bullets[3] = bullet_info{72 + 100, 479, 0, 1, true};
    DrawBullets();
    Picture want;
    want.Copy(sprites_, RECT{0, 15, 2, 17}, 638, 300, false);
    want.Copy(sprites_, RECT{0, 15, 2, 17}, 100, 478, false);
    EXPECT_TRUE(Matches(want));
}

struct ClampCase {
    int x, y, direction, animnum;
    int want_x, want_y;
};

class PlayerClamp : public Draw, public ::testing::WithParamInterface<ClampCase> {};

// The clamp writes back to player, to 0..608 across and 0..448 down, so drawing changes the game's
// state and not just the picture. The direction picks the sheet column and animnum the row.
TEST_P(PlayerClamp, IntoTheScreenAndKeepsIt) {
    const ClampCase& c = GetParam();
    player.x = c.x;
    player.y = c.y;
    player.direction = c.direction;
    player.animnum = c.animnum;
    DrawPlayer();
    EXPECT_EQ(player.x, c.want_x);
    EXPECT_EQ(player.y, c.want_y);
    Picture want;
    want.Copy(sprites_, RECT{32 * c.direction, 32 * c.animnum, 32 * c.direction + 32, 32 * c.animnum + 32},
              c.want_x, c.want_y, true);
    EXPECT_TRUE(Matches(want));
}

INSTANTIATE_TEST_SUITE_P(Edges, PlayerClamp,
                         ::testing::Values(ClampCase{-4, 452, 0, 1, 0, 448}, ClampCase{700, -9, 1, 0, 608, 0},
                                           ClampCase{608, 448, 1, 1, 608, 448}));

// ---- Status bar
// ----------------------------------------------------------------------------------------------

struct StatusCase {
    int hp;
    int ammo;
    const char* digits;  // what the count field shows
};

class Status : public Draw, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(Status, Layout) {
    const StatusCase& c = GetParam();
    player.hp = c.hp;
    player.currentweapon = 1;
    weapons[1].ammo = c.ammo;
    weapons[0].active = true;
    weapons[2].active = true;
    DrawStatus();
    Picture want;
    // At most 40 icons fit across the screen. With hp 41 the row runs under the count and weapon
    // icons, so these must be pasted afterwards, keyed, to match.
    for (int i = 0; i < c.hp && i < 40; ++i) want.Copy(status_, Cell16(0, 0), 16 * i, 0, true);
    for (int k = 0; c.digits[k]; ++k) want.Copy(font_, Digit(c.digits[k] - '0'), 576 + 16 * k, 0, true);
    want.Copy(status_, Cell16(1, 0), 512, 0, true);  // weapon 0 owned
    want.Copy(status_, Cell16(3, 0), 544, 0, true);  // weapon 2 owned
    want.Copy(status_, Cell16(5, 0), 560, 0, true);  // ammunition of the selected weapon 1
    EXPECT_TRUE(Matches(want));
}

// The count starts at x 576, which leaves room for four cells before 640. A longer number keeps
// its leading digits: 98765 shows as 9876.
INSTANTIATE_TEST_SUITE_P(Counts, Status,
                         ::testing::Values(StatusCase{0, 7, "7"}, StatusCase{41, 42, "42"},
                                           StatusCase{3, 123, "123"}, StatusCase{10, 1234, "1234"},
                                           StatusCase{1, 98765, "9876"}, StatusCase{2, 0, "0"}));

// ---- The game frame's frame-rate field
// ----------------------------------------------------------------------

TEST_F(Draw, FrameRateFieldShowsItsDigitsThenBlanks) {
    FlatGround();
    headless::set_clock(5000);
    Timer.LastMS = 4000;  // a whole second has passed: this frame makes 57 the rate
    Timer.CurrentFPS = 56;
    GameUpdateScreen();
    ASSERT_EQ(Timer.FPS, 57);
    // The frame, now on the primary surface, against the background with the two texts.
    const Pixels shown = Read(lpDDSPrimary);
    DrawBackGround();
    Picture want(Read(lpDDSBack));
    want.Copy(font_, Cell16(6, 2), 0, 460, true);    // F
    want.Copy(font_, Cell16(0, 3), 16, 460, true);   // P
    want.Copy(font_, Cell16(3, 3), 32, 460, true);   // S
    want.Copy(font_, Cell16(10, 1), 48, 460, true);  // :
    want.Copy(font_, Digit(5), 64, 460, true);
    want.Copy(font_, Digit(7), 80, 460, true);
    // The six characters end at x 96. Comparing up to 128 covers two more cells, which must show
    // bare background. Only this strip is compared, as the frame may hold other drawing elsewhere.
    for (int y = 460; y < 476; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(shown.at(x, y), want.p.at(x, y)) << x << "," << y;
}

// ---- Lost surfaces
// --------------------------------------------------------------------------------------------

TEST_F(Draw, LostSurfacesAreRestoredByTheFirstCopyWhichIsDropped) {
    headless::lose_surfaces();
    DrawTiles(0, 0, 0, 0, 32, 32);  // meets the loss: restores everything, draws nothing
    const Pixels back = Read(lpDDSBack);
    int tile_pixels = 0;  // a reissued copy would have put tile 0 there
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) tile_pixels += back.at(x, y) == tiles_.at(x, y);
    // Restored memory has no promised contents, so some pixels may match by chance; fewer than
    // half of the 1024 is the limit.
    EXPECT_LT(tile_pixels, 32 * 32 / 2) << "the copy that met the loss was drawn after all";
    // The restore brings back the surface but not its pixels, so the marker is needed again before
    // the next comparison.
    Fill(lpDDSBack, kMarker);
    EXPECT_EQ(Read(lpDDSTiles).px, tiles_.px);  // the pictures were reloaded
    EXPECT_EQ(Read(lpDDSFont).px, font_.px);
    DrawTiles(0, 0, 64, 0, 96, 32);
    Picture want;
    want.Copy(tiles_, RECT{64, 0, 96, 32}, 0, 0, false);
    EXPECT_TRUE(Matches(want));
}

TEST_F(Draw, WhileMinimisedEveryCopyFailsQuietlyUntilShownAgain) {
    headless::set_window_shown(false);
    headless::lose_surfaces();
    // These calls only have to return while the surfaces cannot be restored; the loss itself is
    // still reported afterwards.
    DrawBackGround();
    DrawStatus();
    DrawTextA(0, 0, "AB", 2);
    FlipScreen();
    EXPECT_EQ(lpDDSPrimary->IsLost(), DDERR_SURFACELOST);
    headless::set_window_shown(true);
    FlipScreen();  // restores and drops the flip
    EXPECT_EQ(lpDDSPrimary->IsLost(), DD_OK);
    // Showing the window and flipping once is enough to reload the sheets as well, not just the
    // primary surface.
    EXPECT_EQ(Read(lpDDSStatus).px, status_.px);
}

}  // namespace
