// The world state as one JSON object, with the game's own names: the globals, the player,
// the weapons, the active monsters, bullets and pickups, the grid, the timer and settings.
#include <cstdio>
#include <string>

#include "CONFIG.h"
#include "DS_FUNCT.h"
#include "TIMER.h"
#include "outputs.h"
#include "tublo.h"

namespace replay {
namespace {

// Builds `"name":value,` pairs; the last comma is dropped when an object or array closes.
class Json {
public:
    void open(const char* name, char bracket) {
        key(name);
        text_ += bracket;
    }
    void close(char bracket) {
        if (!text_.empty() && text_.back() == ',') text_.pop_back();
        text_ += bracket;
        text_ += ',';
    }
    void field(const char* name, long long value) {
        key(name);
        text_ += std::to_string(value);
        text_ += ',';
    }
    void flag(const char* name, bool value) {
        key(name);
        text_ += value ? "true," : "false,";
    }
    void string(const char* name, const std::string& value) {
        key(name);
        text_ += '"' + value + "\",";
    }
    std::string finish() {
        if (!text_.empty() && text_.back() == ',') text_.pop_back();
        return text_;
    }

private:
    void key(const char* name) {
        if (name) {
            text_ += '"';
            text_ += name;
            text_ += "\":";
        }
    }
    std::string text_;
};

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

void weapon_fields(Json& j, const weapon_info& w) {
    j.field("pausecycles", w.pausecycles);
    j.field("ammo", w.ammo);
    j.field("sound", w.sound);
    j.field("damage", w.damage);
    j.field("speed", w.speed);
    j.flag("active", w.active);
}

char tile_char(int code) {
    if (code >= 0 && code <= 9) return static_cast<char>('0' + code);
    if (code == 10) return 'a';
    if (code == 11) return 'b';
    return '?';
}

}  // namespace

bool write_state(const std::string& path, uint64_t frame) {
    Json j;
    j.open(nullptr, '{');
    j.field("frame", static_cast<long long>(frame));
    j.field("GameState", GameState);
    j.field("NumLevels", NumLevels);
    j.field("LevelLength", LevelLength);
    j.field("tilex", tilex);
    j.field("tiley", tiley);
    j.field("xoff", xoff);
    j.field("yoff", yoff);
    j.flag("can_scroll_left", can_scroll_left);
    j.flag("can_scroll_right", can_scroll_right);
    j.flag("DS_InitOK", DS_InitOK);
    j.flag("music_enabled", music_enabled);

    j.open("player", '{');
    player_fields(j);
    j.close('}');

    j.open("weapons", '[');
    for (int i = 0; i < 3; ++i) {
        j.open(nullptr, '{');
        weapon_fields(j, weapons[i]);
        j.close('}');
    }
    j.close(']');

    j.open("monsters", '[');
    for (int i = 0; i < MAX_MONSTERS; ++i) {
        const monster_info& m = monsters[i];
        if (!m.active) continue;
        j.open(nullptr, '{');
        j.field("index", i);
        j.field("hp", m.hp);
        j.field("x", m.x);
        j.field("y", m.y);
        j.field("direction", m.direction);
        j.field("animnum", m.animnum);
        j.field("jumpstate", m.jumpstate);
        j.flag("jumping", m.jumping);
        j.flag("engaged", m.engaged);
        j.close('}');
    }
    j.close(']');

    j.open("bullets", '[');
    for (int i = 0; i < MAX_BULLETS; ++i) {
        const bullet_info& b = bullets[i];
        if (!b.active) continue;
        j.open(nullptr, '{');
        j.field("index", i);
        j.field("x", b.x);
        j.field("y", b.y);
        j.field("type", b.type);
        j.field("direction", b.direction);
        j.close('}');
    }
    j.close(']');

    j.open("pickups", '[');
    for (int i = 0; i < MAX_PICKUPS; ++i) {
        const pickup_info& p = pickups[i];
        if (!p.active) continue;
        j.open(nullptr, '{');
        j.field("index", i);
        j.field("x", p.x);
        j.field("y", p.y);
        j.field("type", p.type);
        j.close('}');
    }
    j.close(']');

    j.open("dungeon1", '[');
    for (int r = 0; r < LEVEL_ROWS; ++r) {
        std::string row(LEVEL_COLS, '?');
        for (int c = 0; c < LEVEL_COLS; ++c) row[c] = tile_char(dungeon1[r][c]);
        j.string(nullptr, row);
    }
    j.close(']');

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
    j.close('}');

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "tublo-replay: cannot write %s\n", path.c_str());
        return false;
    }
    std::string text = j.finish();
    text += '\n';
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "tublo-replay: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace replay
