// Monster behaviour: noticing only while facing the player and at least partly on screen,
// wall stops, jumps towards a higher player, falling, the asymmetric contact zone, two
// monsters in one tick, the invulnerable spell, and death with the level's restart.
#include "game_fixture.h"

namespace {

class Monsters : public GameTest {
protected:
    static monster_info& Place(int i, int x, int y, int direction) {
        monsters[i] = monster_info{4, x, y, direction, 0, 0, false, true, false};
        return monsters[i];
    }
    // Solid everywhere: nobody falls, jumps or walks; only contact and noticing act.
    static void AllSolid() {
        for (auto& row : dungeon1)
            for (int& cell : row) cell = 11;
    }
};

// ---- Noticing -----------------------------------------------------------------------------------

struct NoticeCase {
    const char* name;
    int direction;
    int sx;  // monster's screen x
    bool want_engaged;
};

// The player stands at screen x 320, so a monster at sx < 320 is to its left.
const NoticeCase kNoticeCases[] = {
    {"FacingRightPartlyOnLeftEdge", 1, -31, true}, {"FacingRightJustOffLeftEdge", 1, -32, false},
    {"FacingLeftPartlyOnRightEdge", 0, 639, true}, {"FacingLeftJustOffRightEdge", 0, 640, false},
    {"FacingAwayToTheLeft", 0, 100, false},        {"FacingAwayToTheRight", 1, 500, false},
};

class Notice : public Monsters, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(Notice, OneTick) {
    const NoticeCase& c = GetParam();
    FlatGround();
    tilex = 10;  // the view's offsets take part in the screen position
    xoff = 8;
    player.x = 320;
    Place(0, tilex * 32 + xoff + c.sx, 100, c.direction);  // far above: no contact
    MoveMonsters();
    EXPECT_EQ(monsters[0].engaged, c.want_engaged);
}

INSTANTIATE_TEST_SUITE_P(Facing, Notice, ::testing::ValuesIn(kNoticeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Monsters, UnawareMonsterFacingAwayNeverMovesSideways) {
    FlatGround();
    player.x = 300;
    monster_info& m = Place(0, 200, 384, 0);
    for (int i = 0; i < 50; ++i) MoveMonsters();
    EXPECT_EQ(m.x, 200);
    EXPECT_FALSE(m.engaged);
}

// ---- Walking into walls ------------------------------------------------------------------------------

TEST_F(Monsters, WalkingRightStops36ShortOfAWall) {
    FlatGround();
    Solid(12, 8);
    player.x = 600;
    player.y = 384;
    monster_info& m = Place(0, 32 * 8 - 44, 384, 1);
    m.engaged = true;
    for (int i = 0; i < 20; ++i) MoveMonsters();
    EXPECT_EQ(m.x, 32 * 8 - 36);
}

TEST_F(Monsters, WalkingLeftStops34PastAWall) {
    FlatGround();
    Solid(12, 2);
    player.x = 0;
    player.y = 384;
    monster_info& m = Place(0, 32 * 2 + 44, 384, 0);
    m.engaged = true;
    for (int i = 0; i < 20; ++i) MoveMonsters();
    EXPECT_EQ(m.x, 32 * 2 + 34);
}

TEST_F(Monsters, ChaseIsTwoPixelsAStepAndStopsLevelWithThePlayer) {
    FlatGround();
    player.x = 300;
    monster_info& m = Place(0, 290, 384, 1);
    m.engaged = true;
    MoveMonsters();
    EXPECT_EQ(m.x, 292);
    EXPECT_EQ(m.animnum, 1);
    m.x = 300;  // level with the player's world x: no sideways step
    player.invonerable = true;
    MoveMonsters();
    EXPECT_EQ(m.x, 300);
}

// ---- Jumping and falling ---------------------------------------------------------------------------

TEST_F(Monsters, EngagedMonsterJumpsTowardsAHigherPlayer) {
    FlatGround();
    player.x = 300;
    player.y = 200;
    monster_info& m = Place(0, 300, 384, 1);  // level with the player's x: it only jumps
    m.engaged = true;
    for (int t = 1; t <= 8; ++t) {
        MoveMonsters();
        EXPECT_EQ(m.y, 384 - 4 * t) << "tick " << t;  // no falling while rising
    }
    MoveMonsters();
    EXPECT_FALSE(m.jumping);
    EXPECT_EQ(m.y, 356);  // the ninth tick ends the rise and it falls at once
}

TEST_F(Monsters, EveryMonsterFallsUnawareOrNot) {
    FlatGround();
    player.x = 600;
    monster_info& m = Place(0, 100, 300, 0);  // facing away, in the air
    MoveMonsters();
    EXPECT_EQ(m.y, 304);
    for (int i = 0; i < 40; ++i) MoveMonsters();
    EXPECT_EQ(m.y, 384);
    EXPECT_FALSE(m.engaged);
}

TEST_F(Monsters, NothingFallsOutOfTheWorld) {
    ClearGrid();
    player.x = 600;
    monster_info& m = Place(0, 100, 300, 0);
    for (int i = 0; i < 100; ++i) MoveMonsters();
    EXPECT_EQ(m.y, 448);
}

// ---- Contact ---------------------------------------------------------------------------------------

struct ContactCase {
    const char* name;
    int dx, dy;  // monster minus player (world x, y)
    bool hurts;
};

const ContactCase kContactCases[] = {
    {"TouchingOnTheRight", 32, 0, true},
    {"GapOnTheRight", 33, 0, false},
    {"TouchingOnTheLeft", -32, 0, true},
    {"GapOnTheLeft", -33, 0, false},
    {"Level", 0, 0, true},
    {"ThirtyTwoBelow", 0, 32, true},
    {"ThirtyThreeBelow", 0, 33, false},
    {"OnePixelAboveOverlapping", 0, -1, false},
    {"CornerBelowLeft", -32, 32, true},
};

class Contact : public Monsters, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(Contact, Zone) {
    const ContactCase& c = GetParam();
    AllSolid();
    tilex = 3;
    player.x = 320;
    player.y = 200;
    // Facing away (or level with the player's x) so that noticing cannot engage it.
    monster_info& m = Place(0, PlayerWorldX() + c.dx, 200 + c.dy, c.dx < 0 ? 0 : 1);
    MoveMonsters();
    EXPECT_EQ(player.hp, c.hurts ? 9 : 10);
    EXPECT_EQ(player.invonerable, c.hurts);
    EXPECT_EQ(player.invonerablestate, c.hurts ? 20 : 0);
    EXPECT_EQ(m.engaged, c.hurts);
}

INSTANTIATE_TEST_SUITE_P(Boxes, Contact, ::testing::ValuesIn(kContactCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Monsters, SecondMonsterInTheSameTickFindsThePlayerProtected) {
    AllSolid();
    player.x = 320;
    player.y = 200;
    Place(0, 320, 200, 1);
    Place(1, 320, 200, 1);
    MoveMonsters();
    EXPECT_EQ(player.hp, 9);
    EXPECT_TRUE(monsters[0].engaged);
    EXPECT_FALSE(monsters[1].engaged);
}

TEST_F(Monsters, ProtectionLastsTwentyTicksAfterTheHit) {
    AllSolid();
    player.x = 320;
    player.y = 200;
    Place(0, 320, 200, 1);
    GameTick();
    EXPECT_EQ(player.hp, 9);
    Ticks(20);
    EXPECT_EQ(player.hp, 9);
    EXPECT_TRUE(player.invonerable);
    GameTick();  // the 21st tick after the hit
    EXPECT_EQ(player.hp, 8);
}

TEST_F(Monsters, LastHitPointEndsTheLifeAndTheLevelRestarts) {
    player.currentlevel = 1;
    GameInit();
    AllSolid();
    player.hp = 1;
    player.x = 320;
    player.y = 200;
    Place(0, 320, 200, 1);
    GameTick();
    EXPECT_EQ(player.hp, 0);
    EXPECT_FALSE(player.active);
    GameTick();
    EXPECT_TRUE(player.active);
    EXPECT_EQ(player.hp, 10);
    EXPECT_EQ(player.x, 32);
    EXPECT_EQ(player.y, 384);
    EXPECT_EQ(player.currentlevel, 1);
    EXPECT_EQ(dungeon1[0][0], 1);  // level 1 loaded afresh
    EXPECT_FALSE(monsters[0].active);
}

}  // namespace
