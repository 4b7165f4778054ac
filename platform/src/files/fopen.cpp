// The C runtime's fopen as the game meets it on Windows: a name opened for reading is found
// the way _open finds it (any case, along the search path), so the WAV loaders' fopen of
// "tublo.aud" or "TUBLO.WAV" opens what _lopen would. Other modes open the name as given.
// Every program linking the layer has its fopen and fopen64 calls sent here at link time
// (--wrap, platform/CMakeLists.txt); the browser build's files are preloaded as named.
#include <cstdio>
#include <optional>
#include <string>

#include "files/resolve.h"

#if !defined(__EMSCRIPTEN__)

extern "C" std::FILE* __real_fopen(const char* name, const char* mode);
extern "C" std::FILE* __real_fopen64(const char* name, const char* mode);

namespace {

// A name opened for reading as the disk spells it, else the name as given (missing, or
// written: the runtime's own answer), opened by `open`.
std::FILE* open_found(std::FILE* (*open)(const char*, const char*), const char* name, const char* mode) {
    if (name && mode && mode[0] == 'r') {
        if (const std::optional<std::string> path = tublo::files::resolve_existing(name))
            return open(path->c_str(), mode);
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
