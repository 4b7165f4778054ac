// The one place where the layer finds the files the game names: _open/_lopen, the C
// runtime's fopen (the WAV loaders), LoadImageA's bitmap files, the sequencer's MIDI file
// and the virtual CD folder all ask here. Names are written the Windows way: backslashes
// or slashes, any case. Each folder along the way is matched exactly first, then without
// regard to case, as Windows' file systems match names. Runs on the game's thread only.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tublo::files {

// ---- The search path ------------------------------------------------------------------------
// A relative name is looked up in each root in turn; the first root that holds an entry of
// the wanted kind wins. A root with `only` set serves that one name (compared as names
// are, without regard to case or slash direction) and nothing else: that puts a player's
// own copy of one file or folder before the shipped one. Absolute names ignore the roots.
struct SearchRoot {
    std::string folder;  // "" is the current folder (the game's working directory)
    std::string only;    // empty: every name
};

// Replaces the search path. The default, and what reset_search_roots() restores, is the
// current folder alone: names resolve exactly as the working directory holds them.
// Set by the program entry (command-line options, install folders) before WinMain.
void set_search_roots(std::vector<SearchRoot> roots);
const std::vector<SearchRoot>& search_roots();
void reset_search_roots();

// ---- Lookup -------------------------------------------------------------------------------------
enum class Entry { kAny, kFile, kFolder };

// The path to open for `name`: an existing entry of the wanted kind, spelt as the disk
// spells it (relative to the working directory when its root is the current folder).
// Nothing when no root holds it (or name is null or empty); the caller then fails the way
// its API fails for a missing file. Reads folders only; a component found in more than one
// spelling takes the lowest in byte order, so the choice never depends on listing order.
std::optional<std::string> resolve_existing(const char* name, Entry kind = Entry::kAny);
// The same lookup along other roots than the layer's: the program entry finds the desktop
// port's own settings file so, along a path of its own.
std::optional<std::string> resolve_existing_in(const std::vector<SearchRoot>& roots, const char* name,
                                               Entry kind = Entry::kAny);

}  // namespace tublo::files
