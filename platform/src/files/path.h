// Turns a file name as the game writes it on Windows into one this machine can open:
// backslashes become slashes, and a name that does not exist as written is looked up
// without regard to case, one folder at a time, as Windows' file systems match names.
// Called by _open and _lopen, and by any area of the layer that opens the game's files.
#pragma once
#include <string>

namespace tublo::files {

// The path to open: `name` itself when it exists (or nothing else matches), otherwise the
// entry whose name differs only in case in each folder along the way.
std::string resolve_path(const char* name);

}  // namespace tublo::files
