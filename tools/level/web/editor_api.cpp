// tublo-level for the level editor in the browser (editor.html): its checks, the game's own
// loading of a level file, the file that starts the game at a level (for Play) and the
// game's sheets, called from the editor's workers (editor-worker.js) through these C
// functions. Built by scripts/build-editor.sh with the game and the layer on the headless
// host. A result stays valid until the next call; one call at a time.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "check.h"
#include "headless.h"
#include "layer.h"
#include "level_rows.h"
#include "new_file.h"
#include "sheets.h"
#include "win32/level_start.h"

namespace {

std::string g_result;
std::vector<uint32_t> g_pixels;
int g_width = 0, g_height = 0;

void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    headless::reset();
    tublo::reset_layer();
    headless::set_audio_capture(false);
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string rows_json(const std::vector<std::string>& rows) {
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i) out += (i ? "," : "") + quoted(rows[i]);
    return out + "]";
}

// A header's title as the editor shows it: without the blanks around it.
std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

}  // namespace

extern "C" {

// Every problem `tublo-level check` finds in the file named levels.dat, as JSON:
// {"lines": ["levels.dat:LINE:COLUMN: message", ...], "disagreement": ""}. `play` as check
// without --quick.
EMSCRIPTEN_KEEPALIVE const char* tl_check(const char* bytes, int size, int play) {
    start_once();
    const std::string file(bytes, static_cast<size_t>(size));
    const level_tool::CheckResult result = level_tool::check_levels(file, play != 0);
    g_result = "{\"lines\":[";
    const std::vector<std::string> lines = level_tool::located("levels.dat", file, result.problems);
    for (size_t i = 0; i < lines.size(); ++i) g_result += (i ? "," : "") + quoted(lines[i]);
    g_result += "],\"disagreement\":" + quoted(result.disagreement) + "}";
    return g_result.c_str();
}

// The file as the game loads it, for the editor to show: the text before the first '!' and
// each level the game can load (in number order) with its title, width and rows, JSON.
EMSCRIPTEN_KEEPALIVE const char* tl_open(const char* bytes, int size) {
    start_once();
    const std::string file(bytes, static_cast<size_t>(size));
    const tublo::levels::Scan scan = tublo::levels::scan(file);
    const std::string& text = scan.text.bytes;
    const size_t first = scan.marks.empty() ? text.size() : scan.marks.front().at;
    g_result = "{\"comment\":" + quoted(text.substr(0, first)) + ",\"levels\":[";
    bool any = false;
    for (int k = 0; k <= tublo::levels::kLastNumber; ++k) {
        if (!scan.loads(k)) continue;
        const tublo::levels::Level& level = *scan.levels[k];
        const level_tool::Loaded loaded = level_tool::load_with_game(file, k);
        int width = loaded.level_length == level_tool::kNoLength ? 0 : loaded.level_length + 21;
        width = std::max(1, std::min(width, level_tool::kColumns));
        std::vector<std::string> tiles(15), monsters(15, std::string(width, '0')),
            pickups(15, std::string(width, '0'));
        for (int r = 0; r < 15; ++r)
            for (int c = 0; c < width; ++c) tiles[r] += "0123456789ab"[loaded.grid[r][c] % 12];
        for (const level_tool::Thing& m : loaded.monsters)
            if (m.column < width) monsters[m.row][m.column] = static_cast<char>('1' + m.kind);
        for (const level_tool::Thing& p : loaded.pickups)
            if (p.column < width) pickups[p.row][p.column] = static_cast<char>('1' + p.kind);
        g_result += std::string(any ? "," : "") + "{\"number\":" + std::to_string(k) + ",\"title\":" +
                    quoted(trimmed(text.substr(level.title_begin, level.title_end - level.title_begin))) +
                    ",\"width\":" + std::to_string(width) + ",\"tiles\":" + rows_json(tiles) +
                    ",\"monsters\":" + rows_json(monsters) + ",\"pickups\":" + rows_json(pickups) + "}";
        any = true;
    }
    g_result += "]}";
    return g_result.c_str();
}

// The file the game plays from level `level` of `bytes` on (tublo --level): its bytes, with
// tl_size() their count; null, with the reason in tl_why(), when the game cannot start there.
EMSCRIPTEN_KEEPALIVE const char* tl_start_at(const char* bytes, int size, int level) {
    std::string why;
    const std::optional<std::string> started =
        tublo::levels::from_level(std::string_view(bytes, static_cast<size_t>(size)), level, &why);
    g_result = started ? *started : why;
    return started ? g_result.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE const char* tl_why() { return g_result.c_str(); }
EMSCRIPTEN_KEEPALIVE int tl_size() { return static_cast<int>(g_result.size()); }

// What `tublo-level new --width W` writes.
EMSCRIPTEN_KEEPALIVE const char* tl_new(int width) {
    g_result = level_tool::new_level_file(width);
    return g_result.c_str();
}

// Sheet `which` (level_tool::Sheet: tiles, player, monster, pickups) as 0x00RRGGBB pixels,
// tl_sheet_width() by tl_sheet_height().
EMSCRIPTEN_KEEPALIVE const uint32_t* tl_sheet(int which) {
    start_once();
    if (which < 0 || which > static_cast<int>(level_tool::Sheet::kPickups)) return nullptr;
    level_tool::Picture picture = level_tool::load_sheet(static_cast<level_tool::Sheet>(which));
    g_pixels = std::move(picture.pixels);
    g_width = picture.width;
    g_height = picture.height;
    return g_pixels.data();
}
EMSCRIPTEN_KEEPALIVE int tl_sheet_width() { return g_width; }
EMSCRIPTEN_KEEPALIVE int tl_sheet_height() { return g_height; }

}  // extern "C"
