// Opening a regular file without ever waiting: what the layer's fopen (fopen.cpp) and the
// game's _open and _lopen (buffered_file.cpp) open. A named pipe with no writer would hold
// a plain open() for ever, a device never ends, and Windows opens neither (nor a folder).
#pragma once
#include <cstdint>

namespace tublo::files {

// A descriptor for `path` opened with `flags` (the system's O_RDONLY or O_RDWR, O_CLOEXEC),
// or -1 with errno set: EACCES, as the Windows runtime answers for a folder, when what was
// opened is no regular file. The open itself does not block; the kind is read from the
// open descriptor, so an entry swapped for another after a lookup is judged by what was
// really opened. The descriptor blocks as usual from then on.
// Its size then, when `size` is not null, goes there.
int open_regular_file(const char* path, int flags, int64_t* size = nullptr);

}  // namespace tublo::files
