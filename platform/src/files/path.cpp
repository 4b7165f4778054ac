// Case-insensitive name lookup for the game's files (see path.h). Only reads directories;
// a component found in more than one spelling takes the first the directory lists.
#include "path.h"

#include <strings.h>

#include <filesystem>
#include <system_error>

namespace tublo::files {

namespace fs = std::filesystem;

std::string resolve_path(const char* name) {
    std::string path = name ? name : "";
    for (char& c : path)
        if (c == '\\') c = '/';
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec)) return path;

    fs::path wanted(path);
    fs::path found = wanted.has_root_directory() ? wanted.root_path() : fs::path();
    for (const fs::path& part : wanted.relative_path()) {
        fs::path exact = found / part;
        if (part == "." || part == ".." || fs::exists(exact, ec)) {
            found = exact;
            continue;
        }
        fs::path folder = found.empty() ? fs::path(".") : found;
        fs::path match;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (strcasecmp(it->path().filename().c_str(), part.c_str()) == 0) {
                match = it->path().filename();
                break;
            }
        }
        if (match.empty()) return path;  // missing: let the caller's open fail on the name as given
        found /= match;
    }
    return found.string();
}

}  // namespace tublo::files
