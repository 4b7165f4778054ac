// Builds the file resolver's search path for the installed game (see game_folders.h).
// Reads the environment, /proc/self/exe and the current folder's listing; opens no file.
#include "win32/game_folders.h"

#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace tublo::win32 {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An XDG base folder: the variable when it holds an absolute path (the XDG rule: relative
// ones are ignored), else the default under $HOME; empty when neither is known.
std::string base_folder(const std::string& variable, const std::string& home,
                        const char* default_under_home) {
    if (!variable.empty() && variable[0] == '/') return variable;
    if (home.empty()) return "";
    return home + "/" + default_under_home;
}

// The current folder holds levels.dat, in any case (the game's names match as Windows'
// do, so LEVELS.DAT is the same file to it).
bool current_holds_levels() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (strcasecmp(it->path().filename().c_str(), "levels.dat") == 0 && it->is_regular_file(kind))
            return true;
    }
    return false;
}

// The player's own game folder: the --data one, else the current one when it holds levels.dat.
std::optional<files::SearchRoot> game_folder(const GameFolders& f) {
    if (!f.data_dir.empty()) return files::SearchRoot{f.data_dir, ""};
    if (f.current_has_levels) return files::SearchRoot{"", ""};
    return std::nullopt;
}

// The install's data folder, <program's folder>/../share/tublo.
std::optional<files::SearchRoot> install_folder(const GameFolders& f) {
    if (f.program.empty()) return std::nullopt;
    const std::filesystem::path prefix = std::filesystem::path(f.program).parent_path().parent_path();
    return files::SearchRoot{(prefix / "share" / "tublo").string(), ""};
}

}  // namespace

GameFolders this_machine(const std::string& data_dir) {
    GameFolders f;
    f.data_dir = data_dir;
    f.current_has_levels = current_holds_levels();
    std::error_code ec;
    f.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    f.xdg_config_home = env("XDG_CONFIG_HOME");
    f.xdg_data_home = env("XDG_DATA_HOME");
    f.home = env("HOME");
    return f;
}

std::vector<files::SearchRoot> search_roots_for(const GameFolders& f) {
    std::vector<files::SearchRoot> roots;
    if (std::optional<files::SearchRoot> game = game_folder(f)) roots.push_back(*game);
    const std::string config = base_folder(f.xdg_config_home, f.home, ".config");
    const std::string data = base_folder(f.xdg_data_home, f.home, ".local/share");
    if (!config.empty()) roots.push_back({config + "/tublo", "tublo.ini"});
    if (!data.empty()) roots.push_back({data + "/tublo", "cdaudio"});
    if (std::optional<files::SearchRoot> installed = install_folder(f)) roots.push_back(*installed);
    return roots;
}

std::vector<files::SearchRoot> port_settings_roots_for(const GameFolders& f) {
    std::vector<files::SearchRoot> roots;
    const std::string config = base_folder(f.xdg_config_home, f.home, ".config");
    if (!config.empty()) roots.push_back({config + "/tublo", ""});
    if (std::optional<files::SearchRoot> game = game_folder(f)) roots.push_back(*game);
    if (std::optional<files::SearchRoot> installed = install_folder(f)) roots.push_back(*installed);
    return roots;
}

}  // namespace tublo::win32
