// Reading levels.dat the way the game's loader does (see level_file.h): one pass for the
// text-mode bytes, one for the marks, and for each number the rows after its first mark.
#include "win32/level_file.h"

#include <algorithm>

namespace tublo::levels {

Text text_of(std::string_view file) {
    Text text;
    size_t end = file.find('\x1a');
    if (end != std::string_view::npos)
        text.cut = end;
    else
        end = file.size();
    text.bytes.reserve(end);
    text.raw.reserve(end);
    // The runs between carriage returns are copied whole, found by a library search rather
    // than a test of each byte.
    for (size_t from = 0; from < end;) {
        const size_t cr = std::min(file.find('\r', from), end);
        text.bytes.append(file.substr(from, cr - from));
        const size_t first = text.raw.size();
        text.raw.resize(first + (cr - from));
        for (size_t i = from; i < cr; ++i) text.raw[first + (i - from)] = i;
        from = cr + 1;
    }
    return text;
}

namespace {

// The header line after a mark and the 45 rows after it, as Load_Level and Load_Level_Data
// read them: the header runs to its line feed, each row to the next line feed.
Level level_at(const std::string& bytes, const Mark& mark) {
    Level level;
    level.number = mark.number;
    level.mark = mark.at;
    level.title_begin = std::min(mark.at + 2, bytes.size());
    const size_t header_end = bytes.find('\n', level.title_begin);
    if (header_end == std::string::npos) {
        level.title_end = level.end = bytes.size();
        return level;
    }
    level.title_end = header_end;
    level.header_ends = true;
    size_t at = header_end + 1;
    while (static_cast<int>(level.rows.size()) < kLevelRows && at < bytes.size()) {
        level.rows.push_back(at);
        const size_t row_end = bytes.find('\n', at);
        if (row_end == std::string::npos) {
            at = bytes.size();
            break;
        }
        at = row_end + 1;
        level.complete = static_cast<int>(level.rows.size()) == kLevelRows;
    }
    level.end = at;
    return level;
}

}  // namespace

Scan scan(std::string_view file) {
    Scan s;
    s.text = text_of(file);
    const std::string& bytes = s.text.bytes;
    for (size_t at = bytes.find('!'); at != std::string::npos; at = bytes.find('!', at + 1)) ++s.exclamations;
    for (size_t from = 0;;) {
        const size_t at = bytes.find('!', from);
        if (at == std::string::npos) break;
        if (at + 1 >= bytes.size()) {
            s.marks.push_back(Mark{at, -1});
            break;
        }
        const char number = bytes[at + 1];
        s.marks.push_back(Mark{at, number >= '0' && number <= '9' ? number - '0' : 0});
        from = at + 2;
    }
    for (const Mark& mark : s.marks)
        if (mark.number >= 0 && !s.levels[mark.number]) s.levels[mark.number] = level_at(bytes, mark);
    return s;
}

}  // namespace tublo::levels
