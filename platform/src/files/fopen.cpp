// The C runtime's fopen as the game meets it on Windows: a name opened for reading is found
// the way _open finds it (any case, along the search path), so the WAV loaders' fopen of
// "tublo.aud" or "TUBLO.WAV" opens what _lopen would, and like _open it opens regular files
// only (regular_file.h): a folder, a named pipe or a device is refused, never waited on. Other
// modes open the name as given. Every program linking the layer has its fopen and fopen64
// calls sent here at link time (--wrap, platform/CMakeLists.txt); the browser build's files
// are preloaded as named.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "files/posix_fcntl.h"
#include "files/regular_file.h"
#include "files/resolve.h"

#if !defined(__EMSCRIPTEN__)

extern "C" std::FILE* __real_fopen(const char* name, const char* mode);
extern "C" std::FILE* __real_fopen64(const char* name, const char* mode);

namespace {

// `path` as a stream in a reading `mode` ("r", "rb", "r+b", ...), when it is a regular file.
std::FILE* open_regular_stream(const char* path, const char* mode) {
    int flags = std::strchr(mode, '+') ? O_RDWR : O_RDONLY;
    if (std::strchr(mode, 'e')) flags |= O_CLOEXEC;
    const int fd = tublo::files::open_regular_file(path, flags);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (!stream) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
}

// A name opened for reading: the file as the disk spells it, else the name as given (which
// then fails as missing, or is refused as no regular file). Writing modes go to `open`.
std::FILE* open_found(std::FILE* (*open)(const char*, const char*), const char* name, const char* mode) {
    if (name && mode && mode[0] == 'r') {
        const std::optional<std::string> path =
            tublo::files::resolve_existing(name, tublo::files::Entry::kFile);
        return open_regular_stream(path ? path->c_str() : name, mode);
    }
    return open(name, mode);
}

}  // namespace

extern "C" std::FILE* __wrap_fopen(const char* name, const char* mode) {
    return open_found(__real_fopen, name, mode);
}

// What fopen becomes in a program built with _FILE_OFFSET_BITS=64.
extern "C" std::FILE* __wrap_fopen64(const char* name, const char* mode) {
    return open_found(__real_fopen64, name, mode);
}

#endif
