// Finding the game's files along the search path, without regard to case (see resolve.h).
// Only reads folders; nothing here opens a file. Allocates while it looks, which happens
// when a file is opened, never once per frame.
#include "resolve.h"

#include <strings.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace tublo::files {
namespace {

namespace fs = std::filesystem;

std::vector<SearchRoot>& roots() {
    static std::vector<SearchRoot> list{SearchRoot{}};
    return list;
}

// The name's components, the Windows way: either slash separates, empty ones are dropped.
std::vector<std::string> components(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

bool same_names(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (strcasecmp(a[i].c_str(), b[i].c_str()) != 0) return false;
    return true;
}

bool is_kind(const std::string& path, Entry kind) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec) return false;
    switch (kind) {
        case Entry::kFile:
            return fs::is_regular_file(st);
        case Entry::kFolder:
            return fs::is_directory(st);
        default:
            return fs::exists(st);
    }
}

std::string join(const std::string& folder, const std::string& part) {
    if (folder.empty()) return part;
    return folder.back() == '/' ? folder + part : folder + "/" + part;
}

// Walks `parts` down from `base`; each folder on the way must be a folder, the last part
// an entry of `kind`.
std::optional<std::string> find_under(const std::string& base, const std::vector<std::string>& parts,
                                      Entry kind) {
    std::string found = base;
    for (size_t i = 0; i < parts.size(); ++i) {
        const Entry want = i + 1 == parts.size() ? kind : Entry::kFolder;
        const std::string exact = join(found, parts[i]);
        if (parts[i] == "." || parts[i] == ".." || is_kind(exact, want)) {
            found = exact;
            continue;
        }
        std::string match;
        std::error_code ec;
        for (fs::directory_iterator it(found.empty() ? "." : found, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (strcasecmp(entry.c_str(), parts[i].c_str()) != 0) continue;
            if ((match.empty() || entry < match) && is_kind(join(found, entry), want)) match = entry;
        }
        if (match.empty()) return std::nullopt;
        found = join(found, match);
    }
    return is_kind(found, kind) ? std::optional<std::string>(found) : std::nullopt;
}

}  // namespace

void set_search_roots(std::vector<SearchRoot> list) {
    roots() = list.empty() ? std::vector<SearchRoot>{SearchRoot{}} : std::move(list);
}

const std::vector<SearchRoot>& search_roots() { return roots(); }

void reset_search_roots() { set_search_roots({}); }

std::optional<std::string> resolve_existing(const char* name, Entry kind) {
    return resolve_existing_in(roots(), name, kind);
}

std::optional<std::string> resolve_existing_in(const std::vector<SearchRoot>& search, const char* name,
                                               Entry kind) {
    if (!name || !*name) return std::nullopt;
    const std::vector<std::string> parts = components(name);
    const bool absolute = name[0] == '/' || name[0] == '\\';
    if (absolute) return find_under("/", parts, kind);
    if (parts.empty()) return std::nullopt;
    for (const SearchRoot& root : search) {
        if (!root.only.empty() && !same_names(components(root.only), parts)) continue;
        if (std::optional<std::string> found = find_under(root.folder, parts, kind)) return found;
    }
    return std::nullopt;
}

}  // namespace tublo::files
