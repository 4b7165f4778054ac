// Files the layer makes up instead of reading them from disk: a name (compared as the
// resolver compares names: any case, either slash) whose bytes a function gives each time
// the game opens it, read-only. The --levels and --level start options serve "levels.dat"
// so, and tublo-level serves the level file it checks. Serves _open and _lopen (files.cpp);
// the C runtime's fopen still finds files on disk. Runs on the game's thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace tublo::files {

// The bytes of the file as it is to be read now; nothing when it is to be missing (the open
// then fails as it would for a file that is not there).
using ViewBytes = std::function<std::optional<std::string>()>;

// Serves `name` from `bytes` from now on, in place of anything the search path would find.
// Set by the program entry (command-line options) or a tool before WinMain; a second view
// of the same name replaces the first.
void set_view(const std::string& name, ViewBytes bytes);

// Forgets every view (the layer's reset, layer.h).
void clear_views();

// The view serving `name`, or null when the name is looked up on disk as usual.
const ViewBytes* view_for(const char* name);

}  // namespace tublo::files
