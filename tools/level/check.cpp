// The checks of tublo-level check (see check.h): the file's '!' and level numbers, then each
// level the game can load, row by row, then playing it.
#include "check.h"

#include <algorithm>
#include <cstdio>

#include "CONFIG.h"
#include "finish.h"
#include "level_rows.h"
#include "tublo.h"
#include "win32/level_start.h"

namespace level_tool {
namespace {

using tublo::levels::Level;
using tublo::levels::Mark;
using tublo::levels::Scan;

std::string number(int n) { return std::to_string(n); }

// A byte as a message shows it: 'x' when it prints, else its value.
std::string shown(char c) {
    if (c == '\t') return "'\\t'";
    if (c >= 0x20 && c < 0x7f) return std::string("'") + c + "'";
    char hex[16];
    std::snprintf(hex, sizeof hex, "byte 0x%02X", static_cast<unsigned char>(c));
    return hex;
}

const char* codes_of(Block block) {
    switch (block) {
        case Block::kTiles:
            return "tile codes are 0 to 9, a and b";
        case Block::kMonsters:
            return "monster codes are 0, 1 and 2";
        default:
            return "pickup codes are 0 to 8";
    }
}

struct Checker {
    explicit Checker(const std::string& f) : file(f), scan(tublo::levels::scan(f)) {
        for (size_t at = f.find('\n'); at != std::string::npos; at = f.find('\n', at + 1))
            feeds.push_back(at);
    }
    const std::string& file;
    Scan scan;
    std::vector<size_t> feeds;  // where the file's line feeds are
    std::vector<Problem> problems;
    std::vector<size_t> order;  // of each problem: said first, listed first where two share a byte
    size_t next = 0;            // the next problem's place in that order

    // The file offset of a byte of the scan's text (its end: the end of the data).
    size_t raw(size_t at) const {
        if (at < scan.text.raw.size()) return scan.text.raw[at];
        return scan.text.cut ? *scan.text.cut : file.size();
    }
    void add(size_t at, std::string message) { add_in(next++, at, std::move(message)); }
    void add_in(size_t place, size_t at, std::string message) {
        problems.push_back(Problem{raw(at), std::move(message)});
        order.push_back(place);
    }

    int line_of(size_t at) const {
        return 1 + static_cast<int>(std::lower_bound(feeds.begin(), feeds.end(), raw(at)) - feeds.begin());
    }

    // The marks are in file order: found by halving, as a file can hold thousands.
    const Mark* mark_at(size_t at) const {
        const auto m = std::lower_bound(scan.marks.begin(), scan.marks.end(), at,
                                        [](const Mark& mark, size_t where) { return mark.at < where; });
        return m != scan.marks.end() && m->at == at ? &*m : nullptr;
    }
    // A '!' at the start of a line followed by a digit: a header as the file means it.
    bool header_at(size_t at) const {
        const std::string& bytes = scan.text.bytes;
        const Mark* m = mark_at(at);
        return m && (at == 0 || bytes[at - 1] == '\n') && at + 1 < bytes.size() && bytes[at + 1] >= '0' &&
               bytes[at + 1] <= '9';
    }

    void check_marks();
    void check_numbers();
    void check_level(const LevelRows& rows, bool play);
};

void Checker::check_marks() {
    const std::string& bytes = scan.text.bytes;
    int count = 0;
    for (size_t at = bytes.find('!'); at != std::string::npos; at = bytes.find('!', at + 1)) {
        ++count;
        const Mark* m = mark_at(at);
        const bool first = m && m->number >= 0 && scan.levels[m->number]->mark == at;
        if (header_at(at)) {
            if (!first)
                add(at, "level " + number(m->number) + " again: the game loads only the first one, on line " +
                            number(line_of(scan.levels[m->number]->mark)));
        } else if (first) {
            add(at, "stray '!': the game takes it for the header of level " + number(m->number));
        } else {
            add(at, "stray '!': the game counts it as a level");
        }
        // The game goes on looking for levels up to the count, but a header names 0 to 9 only.
        if (count == tublo::levels::kLastNumber + 2)
            add(at, "the file counts " + number(scan.exclamations) +
                        " levels, one for each '!': after level 9 "
                        "the game looks for a level 10, which no header can name, and quits");
    }
    if (scan.text.cut && *scan.text.cut + 1 < file.size())
        add(scan.text.bytes.size(), "a 0x1A byte ends the file for the game: what follows is never read");
}

void Checker::check_numbers() {
    const int last = scan.last_level();
    int first_missing = -1;
    int run = -1;  // the first of the levels missing one after the other up to k
    for (int k = 0; k <= tublo::levels::kLastNumber + 1; ++k) {
        const bool in_file = k <= tublo::levels::kLastNumber;
        const std::optional<Level>* level = in_file ? &scan.levels[k] : nullptr;
        if (level && *level && !(*level)->header_ends)
            add((*level)->mark,
                "level " + number(k) + "'s header line does not end: the game cannot load it");
        // Level 0 is loaded at start-up whatever the count.
        const bool wanted = in_file && (k <= last || k == 0) && !scan.loads(k);
        if (wanted && first_missing < 0) first_missing = k;
        if (wanted && !*level) {
            if (run < 0) run = k;
            continue;
        }
        if (run < 0) continue;
        if (run == 0) {
            add(0, "no level 0: the game cannot start");
        } else {
            size_t after = 0;  // the header of the level below them
            for (int below = run - 1; below >= 0; --below)
                if (scan.loads(below)) {
                    after = scan.levels[below]->mark;
                    break;
                }
            const std::string which = run == k - 1
                                          ? "level " + number(run) + " is"
                                          : "levels " + number(run) + " to " + number(k - 1) + " are";
            add(after,
                which + " missing: the file counts levels 0 to " + number(last) + ", one for each '!'");
        }
        run = -1;
    }
    for (int k = 0; k <= tublo::levels::kLastNumber; ++k) {
        if (!scan.loads(k)) continue;
        const size_t mark = scan.levels[k]->mark;
        if (k > last)
            add(mark, "level " + number(k) + " is never played: the file counts levels 0 to " + number(last) +
                          " only, one for each '!'");
        else if (first_missing >= 0 && first_missing < k)
            add(mark, "level " + number(k) + " is never played: the game quits at the missing level " +
                          number(first_missing));
    }
}

// The byte of column `column` of a tile row, or the row's end when it is shorter.
size_t tile_at(const LevelRows& rows, int row, int column) {
    if (row >= static_cast<int>(rows.rows.size())) return rows.rows.empty() ? 0 : rows.rows.back().end;
    const Row& r = rows.rows[row];
    return column < static_cast<int>(r.columns.size()) ? r.columns[column].at : r.end;
}

// Rows next to each other in a block that are too wide or too narrow by the same count are
// one problem ("tile rows 0 to 14: ..."), said at the first of them.
struct RowRun {
    RowRun(Checker* c, std::string name) : checker(c), level(std::move(name)) {}
    Checker* checker;
    std::string level;
    const Row* first = nullptr;
    int last_row = 0, columns = 0;
    size_t at = 0, place = 0;
    std::string what;

    void note(const Row& row, size_t where, int count, const std::string& said) {
        if (first && first->block == row.block && last_row + 1 == row.row && columns == count &&
            what == said) {
            last_row = row.row;
            return;
        }
        flush();
        first = &row;
        last_row = row.row;
        columns = count;
        at = where;
        what = said;
        place = checker->next++;  // before what the row's bytes say
    }
    void flush() {
        if (!first) return;
        const std::string rows = first->row == last_row
                                     ? " row " + number(last_row)
                                     : " rows " + number(first->row) + " to " + number(last_row);
        checker->add_in(place, at,
                        level + ", " + block_name(first->block) + rows + ": " + number(columns) + what);
        first = nullptr;
    }
};

void Checker::check_level(const LevelRows& rows, bool play) {
    const Level& level = *scan.levels[rows.number];
    const std::string name = "level " + number(rows.number);
    const int width = rows.width;
    const bool wide_known = width != kNoLength;
    if (!level.complete) {
        int ended = 0;
        for (const Row& row : rows.rows) ended += row.ended;
        add(level.end, name + " ends early: the file ends in " +
                           block_name(static_cast<Block>(ended / tublo::levels::kRows)) + " row " +
                           number(ended % tublo::levels::kRows) + "; the rows after it are missing");
    }
    if (wide_known && width < 21)
        add(level.mark, name + " is " + number(width) +
                            " columns wide: a level needs at least 21, a screen and one more");

    int things[3] = {};
    RowRun widths{this, name};
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const Row& row = rows.rows[i];
        const std::string where = name + ", " + block_name(row.block) + " row " + number(row.row) + ": ";
        if (header_at(row.begin)) {
            // The rest of the level is what follows the header, read as rows: nothing in it
            // says more than this.
            widths.flush();
            add(row.begin,
                name + " has only " + number(static_cast<int>(i)) +
                    " of its 45 rows before this header: the game reads the header as one of them");
            return;
        }
        std::vector<Byte> odd;  // a '!' is said once, as a stray
        for (const Byte& b : row.skipped)
            if (b.value != '!') odd.push_back(b);
        if (odd.size() == 1)
            add(odd[0].at, where + "unknown " + block_name(row.block) + " code " + shown(odd[0].value) +
                               "; the game skips it (" + codes_of(row.block) + ")");
        else if (odd.size() > 1)
            add(odd[0].at, where + "unknown " + block_name(row.block) + " codes " + shown(odd[0].value) +
                               " and " + number(static_cast<int>(odd.size()) - 1) +
                               " more; the game skips them (" + codes_of(row.block) + ")");
        const int columns = static_cast<int>(row.columns.size());
        if (columns > kColumns)
            widths.note(row, row.columns[kColumns].at, columns,
                        " columns; the game drops those past column 99");
        else if (row.ended && wide_known && columns != width)
            widths.note(row, columns > width ? row.columns[width].at : row.end, columns,
                        " columns; the level is " + number(width) + " wide, as its last tile row");
        else
            widths.flush();
        if (row.block == Block::kTiles) continue;
        const char* thing = row.block == Block::kMonsters ? "a monster" : "a pickup";
        int& placed = things[static_cast<int>(row.block)];
        for (int c = 0; c < columns; ++c) {
            const Byte& b = row.columns[c];
            if (b.value == '0') continue;
            if (c >= kColumns) {
                add(b.at, where + thing + " past column 99; the game drops it");
                continue;
            }
            if (++placed == kMaxThings + 1)
                add(b.at, name + ": a 101st " + (thing + 2) + "; the game drops it and every one after it");
            if (wide_known && c >= width)
                add(b.at, where + thing + " past the level's right end (column " + number(c) +
                              "; the level is " + number(width) + " wide)");
            else if (CellSolid(row.row, c))
                add(b.at, where + thing + " inside a wall (column " + number(c) + ")");
        }
    }

    widths.flush();

    // Where every life starts: screen (32, 384), column 1 of row 12, on the game's own tests.
    if (rows.rows.size() > 12 && CellSolid(12, 1))
        add(tile_at(rows, 12, 1), name + ", tile row 12: the start (column 1) is inside a wall");
    if (rows.rows.size() > 13 && !OnGround(32, 384, 0, 0))
        add(tile_at(rows, 13, 1),
            name + ", tile row 13: no ground under the start (columns 1 and 2); the player falls from it");

    if (!play || !level.complete || !wide_known || width < 21) return;
    const std::optional<std::string> alone = tublo::levels::renumbered(scan, {rows.number}, 1);
    const Finish finish = try_to_finish(*alone);
    if (!finish.way)
        add(level.mark,
            name + ": no way to the right end: walking and jumping, the player gets no further than column " +
                number(finish.furthest_column));
    else if (!finish.finished)
        add(level.mark,
            name +
                ": the autoplay bot found no way past the monsters to the right end; it got as far as "
                "column " +
                number(finish.furthest_column));
}

}  // namespace

CheckResult check_levels(const std::string& file, bool play) {
    Checker checker(file);
    CheckResult result;
    checker.check_marks();
    checker.check_numbers();
    load_with_game(file, 0);
    if (GetNumberofLevels() != checker.scan.last_level())
        result.disagreement = "the level count differs from the game's";
    for (int k = 0; k <= tublo::levels::kLastNumber && result.disagreement.empty(); ++k) {
        const Loaded game = load_with_game(file, k);
        if (!checker.scan.loads(k)) {
            if (game.ok)
                result.disagreement = "the game loads a level " + number(k) + " the reader does not see";
            continue;
        }
        const LevelRows rows = read_rows(checker.scan, k);
        if (!(game == expected(rows))) {
            result.disagreement = "level " + number(k) + " reads differently from the game's loader";
            break;
        }
        checker.check_level(rows, play);  // on the grid the game has just loaded
    }
    std::vector<size_t> by_place(checker.problems.size());
    for (size_t i = 0; i < by_place.size(); ++i) by_place[i] = i;
    std::sort(by_place.begin(), by_place.end(), [&checker](size_t a, size_t b) {
        const Problem &pa = checker.problems[a], &pb = checker.problems[b];
        return pa.at != pb.at ? pa.at < pb.at : checker.order[a] < checker.order[b];
    });
    for (size_t i : by_place) result.problems.push_back(std::move(checker.problems[i]));
    return result;
}

std::vector<std::string> located(const std::string& name, const std::string& file,
                                 const std::vector<Problem>& problems) {
    std::vector<std::string> lines;
    size_t counted = 0, line_start = 0;  // the line feeds before `counted` are counted
    int line = 1;
    for (const Problem& p : problems) {
        const size_t at = std::min(p.at, file.size());
        if (at < counted) counted = line_start = 0, line = 1;  // not in file order: count again
        for (; counted < at; ++counted)
            if (file[counted] == '\n') ++line, line_start = counted + 1;
        lines.push_back(name + ":" + number(line) + ":" + std::to_string(at - line_start + 1) + ": " +
                        p.message);
    }
    return lines;
}

}  // namespace level_tool
