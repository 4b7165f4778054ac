// One tick of the player's control: walking and the scroll band, the view's two ends, wall
// stops, jumps and gravity (also in a pit at the bottom of the world), firing cadence and
// the bullet limit, bullet start positions, weapon keys, and the frame's tick loop.
#include "game_fixture.h"

#include "TIMER.h"

namespace {

// ---- Walking and scrolling -----------------------------------------------------------------------

struct WalkCase {
    const char* name;
    bool left, right;    // keys held for one tick
    int x, tilex, xoff;  // before
    bool csl, csr;
    int want_x, want_tilex, want_xoff;
    bool want_csl, want_csr;
    int want_direction;
};

const WalkCase kWalkCases[] = {
    {"RightBelowBandMovesPlayer", false, true, 324, 0, 0, false, true, 328, 0, 0, false, true, 1},
    {"RightAt328Scrolls", false, true, 328, 0, 0, false, true, 328, 0, 4, true, true, 1},
    {"RightAcrossColumnBoundary", false, true, 328, 3, 32, true, true, 328, 4, 4, true, true, 1},
    {"RightPastLevelEndRestsView", false, true, 328, 79, 32, true, true, 328, 79, 32, true, false, 1},
    {"RightAtViewEndMovesPlayer", false, true, 328, 79, 32, true, false, 332, 79, 32, true, false, 1},
    {"LeftAboveBandMovesPlayer", true, false, 316, 5, 8, true, true, 312, 5, 8, true, true, 0},
    {"LeftAt312ScrollsAndAllowsRight", true, false, 312, 5, 8, true, false, 312, 5, 4, true, true, 0},
    {"LeftAcrossColumnBoundary", true, false, 312, 5, 4, true, true, 312, 4, 32, true, true, 0},
    {"LeftReachingColumnZero", true, false, 312, 0, 4, true, true, 312, 0, 0, false, true, 0},
    {"LeftAtViewStartMovesPlayer", true, false, 312, 0, 0, false, true, 308, 0, 0, false, true, 0},
    {"LeftScrollsAnywhereLeftOfBand", true, false, 100, 2, 16, true, true, 100, 2, 12, true, true, 0},
    {"BothKeysLeftThenRight", true, true, 320, 0, 0, false, true, 320, 0, 0, false, true, 1},
};

class Walk : public GameTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walk, OneTick) {
    const WalkCase& c = GetParam();
    FlatGround();
    ASSERT_EQ(LevelLength, 79);
    player.x = c.x;
    tilex = c.tilex;
    xoff = c.xoff;
    can_scroll_left = c.csl;
    can_scroll_right = c.csr;
    player.animnum = 0;
    if (c.left) Press(VK_LEFT);
    if (c.right) Press(VK_RIGHT);
    GameTick();
    EXPECT_EQ(player.x, c.want_x);
    EXPECT_EQ(tilex, c.want_tilex);
    EXPECT_EQ(xoff, c.want_xoff);
    EXPECT_EQ(can_scroll_left, c.want_csl);
    EXPECT_EQ(can_scroll_right, c.want_csr);
    EXPECT_EQ(player.direction, c.want_direction);
    EXPECT_EQ(player.animnum, (c.left && c.right) ? 0 : 1);  // one toggle per step taken
    EXPECT_EQ(player.y, 384);
}

INSTANTIATE_TEST_SUITE_P(Scroll, Walk, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, WalkingRightFromLevelStartReachesTheBandThenTheLevelEnd) {
    FlatGround();
    Press(VK_RIGHT);
    Ticks((328 - 32) / 4);
    EXPECT_EQ(player.x, 328);
    EXPECT_EQ(xoff, 0);
    // 79 columns of 32 pixels at 4 per tick bring the view to tilex 79, xoff 32.
    Ticks(8 + 79 * 8 + 1);  // the last step finds tilex past LevelLength and rests the view
    EXPECT_EQ(player.x, 328);
    EXPECT_EQ(tilex, 79);
    EXPECT_EQ(xoff, 32);
    EXPECT_FALSE(can_scroll_right);
    GameTick();
    EXPECT_EQ(player.x, 332);
}

// ---- Walls ---------------------------------------------------------------------------------------

struct WallCase {
    const char* name;
    int vk;
    int start_x;
    int wall_col;
    int want_x;
};

const WallCase kWallCases[] = {
    {"RightStopsFourShort", VK_RIGHT, 32 * 8 - 52, 8, 32 * 8 - 36},
    {"LeftStopsFlush", VK_LEFT, 32 * 2 + 52, 2, 32 * 2 + 32},
};

class PlayerWall : public GameTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(PlayerWall, StopsAt) {
    const WallCase& c = GetParam();
    FlatGround();
    Solid(12, c.wall_col);
    player.x = c.start_x;
    Press(c.vk);
    Ticks(12);
    EXPECT_EQ(player.x, c.want_x);
}

INSTANTIATE_TEST_SUITE_P(Walls, PlayerWall, ::testing::ValuesIn(kWallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, WallOnlyAtHeadHeightStillBlocks) {
    FlatGround();
    player.y = 372;         // box spans rows 11 and 12; the upper test row is 11
    player.jumping = true;  // hold it there: no gravity while rising
    player.jumpstate = 100;
    Solid(11, 8);
    player.x = 32 * 8 - 40;
    Press(VK_RIGHT);
    Ticks(4);
    EXPECT_EQ(player.x, 32 * 8 - 36);
}

// ---- Jumps and gravity -----------------------------------------------------------------------------

TEST_F(GameTest, JumpRises32PixelsInEightTicksAndEndsInTheNinth) {
    FlatGround();
    player.x = 100;
    Press(VK_UP);  // held throughout: UP while rising changes nothing
    for (int t = 1; t <= 8; ++t) {
        GameTick();
        EXPECT_EQ(player.y, 384 - 4 * t) << "tick " << t;
        EXPECT_TRUE(player.jumping) << "tick " << t;
        EXPECT_EQ(player.jumpstate, 8 - t) << "tick " << t;
    }
    GameTick();
    EXPECT_FALSE(player.jumping);
    EXPECT_EQ(player.jumpstate, 0);
    EXPECT_EQ(player.y, 356);  // the rise is undone and gravity already acts in the ninth tick
}

TEST_F(GameTest, JumpPassesUpThroughSolidCells) {
    FlatGround();
    player.x = 96;
    Solid(11, 3);
    Solid(11, 4);
    Press(VK_UP);
    Ticks(8);
    EXPECT_EQ(player.y, 352);
}

TEST_F(GameTest, NoTakeOffWithoutGround) {
    ClearGrid();
    player.y = 200;
    Press(VK_UP);
    GameTick();
    EXPECT_FALSE(player.jumping);
    EXPECT_EQ(player.y, 204);
}

TEST_F(GameTest, GravityPullsFourPixelsPerTick) {
    FlatGround();
    player.y = 300;
    Ticks(5);
    EXPECT_EQ(player.y, 320);
    Ticks(100);
    EXPECT_EQ(player.y, 384);
}

TEST_F(GameTest, PitBottomHoldsThePlayerAndItCanJumpOut) {
    FlatGround();
    for (int c = 3; c <= 6; ++c) dungeon1[13][c] = dungeon1[14][c] = 0;
    player.x = 128;
    Ticks(40);
    EXPECT_EQ(player.y, 448);  // below the grid counts as solid ground
    Press(VK_UP);
    Ticks(8);
    EXPECT_EQ(player.y, 416);
}

TEST_F(GameTest, OpenSkyAboveAndWallsBeyondTheGridSides) {
    ClearGrid();
    EXPECT_FALSE(CellSolid(-1, 5));
    EXPECT_TRUE(CellSolid(15, 5));
    EXPECT_TRUE(CellSolid(5, -1));
    EXPECT_TRUE(CellSolid(5, 100));
    // At the world's left edge (0 - 4) / 32 truncates to column 0: the player walks on past
    // x 0 within the frame's ticks, until x - 4 reaches the wall left of column 0.
    FlatGround();
    player.x = 4;
    Press(VK_LEFT);
    Ticks(20);
    EXPECT_EQ(player.x, -28);
}

// ---- Firing -------------------------------------------------------------------------------------

struct CadenceCase {
    int weapon;
    int want_shots;  // over 30 ticks of SPACE held
};

class Cadence : public GameTest, public ::testing::WithParamInterface<CadenceCase> {};

TEST_P(Cadence, HoldingSpaceFiresEveryPauseCycles) {
    FlatGround();
    const CadenceCase& c = GetParam();
    weapons[c.weapon].active = true;
    weapons[c.weapon].ammo = 100;
    player.currentweapon = c.weapon;
    Press(VK_SPACE);
    Ticks(30);
    EXPECT_EQ(100 - weapons[c.weapon].ammo, c.want_shots);
}

// Weapon 0 waits 6 ticks, weapon 1 15, weapon 2 none.
INSTANTIATE_TEST_SUITE_P(Weapons, Cadence,
                         ::testing::Values(CadenceCase{0, 5}, CadenceCase{1, 2}, CadenceCase{2, 30}));

TEST_F(GameTest, NoShotWhileAllHundredBulletsFly) {
    FlatGround();
    for (int i = 0; i < MAX_BULLETS; ++i) bullets[i] = bullet_info{1000, 100, 0, 1, true};
    weapons[0].active = true;
    weapons[0].ammo = 5;
    Press(VK_SPACE);
    GameTick();
    EXPECT_EQ(weapons[0].ammo, 5);
    EXPECT_EQ(player.lastshot, 0);
    for (int i = 0; i < MAX_BULLETS; ++i) ASSERT_EQ(bullets[i].x, 1008) << i;
}

struct MuzzleCase {
    int direction, tilex, xoff, x, weapon;
    int want_start_x;
};

class Muzzle : public GameTest, public ::testing::WithParamInterface<MuzzleCase> {};

TEST_P(Muzzle, BulletStartsAtTheGunSide) {
    const MuzzleCase& c = GetParam();
    FlatGround();
    player.direction = c.direction;
    tilex = c.tilex;
    xoff = c.xoff;
    player.x = c.x;
    weapons[c.weapon].active = true;
    weapons[c.weapon].ammo = 3;
    player.currentweapon = c.weapon;
    bullets[0].active = true;  // the new bullet takes the first free entry
    bullets[0].x = 50;
    bullets[0].y = 100;
    bullets[0].direction = 1;
    Press(VK_SPACE);
    GameTick();
    const bullet_info& b = bullets[1];
    ASSERT_TRUE(b.active);
    const int speed = weapons[c.weapon].speed;  // it has flown one tick already
    EXPECT_EQ(b.x, c.want_start_x + (c.direction ? speed : -speed));
    EXPECT_EQ(b.y, 384 + 15);
    EXPECT_EQ(b.direction, c.direction);
    EXPECT_EQ(b.type, c.weapon);
    EXPECT_EQ(player.lastshot, weapons[c.weapon].pausecycles > 0 ? weapons[c.weapon].pausecycles - 1 : 0);
    EXPECT_FALSE(bullets[2].active);
}

INSTANTIATE_TEST_SUITE_P(Sides, Muzzle,
                         ::testing::Values(MuzzleCase{1, 0, 0, 100, 0, 132}, MuzzleCase{0, 0, 0, 100, 0, 100},
                                           MuzzleCase{1, 10, 12, 328, 2, 692},
                                           MuzzleCase{0, 10, 12, 328, 1, 660}));

// ---- Weapon selection -------------------------------------------------------------------------------

struct SelectCase {
    const char* name;
    bool owned[3];
    int ammo[3];
    bool keys[3];  // '1', '2', '3' held
    int start, want;
};

const SelectCase kSelectCases[] = {
    {"KeySelectsOwnedLoaded", {true, true, false}, {5, 5, 0}, {false, true, false}, 0, 1},
    {"KeyIgnoresUnowned", {true, false, false}, {5, 5, 0}, {false, true, false}, 0, 0},
    {"KeyIgnoresEmpty", {true, true, false}, {5, 0, 0}, {false, true, false}, 0, 0},
    {"LastKeyWins", {true, true, true}, {5, 5, 5}, {true, false, true}, 1, 2},
    {"EmptyGivesWayToWeapon2First", {false, false, false}, {0, 3, 5}, {false, false, false}, 0, 2},
    {"EmptyGivesWayToWeapon1", {false, false, false}, {0, 3, 0}, {false, false, false}, 0, 1},
    {"EmptyGivesWayToWeapon0Last", {true, false, false}, {4, 0, 0}, {false, false, false}, 2, 0},
    {"NoAmmunitionAnywhereKeepsChoice", {true, true, true}, {0, 0, 0}, {false, false, false}, 1, 1},
    {"LoadedChoiceStays", {false, true, true}, {0, 2, 9}, {false, false, false}, 1, 1},
};

class Select : public GameTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Select, AfterOneTick) {
    const SelectCase& c = GetParam();
    FlatGround();
    for (int i = 0; i < 3; ++i) {
        weapons[i].active = c.owned[i];
        weapons[i].ammo = c.ammo[i];
        if (c.keys[i]) Press('1' + i);
    }
    player.currentweapon = c.start;
    GameTick();
    EXPECT_EQ(player.currentweapon, c.want);
}

INSTANTIATE_TEST_SUITE_P(Weapons, Select, ::testing::ValuesIn(kSelectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, AmmunitionForAnUnownedWeaponMakesItFire) {
    FlatGround();
    weapons[1].ammo = 4;  // collected ammunition, weapon never picked up
    Press(VK_SPACE);
    GameTick();  // weapon 0 is empty: nothing fires; the change picks weapon 1
    EXPECT_EQ(player.currentweapon, 1);
    EXPECT_FALSE(bullets[0].active);
    GameTick();
    EXPECT_EQ(weapons[1].ammo, 3);
    EXPECT_TRUE(bullets[0].active);
    EXPECT_EQ(bullets[0].type, 1);
}

// ---- Restart key and the frame's tick loop --------------------------------------------------------------

TEST_F(GameTest, RRestartsTheCurrentLevelWithAFreshPlayer) {
    player.currentlevel = 1;
    GameInit();
    ASSERT_EQ(dungeon1[0][0], 1);
    player.hp = 3;
    weapons[0].active = true;
    weapons[0].ammo = 7;
    player.x = 200;
    dungeon1[0][0] = 9;
    Press('R');
    GameTick();
    EXPECT_FALSE(player.active);
    Release('R');
    GameTick();
    EXPECT_TRUE(player.active);
    EXPECT_EQ(player.hp, 10);
    EXPECT_FALSE(weapons[0].active);
    EXPECT_EQ(weapons[0].ammo, 0);
    EXPECT_EQ(player.currentlevel, 1);
    EXPECT_EQ(dungeon1[0][0], 1);  // reloaded
    EXPECT_EQ(player.x, 32);
    EXPECT_EQ(player.y, 384);
    EXPECT_EQ(TakeCloseRequests(), 0);
}

class PacedGame : public GameTest {
protected:
    world_setup::Settings SettingsFile() const override {
        world_setup::Settings s;
        s.pacing = true;
        s.mspf = 10;
        return s;
    }
};

TEST_F(PacedGame, FrameRunsEveryDueTickAndDrawsEvenWithNone) {
    headless::set_clock(1000);
    GameInit();
    player.x = 100;
    Press(VK_RIGHT);
    headless::advance_clock(5);
    GameUpdateScreen();
    EXPECT_EQ(Timer.Count, 0);
    EXPECT_EQ(player.x, 100);
    EXPECT_NE(headless::last_frame(), nullptr);
    headless::advance_clock(30);  // 35 ms since the period began: three ticks
    GameUpdateScreen();
    EXPECT_EQ(player.x, 112);
}

TEST_F(PacedGame, RestartInsideAFrameEndsItsTickLoop) {
    headless::set_clock(1000);
    GameInit();
    player.active = false;
    Press(VK_RIGHT);
    headless::advance_clock(35);
    GameUpdateScreen();
    // The restart's Timer_Init sets the count to 1: only the restarting tick ran.
    EXPECT_EQ(player.x, 36);
}

TEST_F(GameTest, EscapePostsACloseAndTheFrameStillCompletes) {
    Press(VK_ESCAPE);
    player.x = 100;
    Press(VK_RIGHT);
    GameUpdateScreen();
    EXPECT_EQ(TakeCloseRequests(), 1);
    EXPECT_EQ(player.x, 104);
    EXPECT_NE(headless::last_frame(), nullptr);
}

TEST_F(GameTest, SpaceOnTheTitleStartsOneGameInTheSameCall) {
    GameState = 1;
    player.hp = 0;
    Critical();
    EXPECT_EQ(GameState, 1);
    EXPECT_EQ(player.hp, 0);
    Press(VK_SPACE);
    Critical();
    EXPECT_EQ(GameState, 2);
    EXPECT_EQ(player.hp, 10);
    EXPECT_EQ(player.x, 32);
    player.hp = 5;
    Critical();  // SPACE now only fires (nothing to fire with)
    EXPECT_EQ(player.hp, 5);
    EXPECT_EQ(player.currentweapon, 0);
}

}  // namespace
