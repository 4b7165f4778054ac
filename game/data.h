// The records of one game in progress: the player, monsters, bullets, pickups and weapons.
// Plain structures of 32-bit ints and one-byte bools in a fixed field order; the tables
// that hold them live in the main module (tublo.h).
#pragma once

// ---- Sizes of the world ------------------------------------------------------------------
#define MAX_MONSTERS 100
#define MAX_BULLETS 100
#define MAX_PICKUPS 100
#define MAX_WEAPONS 10
#define LEVEL_ROWS 15
#define LEVEL_COLS 100
#define TILE_SIZE 32
#define SOLID_TILE 10  // codes from here on stop walkers and bullets

struct player_info {
    int hp;                // hit points, one heart each
    int x;                 // screen x of the top-left corner
    int y;                 // screen (and world) y of the top-left corner
    int direction;         // 0 left, 1 right
    int animnum;           // walking frame 0 or 1
    int jumpstate;         // rising ticks left in the jump
    int lastshot;          // ticks before the next shot is allowed
    int invonerablestate;  // invulnerable ticks left
    int currentweapon;     // index into weapons, 0 to 2
    int currentlevel;      // level being played, from 0
    bool jumping;          // rising; no falling meanwhile
    bool active;           // alive; cleared by death or R, restarting the level
    bool invonerable;      // monster contact does no harm
};

struct monster_info {
    int hp;         // 4 when placed
    int x;          // world x of the top-left corner
    int y;          // world y of the top-left corner
    int direction;  // 0 left, 1 right
    int animnum;    // walking frame 0 or 1
    int jumpstate;  // rising ticks left
    bool jumping;
    bool active;   // present in the level
    bool engaged;  // has noticed the player
};

struct bullet_info {
    int x;          // world x of the bullet point
    int y;          // world y of the point
    int type;       // weapon that fired it
    int direction;  // 0 flies left, 1 right
    bool active;
};

struct pickup_info {
    int x;     // world x of the top-left corner of its cell
    int y;     // world y of that corner
    int type;  // 0 heart, 1-3 weapons 0-2, 4-6 ammunition for weapons 0-2, 7 nothing
    bool active;
};

struct weapon_info {
    int pausecycles;  // ticks between shots
    int ammo;         // rounds left
    int sound;        // sound slot played for each shot
    int damage;       // hit points a bullet takes from a monster
    int speed;        // pixels a bullet flies per tick
    bool active;      // owned by the player
};
