// The world state as JSON, written straight to a receiver (a file's text, or the digest),
// and the demo layer's view of the world (tublo::demo::program_world).
#include "world_state.h"

#include <cstdio>
#include <cstring>

#include "CONFIG.h"
#include "DS_FUNCT.h"
#include "TIMER.h"
#include "demo.h"
#include "tublo.h"

namespace world {
namespace {

// Writes `"name":value` pairs with the commas between them; a comma is owed before every
// member but the first of each object or array.
class Json {
public:
    Json(Put put, void* user) : put_(put), user_(user) {}

    // The key is written while depth_ still names the parent, so the parent's comma rule applies;
    // only then does the new level begin, owing no comma. name is null for an array element or the
    // outermost object. first_ has 8 slots and slot 0 is not used, so at most 7 levels may be
    // open; the state needs 3 (object, array, object).
    void open(const char* name, char bracket) {
        key(name);
        raw(&bracket, 1);
        first_[++depth_] = true;
    }
    // The caller must pass the bracket that matches its open. The parent's flag was cleared when
    // this level was opened, so the next sibling gets its comma.
    void close(char bracket) {
        raw(&bracket, 1);
        --depth_;
    }
    void field(const char* name, long long value) {
        key(name);
        // The longest long long takes 20 characters with its sign, plus the terminator, so 24 is
        // enough.
        char digits[24];
        int n = std::snprintf(digits, sizeof digits, "%lld", value);
        raw(digits, static_cast<size_t>(n));
    }
    void flag(const char* name, bool value) {
        key(name);
        value ? text("true") : text("false");
    }
    // value is copied without escaping and must hold no quotes, backslashes or control characters;
    // it needs no terminator, as size gives its length.
    void string(const char* name, const char* value, size_t size) {
        key(name);
        raw("\"", 1);
        raw(value, size);
        raw("\"", 1);
    }

private:
    void raw(const char* text, size_t size) { put_(text, size, user_); }
    void text(const char* text) { raw(text, std::strlen(text)); }
    // Runs before each value. With two fields in an object, the first finds first_ true, writes no
    // comma and clears it; the second finds it false and writes one. A null name leaves just the
    // comma.
    void key(const char* name) {
        if (depth_ > 0 && !first_[depth_]) raw(",", 1);
        if (depth_ > 0) first_[depth_] = false;
        if (name) {
            raw("\"", 1);
            text(name);
            raw("\":", 2);
        }
    }

    Put put_;
    void* user_;
    bool first_[8] = {};
    int depth_ = 0;
};

// Names and order here are part of the text that digest() hashes, so renaming, adding or moving a
// field changes the digests and demos recorded before would no longer match.
void player_fields(Json& j) {
    j.field("hp", player.hp);
    j.field("x", player.x);
    j.field("y", player.y);
    j.field("direction", player.direction);
    j.field("animnum", player.animnum);
    j.field("jumpstate", player.jumpstate);
    j.field("lastshot", player.lastshot);
    j.field("invonerablestate", player.invonerablestate);
    j.field("currentweapon", player.currentweapon);
    j.field("currentlevel", player.currentlevel);
    j.flag("jumping", player.jumping);
    j.flag("active", player.active);
    j.flag("invonerable", player.invonerable);
}

// The game's weapons: entries 0-2 of its table (which holds MAX_WEAPONS); the rest stay
// unused and are not shown.
constexpr int kGameWeapons = 3;

void weapon_fields(Json& j, const weapon_info& w) {
    j.field("pausecycles", w.pausecycles);
    j.field("ammo", w.ammo);
    j.field("sound", w.sound);
    j.field("damage", w.damage);
    j.field("speed", w.speed);
    j.flag("active", w.active);
}

// One character per tile keeps a row at LEVEL_COLS characters. Codes outside 0 to 11 all become
// '?', so a change from one such code to another does not show in the digest.
char tile_char(int code) {
    if (code >= 0 && code <= 9) return static_cast<char>('0' + code);
    if (code == 10) return 'a';
    if (code == 11) return 'b';
    return '?';
}

// The active entries of one of the game's tables, each with its index and `fields`.
template <class Entry, class Fields>
void active_entries(Json& j, const char* name, const Entry* table, int count, Fields fields) {
    j.open(name, '[');
    for (int i = 0; i < count; ++i) {
        // Inactive slots are skipped, so their leftover values do not reach the digest; a table
        // with no active entry gives an empty array.
        if (!table[i].active) continue;
        j.open(nullptr, '{');
        // The slot number is kept because skipping loses the position: the same monster in another
        // slot gives another digest.
        j.field("index", i);
        fields(table[i]);
        j.close('}');
    }
    j.close(']');
}

void objects(Json& j) {
    active_entries(j, "monsters", monsters, MAX_MONSTERS, [&](const monster_info& m) {
        j.field("hp", m.hp);
        j.field("x", m.x);
        j.field("y", m.y);
        j.field("direction", m.direction);
        j.field("animnum", m.animnum);
        j.field("jumpstate", m.jumpstate);
        j.flag("jumping", m.jumping);
        j.flag("engaged", m.engaged);
    });
    active_entries(j, "bullets", bullets, MAX_BULLETS, [&](const bullet_info& b) {
        j.field("x", b.x);
        j.field("y", b.y);
        j.field("type", b.type);
        j.field("direction", b.direction);
    });
    active_entries(j, "pickups", pickups, MAX_PICKUPS, [&](const pickup_info& p) {
        j.field("x", p.x);
        j.field("y", p.y);
        j.field("type", p.type);
    });
}

// Written whether or not `whole` is set, so the timer's readings count in the digest: a replay has
// to reproduce the clock as well as the play.
void timer_and_config(Json& j) {
    j.open("Timer", '{');
    j.field("StartTime", Timer.StartTime);
    j.field("EndTime", Timer.EndTime);
    j.field("LastMS", Timer.LastMS);
    j.field("FPS", Timer.FPS);
    j.field("MSPF", Timer.MSPF);
    j.field("Count", Timer.Count);
    j.field("CurrentFPS", Timer.CurrentFPS);
    j.flag("Active", Timer.Active);
    j.close('}');

    j.open("config", '{');
    j.flag("usemidi", config.usemidi);
    j.flag("usewav", config.usewav);
    j.flag("usecd", config.usecd);
    j.flag("useds", config.useds);
    j.flag("usetimer", config.usetimer);
    j.field("cdtrack", config.cdtrack);
    j.field("mspf", config.mspf);
    j.field("bpp", config.bpp);
    j.close('}');
}

// Fits the hash to the Put signature, so the text is hashed piece by piece and never held in
// memory.
void add_to_digest(const char* text, size_t size, void* user) {
    static_cast<tublo::demo::Fnv1a64*>(user)->add(text, size);
}

}  // namespace

void write_state_json(Put put, void* user, uint64_t frame, bool whole) {
    Json j(put, user);
    j.open(nullptr, '{');
    if (whole) j.field("frame", static_cast<long long>(frame));
    j.field("GameState", GameState);
    j.field("NumLevels", NumLevels);
    j.field("LevelLength", LevelLength);
    j.field("tilex", tilex);
    j.field("tiley", tiley);
    j.field("xoff", xoff);
    j.field("yoff", yoff);
    j.flag("can_scroll_left", can_scroll_left);
    j.flag("can_scroll_right", can_scroll_right);
    if (whole) {
        j.flag("DS_InitOK", DS_InitOK);
        j.flag("music_enabled", music_enabled);
    }

    j.open("player", '{');
    player_fields(j);
    j.close('}');

    j.open("weapons", '[');
    for (int i = 0; i < kGameWeapons; ++i) {
        j.open(nullptr, '{');
        weapon_fields(j, weapons[i]);
        j.close('}');
    }
    j.close(']');

    objects(j);

    j.open("dungeon1", '[');
    for (int r = 0; r < LEVEL_ROWS; ++r) {
        // No room for a terminator is needed, since the length is passed along with the row.
        char row[LEVEL_COLS];
        for (int c = 0; c < LEVEL_COLS; ++c) row[c] = tile_char(dungeon1[r][c]);
        j.string(nullptr, row, LEVEL_COLS);
    }
    j.close(']');

    timer_and_config(j);
    j.close('}');
}

// The frame argument of 0 is not written, because `whole` is false; equal worlds give equal
// digests at different frame counts.
uint64_t digest() {
    tublo::demo::Fnv1a64 hash;
    write_state_json(add_to_digest, &hash, 0, false);
    return hash.value();
}

// snprintf cuts text that does not fit in size and still terminates it, provided size is not 0.
void settings(char* out, size_t size) {
    std::snprintf(out, size, "pixeldepth %d usetimer %s targetmspf %d", config.bpp,
                  config.usetimer ? "true" : "false", config.mspf);
}

}  // namespace world

// Hands over the functions, not their results, so each call reads the game's globals as they are
// at that moment.
tublo::demo::World tublo::demo::program_world() { return {world::digest, world::settings}; }
