// Where an installed tublo finds its files, set up by the program entry before WinMain as
// the file resolver's search path: the --data folder, else the current folder when it
// holds levels.dat, else the install's share/tublo beside the program's folder; the
// player's tublo.ini and cdaudio/ (XDG folders) come before the shipped ones. The desktop
// port's own settings file has a path of its own, the player's folder first.
#pragma once
#include <string>
#include <vector>

#include "files/resolve.h"

namespace tublo::win32 {

// What the search path is made from; this_machine() reads it from the running process.
struct GameFolders {
    std::string data_dir;         // --data DIR; empty when not given
    bool current_has_levels;      // the current folder holds levels.dat (in any case)
    std::string program;          // the program's own path (/proc/self/exe)
    std::string xdg_config_home;  // $XDG_CONFIG_HOME, $XDG_DATA_HOME and $HOME as set;
    std::string xdg_data_home;    // empty when unset
    std::string home;
};

GameFolders this_machine(const std::string& data_dir);

// The roots, first to last: the --data folder, or the current folder when it holds
// levels.dat (either is the player's own game folder and wins over everything); then the
// player's tublo.ini in <config>/tublo/ and cdaudio/ in <data>/tublo/ (XDG folders, the
// defaults ~/.config and ~/.local/share when unset or not absolute); then the install's
// data folder, <program's folder>/../share/tublo.
std::vector<files::SearchRoot> search_roots_for(const GameFolders& folders);

// Where the desktop port's own settings file (tublo-desktop.ini) is looked for, first to
// last: the player's <config>/tublo/ first, then the game's folders as above (the --data
// folder or the current one, then the install's data folder).
std::vector<files::SearchRoot> port_settings_roots_for(const GameFolders& folders);

}  // namespace tublo::win32
