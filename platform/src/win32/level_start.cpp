// The level file started at level N (see level_start.h), made from the scan of the real one
// each time the game opens it.
#include "win32/level_start.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/resolve.h"
#include "files/views.h"

namespace tublo::levels {
namespace {

// The bytes with every '!' made a blank: a title or a row reads a blank as it reads the '!'
// (rows skip both), but the header scan and the level count no longer see it.
std::string without_marks(const std::string& bytes, size_t begin, size_t end) {
    std::string out = bytes.substr(begin, end - begin);
    for (char& c : out)
        if (c == '!') c = ' ';
    return out;
}

// Level `level` of the file as level `number` of the new one: "!<digit>", its title, its rows.
std::string copied(const std::string& bytes, const Level& level, int number) {
    return "!" + std::string(1, static_cast<char>('0' + number)) +
           without_marks(bytes, level.title_begin, level.title_end) + "\n" +
           without_marks(bytes, level.title_end + 1, level.end);
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::string> renumbered(const Scan& scan, const std::vector<int>& numbers, int count) {
    const std::string& bytes = scan.text.bytes;
    std::string out;
    int open_at = -1;  // the one level the file ends inside, copied last
    for (int i = 0; i < static_cast<int>(numbers.size()); ++i) {
        const Level& level = *scan.levels[numbers[i]];
        if (level.complete) {
            out += copied(bytes, level, i);
        } else if (open_at < 0) {
            open_at = i;
        } else {
            return std::nullopt;
        }
    }
    if (open_at >= 0) out += copied(bytes, *scan.levels[numbers[open_at]], open_at);
    for (int marks = static_cast<int>(numbers.size()); marks < count; ++marks) out += '!';
    return out;
}

std::optional<std::string> from_level(std::string_view file, int n, std::string* why) {
    const Scan s = scan(file);
    auto refuse = [why](const std::string& reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const int last = s.last_level();
    if (last < 0) return refuse("it holds no level");
    if (n > last)
        return refuse("the game plays its levels 0 to " + std::to_string(last) +
                      " only (one for each '!' in it)");
    if (!s.loads(n)) return refuse("the game finds no level " + std::to_string(n) + " in it");
    std::vector<int> numbers;
    for (int k = n; k <= last && s.loads(k); ++k) numbers.push_back(k);
    std::optional<std::string> out = renumbered(s, numbers, last - n + 1);
    if (!out) return refuse("it ends inside more than one of the levels from " + std::to_string(n) + " on");
    return out;
}

bool serve_levels(const std::string& source, int level, std::string* why) {
    const std::string path = source.empty() ? source : std::filesystem::absolute(source).string();
    auto read = [path]() -> std::optional<std::string> {
        if (!path.empty()) return read_file(path);
        const std::optional<std::string> found = files::resolve_existing("levels.dat", files::Entry::kFile);
        return found ? read_file(*found) : std::nullopt;
    };
    const std::optional<std::string> now = read();
    if (!now) {
        *why = path.empty() ? "there is no levels.dat" : "cannot read " + source;
        return false;
    }
    std::string reason;
    if (level >= 0 && !from_level(*now, level, &reason)) {
        *why = (path.empty() ? std::string("levels.dat") : source) + ": " + reason;
        return false;
    }
    files::set_view("levels.dat", [read, level]() -> std::optional<std::string> {
        std::optional<std::string> file = read();
        if (!file || level < 0) return file;
        return from_level(*file, level, nullptr);
    });
    return true;
}

}  // namespace tublo::levels
