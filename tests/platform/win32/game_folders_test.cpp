// Where the installed game finds its files: the search path the program entry builds from
// --data, the current folder, the install folder beside the program and the player's XDG
// folders, checked by what the file resolver then finds for levels.dat, tublo.ini and
// cdaudio/ in a folder tree laid out like a machine with the game installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "files/resolve.h"
#include "temp_folder.h"
#include "win32/game_folders.h"

namespace {

namespace fs = std::filesystem;
using tublo::files::Entry;
using tublo::files::resolve_existing;
using tublo::win32::GameFolders;

class GameFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current folder is a game folder of its own.
        here_.write("levels.dat", "current");
        here_.write("tublo.ini", "current");
        // Installed, and the same install moved to another prefix.
        for (const char* prefix : {"usr", "moved"}) {
            here_.write(std::string(prefix) + "/share/tublo/levels.dat", "installed");
            here_.write(std::string(prefix) + "/share/tublo/tublo.ini", "installed");
        }
        here_.write("full/levels.dat", "data");
        here_.write("full/tublo.ini", "data");
        here_.write("levels-only/LEVELS.DAT", "data");
        // A player's settings and CD, and a levels.dat there that must not be used.
        here_.write("home/.config/tublo/tublo.ini", "player");
        here_.write("home/.config/tublo/levels.dat", "player");
        here_.write("home/.local/share/tublo/cdaudio/track01.wav", "player");
        here_.write("xdg/config/tublo/tublo.ini", "xdg");
        fs::create_directories(here_.path() / "xdg/data");
        fs::create_directories(here_.path() / "empty-home");
    }
    void TearDown() override { tublo::files::reset_search_roots(); }

    std::string at(const std::string& name) const { return here_.file(name); }

    tublo_test::WorkingFolder here_;
};

// The file the resolver finds, relative to the working folder; "-" for none.
std::string found(const char* name, Entry kind, const fs::path& base) {
    std::optional<std::string> path = resolve_existing(name, kind);
    if (!path) return "-";
    return fs::proximate(fs::weakly_canonical(*path), fs::weakly_canonical(base)).string();
}

TEST_F(GameFoldersTest, SearchPathTable) {
    struct Case {
        const char* what;
        std::string data_dir;
        bool current_has_levels;
        std::string program, xdg_config, xdg_data, home;
        const char* levels;
        const char* ini;
        const char* cdaudio;
    };
    const std::string usr = at("usr/bin/tublo"), moved = at("moved/bin/tublo");
    const std::string home = at("home"), nobody = at("empty-home");
    const Case cases[] = {
        {"--data folder wins over the current one, the player's and the install's", "full", true, usr, "", "",
         home, "full/levels.dat", "full/tublo.ini", "home/.local/share/tublo/cdaudio"},
        {"what the --data folder lacks comes from the player's, then the install's", "levels-only", true, usr,
         "", "", home, "levels-only/LEVELS.DAT", "home/.config/tublo/tublo.ini",
         "home/.local/share/tublo/cdaudio"},
        {"--data with no player's files: the install's settings", "levels-only", false, usr, "", "", nobody,
         "levels-only/LEVELS.DAT", "usr/share/tublo/tublo.ini", "-"},
        {"current folder holding levels.dat is the game folder", "", true, usr, "", "", home, "levels.dat",
         "tublo.ini", "home/.local/share/tublo/cdaudio"},
        {"current folder without levels.dat is passed by", "", false, usr, "", "", nobody,
         "usr/share/tublo/levels.dat", "usr/share/tublo/tublo.ini", "-"},
        {"install folder with the player's settings and CD under HOME", "", false, usr, "", "", home,
         "usr/share/tublo/levels.dat", "home/.config/tublo/tublo.ini", "home/.local/share/tublo/cdaudio"},
        {"XDG variables win over the HOME defaults", "", false, usr, at("xdg/config"), at("xdg/data"), home,
         "usr/share/tublo/levels.dat", "xdg/config/tublo/tublo.ini", "-"},
        {"relative XDG variables are ignored", "", false, usr, "xdg/config", "xdg/data", home,
         "usr/share/tublo/levels.dat", "home/.config/tublo/tublo.ini", "home/.local/share/tublo/cdaudio"},
        {"a moved prefix finds its own data", "", false, moved, "", "", nobody,
         "moved/share/tublo/levels.dat", "moved/share/tublo/tublo.ini", "-"},
        {"no install, no current game folder: nothing", "", false, at("nowhere/bin/tublo"), "", "", nobody,
         "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolders folders{c.data_dir, c.current_has_levels, c.program, c.xdg_config, c.xdg_data, c.home};
        tublo::files::set_search_roots(tublo::win32::search_roots_for(folders));
        EXPECT_EQ(found("levels.dat", Entry::kFile, here_.path()), c.levels);
        EXPECT_EQ(found("TUBLO.INI", Entry::kFile, here_.path()), c.ini);
        EXPECT_EQ(found("cdaudio", Entry::kFolder, here_.path()), c.cdaudio);
    }
}

// The desktop port's settings file: the player's own first, then the game folder's, then
// the install's; never one in the player's data folder.
TEST_F(GameFoldersTest, PortSettingsFilePlayersFirst) {
    here_.write("tublo-desktop.ini", "current");
    here_.write("full/Tublo-Desktop.ini", "data");
    here_.write("usr/share/tublo/tublo-desktop.ini", "installed");
    here_.write("home/.local/share/tublo/tublo-desktop.ini", "player's data folder: not a settings folder");
    here_.write("player/.config/tublo/tublo-desktop.ini", "player");
    struct Case {
        const char* what;
        std::string data_dir;
        bool current_has_levels;
        std::string home;
        const char* found;
    };
    const std::string usr = at("usr/bin/tublo");
    const Case cases[] = {
        {"the player's wins over the --data folder's", "full", true, at("player"),
         "player/.config/tublo/tublo-desktop.ini"},
        {"the player's wins over the current folder's", "", true, at("player"),
         "player/.config/tublo/tublo-desktop.ini"},
        {"none of the player's: the --data folder's, in any case", "full", true, at("home"),
         "full/Tublo-Desktop.ini"},
        {"none of the player's: the current folder's", "", true, at("home"), "tublo-desktop.ini"},
        {"none but the install's", "levels-only", false, at("empty-home"),
         "usr/share/tublo/tublo-desktop.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolders folders{c.data_dir, c.current_has_levels, usr, "", "", c.home};
        std::optional<std::string> path = tublo::files::resolve_existing_in(
            tublo::win32::port_settings_roots_for(folders), "tublo-desktop.ini", Entry::kFile);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(fs::proximate(fs::weakly_canonical(*path), fs::weakly_canonical(here_.path())).string(),
                  c.found);
    }
    // The game's own lookups never see it in the player's folder: that root serves tublo.ini alone.
    GameFolders folders{"", false, at("nowhere/bin/tublo"), "", "", at("player")};
    tublo::files::set_search_roots(tublo::win32::search_roots_for(folders));
    EXPECT_EQ(found("tublo-desktop.ini", Entry::kFile, here_.path()), "-");
}

TEST_F(GameFoldersTest, ThisMachineReadsTheProcessAndItsEnvironment) {
    setenv("XDG_CONFIG_HOME", "/config", 1);
    unsetenv("XDG_DATA_HOME");
    GameFolders f = tublo::win32::this_machine("somewhere");
    EXPECT_EQ(f.data_dir, "somewhere");
    EXPECT_TRUE(f.current_has_levels);
    EXPECT_TRUE(fs::equivalent(f.program, "/proc/self/exe"));
    EXPECT_EQ(f.xdg_config_home, "/config");
    EXPECT_EQ(f.xdg_data_home, "");
    here_.remove("levels.dat");
    EXPECT_FALSE(tublo::win32::this_machine("").current_has_levels);
    here_.write("Levels.DAT", "current");  // any case, as the game's names match
    EXPECT_TRUE(tublo::win32::this_machine("").current_has_levels);
    here_.remove("Levels.DAT");
    fs::create_directories(here_.path() / "levels.dat");  // a folder of that name is no level file
    EXPECT_FALSE(tublo::win32::this_machine("").current_has_levels);
}

}  // namespace
