// The end of each tick: bullets (edges of a monster's box, several monsters at one point,
// damage, solid cells, the level's ends), pickups (effects and zone), and the level end:
// the next level keeping hit points and weapons, the closing message, R and ESC there, and
// the last level held at the file's last level whatever the file's length.
#include "game_fixture.h"

#include <vector>

namespace {

// Tests place monsters and bullets straight into the game's global arrays. The helpers return
// references into those arrays, so a test reads the state the game left behind after MoveBullets,
// not a copy.
class Items : public GameTest {
protected:
    // The monster starts with 4 hit points, active and not yet engaged, so a single hit of damage
    // 1 shows as 3 and as engaged turning true.
    static monster_info& Monster(int i, int x, int y) {
        monsters[i] = monster_info{4, x, y, 0, 0, 0, false, true, false};
        return monsters[i];
    }
    // Mind the argument order: direction comes before type here, but type before direction in
    // bullet_info. Direction 1 flies right and 0 left; type 0 moves 8 pixels a tick.
    static bullet_info& Bullet(int i, int x, int y, int direction, int type) {
        bullets[i] = bullet_info{x, y, type, direction, true};
        return bullets[i];
    }
};

// ---- Bullets ------------------------------------------------------------------------------------------

struct HitCase {
    const char* name;
    // The box is 32 pixels a side, so it spans x 200 to 232 and y 96 to 128, and a point on an
    // edge is outside.
    int x_after, y;  // the bullet point after its step, against a monster box at (200, 96)
    bool hits;
};

const HitCase kHitCases[] = {
    {"OnLeftEdgeMisses", 200, 110, false},  {"OnePixelInHits", 201, 110, true},
    {"OnTopEdgeMisses", 210, 96, false},    {"OnePixelBelowTopHits", 210, 97, true},
    {"OnRightEdgeMisses", 232, 110, false}, {"LastPixelInsideHits", 231, 127, true},
};

class BulletHit : public Items, public ::testing::WithParamInterface<HitCase> {};

// MoveBullets steps the bullet before it tests for a hit, so the start is set 8 pixels back: for
// x_after 201 the bullet starts at 193. A hit has to engage the monster, take one point and spend
// the bullet; a miss must leave all three alone.
TEST_P(BulletHit, StrictlyInsideTheBox) {
    const HitCase& c = GetParam();
    ClearGrid();
    monster_info& m = Monster(0, 200, 96);
    bullet_info& b = Bullet(0, c.x_after - 8, c.y, 1, 0);
    MoveBullets();
    EXPECT_EQ(b.x, c.x_after);
    EXPECT_EQ(m.engaged, c.hits);
    EXPECT_EQ(m.hp, c.hits ? 3 : 4);
    EXPECT_EQ(b.active, !c.hits);
}

// The generator turns each row's name into the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Edges, BulletHit, ::testing::ValuesIn(kHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bullet lands on x 218, inside both boxes (200 to 232 and 190 to 222). Each monster drops
// from 4 to 2, so the search may not end at the first hit even though that hit spends the bullet.
TEST_F(Items, OneBulletDamagesEveryMonsterAtItsPoint) {
    ClearGrid();
    Monster(3, 200, 96);
    Monster(7, 190, 90);
    Bullet(0, 202, 110, 1, 2);  // damage 2, speed 16
    MoveBullets();
    EXPECT_EQ(monsters[3].hp, 2);
    EXPECT_EQ(monsters[7].hp, 2);
    EXPECT_FALSE(bullets[0].active);
}

// Three hits of damage 1 leave 1 of the 4 points and the monster still active; the fourth brings
// it to 0 and clears active. Slot 0 can be refilled for each shot because the one before was
// spent.
TEST_F(Items, FourHitsOfDamageOneOrOneOfTenKill) {
    ClearGrid();
    monster_info& m = Monster(0, 200, 96);
    for (int hit = 1; hit <= 3; ++hit) {
        Bullet(0, 218, 110, 0, 0);  // flies left 8, to 210
        MoveBullets();
        EXPECT_TRUE(m.active) << hit;
    }
    Bullet(0, 218, 110, 0, 0);
    MoveBullets();
    EXPECT_FALSE(m.active);
    monster_info& n = Monster(1, 200, 96);
    Bullet(0, 218, 110, 0, 1);
    MoveBullets();
    EXPECT_FALSE(n.active);
}

// The cell covers x 192 to 223 and the monster's box x 190 to 222, so x 202 lies in both. The lost
// hit point shows that the solid cell doesn't cancel the hit.
TEST_F(Items, BulletStoppedByASolidCellStillHitsInThatTick) {
    ClearGrid();
    Solid(3, 6);
    monster_info& m = Monster(0, 190, 96);
    bullet_info& b = Bullet(0, 194, 110, 1, 0);  // lands on x 202, inside cell (3, 6)
    MoveBullets();
    EXPECT_FALSE(b.active);
    EXPECT_EQ(m.hp, 3);
}

TEST_F(Items, SolidCellStopsABullet) {
    ClearGrid();
    Solid(3, 6);
    bullet_info& b = Bullet(0, 180, 110, 1, 0);
    MoveBullets();  // 188: column 5, sky
    EXPECT_TRUE(b.active);
    MoveBullets();  // 196: column 6
    EXPECT_FALSE(b.active);
}

// Both limits are inclusive: 0 and 1920 keep the bullet, and the next step to -8 or 1928 removes
// it.
TEST_F(Items, BulletsLeaveAtTheLevelsEnds) {
    ClearGrid();
    LevelLength = 39;  // 60 columns: 1920 pixels
    bullet_info& right = Bullet(0, 1912, 100, 1, 0);
    bullet_info& left = Bullet(1, 8, 100, 0, 0);
    MoveBullets();
    EXPECT_TRUE(right.active);  // at 1920: not beyond the width yet
    EXPECT_TRUE(left.active);   // at 0
    MoveBullets();
    EXPECT_FALSE(right.active);
    EXPECT_FALSE(left.active);  // at -8
}

// The step lands on 3200, which is column 100. With 21 columns more than LevelLength, as in the
// test above, the level would be 111 columns or 3552 pixels wide, so the level's end can't be what
// stops the bullet.
TEST_F(Items, BulletPastTheGridsRightSideStops) {
    ClearGrid();
    LevelLength = 90;  // wider than the grid: the wall beyond column 99 stops it
    bullet_info& b = Bullet(0, 3192, 100, 1, 0);
    MoveBullets();
    EXPECT_FALSE(b.active);
}

// ---- Pickups ------------------------------------------------------------------------------------------

struct EffectCase {
    // Types 1 to 3 give weapon type - 1 with its rounds, types 4 to 6 only the rounds for weapon
    // type - 4; type 0 adds a hit point, and type 7 changes nothing yet is still used up.
    int type;
    // This and the fields below are the whole state expected afterwards, not the change.
    int hp;
    bool owned[3];
    int ammo[3];
};

// From a fresh life: 10 hit points, nothing owned, no ammunition.
const EffectCase kEffectCases[] = {
    {0, 11, {false, false, false}, {0, 0, 0}},  {1, 10, {true, false, false}, {15, 0, 0}},
    {2, 10, {false, true, false}, {0, 4, 0}},   {3, 10, {false, false, true}, {0, 0, 30}},
    {4, 10, {false, false, false}, {15, 0, 0}}, {5, 10, {false, false, false}, {0, 4, 0}},
    {6, 10, {false, false, false}, {0, 0, 30}}, {7, 10, {false, false, false}, {0, 0, 0}},
};

class PickupEffect : public Items, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(PickupEffect, Collected) {
    const EffectCase& c = GetParam();
    pickups[5] = pickup_info{PlayerWorldX(), player.y, c.type, true};
    DetectPickups();
    EXPECT_FALSE(pickups[5].active);
    EXPECT_EQ(player.hp, c.hp);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(weapons[i].active, c.owned[i]) << "weapon " << i;
        EXPECT_EQ(weapons[i].ammo, c.ammo[i]) << "weapon " << i;
    }
    EXPECT_EQ(player.currentweapon, 0);  // collecting selects nothing
}

// Without a name generator the tests are numbered by row, which here equals the pickup type.
INSTANTIATE_TEST_SUITE_P(Types, PickupEffect, ::testing::ValuesIn(kEffectCases));

// Type 2 brings 4 rounds, added to the 2 already there rather than replacing them.
TEST_F(Items, WeaponPickupForAnOwnedWeaponAddsItsRounds) {
    weapons[1].active = true;
    weapons[1].ammo = 2;
    pickups[0] = pickup_info{PlayerWorldX(), player.y, 2, true};
    DetectPickups();
    EXPECT_TRUE(weapons[1].active);
    EXPECT_EQ(weapons[1].ammo, 6);
}

struct ZoneCase {
    const char* name;
    // Offset of the pickup from the player. Unlike a bullet's hit, the limits count as touching:
    // dx from -32 to 32 and dy from 0 to 32, with nothing collected from above.
    int dx, dy;
    bool collected;
};

const ZoneCase kZoneCases[] = {
    {"TouchingRight", 32, 0, true},  {"GapRight", 33, 0, false},      {"TouchingLeft", -32, 0, true},
    {"GapLeft", -33, 0, false},      {"ThirtyTwoBelow", 0, 32, true}, {"ThirtyThreeBelow", 0, 33, false},
    {"OnePixelAbove", 0, -1, false},
};

class PickupZone : public Items, public ::testing::WithParamInterface<ZoneCase> {};

// The view is scrolled, so the pickup is placed from PlayerWorldX() and not from the on-screen
// player.x. Type 0 makes a collection visible as one extra hit point.
TEST_P(PickupZone, SameShapeAsMonsterContact) {
    const ZoneCase& c = GetParam();
    tilex = 7;
    xoff = 12;
    player.x = 300;
    player.y = 256;
    pickups[0] = pickup_info{PlayerWorldX() + c.dx, 256 + c.dy, 0, true};
    DetectPickups();
    EXPECT_EQ(pickups[0].active, !c.collected);
    EXPECT_EQ(player.hp, c.collected ? 11 : 10);
}

INSTANTIATE_TEST_SUITE_P(Boxes, PickupZone, ::testing::ValuesIn(kZoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Level end ---------------------------------------------------------------------------------------

TEST_F(Items, NextLevelKeepsHitPointsWeaponsAndAmmunition) {
    // NumLevels holds the index of the last level, not the count: a file of three levels gives 2.
    ASSERT_EQ(NumLevels, 2);
    player.hp = 7;
    weapons[1].active = true;
    weapons[1].ammo = 3;
    player.currentweapon = 1;
    tilex = 79;
    xoff = 32;
    player.x = 601;
    Monster(0, 500, 100);
    Bullet(0, 900, 100, 1, 1);
    DetectMisc();
    EXPECT_EQ(player.currentlevel, 1);
    // FlatLevels puts each level's own number in this cell, so it proves that the new grid was
    // loaded and not just the level counter raised.
    EXPECT_EQ(dungeon1[0][0], 1);
    EXPECT_EQ(player.x, 32);
    EXPECT_EQ(tilex, 0);
    EXPECT_EQ(xoff, 0);
    EXPECT_EQ(player.hp, 7);
    EXPECT_TRUE(weapons[1].active);
    EXPECT_EQ(weapons[1].ammo, 3);
    EXPECT_EQ(player.currentweapon, 1);
    EXPECT_FALSE(monsters[0].active);
    EXPECT_FALSE(bullets[0].active);
    player.x = 600;  // at 600 the level goes on
    DetectMisc();
    EXPECT_EQ(player.currentlevel, 1);
}

// The frame as presented, rows y0 to y1 (exclusive).
std::vector<uint32_t> FrameRows(int y0, int y1) {
    // The frame is 640 pixels wide, so row 208 starts at pixel 133120. The rows are copied out so
    // they can be compared with a later frame; with no frame yet the result is empty, which the
    // caller has to rule out before comparing.
    const uint32_t* f = headless::last_frame();
    if (!f) return {};
    return std::vector<uint32_t>(f + y0 * 640, f + y1 * 640);
}

TEST_F(Items, ClosingMessageShowsAfterTheLastLevelAndHoldsIt) {
    player.currentlevel = 2;
    GameInit();
    tilex = 79;
    xoff = 32;
    // At 600 the level still goes on, which gives a picture without the message from the same
    // scroll position.
    player.x = 600;
    GameUpdateScreen();
    const std::vector<uint32_t> plain = FrameRows(208, 256);
    const std::vector<uint32_t> plain_left = FrameRows(0, 208);
    player.x = 601;
    GameUpdateScreen();
    EXPECT_EQ(player.currentlevel, 2);
    EXPECT_EQ(player.x, 601);
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(FrameRows(208, 256), plain);     // the two lines of text
    EXPECT_EQ(FrameRows(0, 208), plain_left);  // nothing else changed above them
    EXPECT_EQ(TakeCloseRequests(), 0);
}

TEST_F(Items, EscapeOnTheClosingMessageCloses) {
    player.currentlevel = 2;
    player.x = 601;
    Press(VK_ESCAPE);
    DetectMisc();
    EXPECT_EQ(TakeCloseRequests(), 1);
    EXPECT_EQ(player.currentlevel, 2);
}

// Hit points, weapon and level are all set away from their starting values, so each check can tell
// a new game from one merely resumed.
TEST_F(Items, RestartKeyOnTheClosingMessageStartsANewGame) {
    player.currentlevel = 2;
    GameInit();
    player.hp = 4;
    weapons[2].active = true;
    weapons[2].ammo = 12;
    player.x = 601;
    Press('R');
    GameTick();  // the restart key clears active first; the new game sets it again
    EXPECT_EQ(player.currentlevel, 0);
    EXPECT_TRUE(player.active);
    EXPECT_EQ(player.hp, 10);
    EXPECT_FALSE(weapons[2].active);
    EXPECT_EQ(player.x, 32);
    EXPECT_EQ(dungeon1[0][0], 0);
}

// ---- Files with other numbers of levels ----------------------------------------------------------------

class LevelCount : public GameTest, public ::testing::WithParamInterface<int> {
protected:
    std::string LevelFile() const override { return tublo_test::FlatLevels(GetParam()); }
};

// For 1, 3 and 5 levels the last index is 0, 2 and 4; moving past it would leave the file's
// levels.
TEST_P(LevelCount, ClosingMessageHoldsTheFilesLastLevel) {
    const int last = GetParam() - 1;
    ASSERT_EQ(NumLevels, last);
    player.currentlevel = last;
    player.x = 601;
    DetectMisc();
    EXPECT_EQ(player.currentlevel, last);
    EXPECT_EQ(TakeCloseRequests(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, LevelCount, ::testing::Values(1, 3, 5));

class OneLevel : public GameTest {
protected:
    std::string LevelFile() const override { return tublo_test::FlatLevels(1); }
};

// Level 0 is both first and last here. Setting x back to 500 takes the player below the 600 limit,
// so the tick handles the death and not the closing message.
TEST_F(OneLevel, WalkingBackAndDyingReplaysTheOnlyLevel) {
    player.x = 601;
    DetectMisc();
    player.x = 500;  // walked back out of the closing message
    player.active = false;
    GameTick();
    EXPECT_TRUE(player.active);
    EXPECT_EQ(player.currentlevel, 0);
    EXPECT_EQ(TakeCloseRequests(), 0);  // level 0 loaded: the game goes on
}

class FiveLevels : public GameTest {
protected:
    std::string LevelFile() const override { return tublo_test::FlatLevels(5); }
};

// Index 2 ends a file of three levels but not this one, so the limit has to come from the file.
TEST_F(FiveLevels, LevelsGoOnPastTheThird) {
    player.currentlevel = 2;
    player.x = 601;
    DetectMisc();
    EXPECT_EQ(player.currentlevel, 3);
    EXPECT_EQ(dungeon1[0][0], 3);
    EXPECT_EQ(TakeCloseRequests(), 0);
}

}  // namespace
