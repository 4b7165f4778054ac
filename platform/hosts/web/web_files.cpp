// Data files the browser build leaves on the server (tublo.wav, which only the WAV music
// reads): the first time the game opens one for reading, the page fetches it into the file
// system, the game suspended meanwhile through ASYNCIFY, and the open goes on as for a
// preloaded file. Every fopen of the program comes here first (the link's --wrap=fopen,
// scripts/build-web.sh); a fetch that fails leaves the file missing.
#include <emscripten.h>

#include <cstdio>

namespace {

// clang-format off
// True when the page keeps `name` on the server and has not fetched it yet.
EM_JS(bool, js_left_on_server, (const char* name), {
    return Module.tubloPage.leftOnServer(UTF8ToString(name));
});
EM_ASYNC_JS(void, js_fetch_file, (const char* name), {
    await Module.tubloPage.fetchFile(UTF8ToString(name));
});
// clang-format on

}  // namespace

extern "C" std::FILE* __real_fopen(const char* name, const char* mode);

extern "C" std::FILE* __wrap_fopen(const char* name, const char* mode) {
    if (name && mode && mode[0] == 'r' && js_left_on_server(name)) js_fetch_file(name);
    return __real_fopen(name, mode);
}
