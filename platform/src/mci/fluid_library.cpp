// Loads FluidSynth's shared library (the soname of FluidSynth 2) with dlopen and looks up
// each function the table names; in the browser build the table is the stand-in's own
// functions.
#include "mci/fluid_library.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <string>

#include <windows.h>

namespace tublo::mci {
namespace {

#ifdef __EMSCRIPTEN__
const FluidSynth* load() {
#define TUBLO_FLUID_DIRECT(name) &::name,
    static const FluidSynth table{TUBLO_FLUID_FUNCTIONS(TUBLO_FLUID_DIRECT)};
#undef TUBLO_FLUID_DIRECT
    return &table;
}
#else
constexpr const char* kLibrary = "libfluidsynth.so.3";

// Through the layer's one debug path: the host's debug output and the trace's `debug` line.
void say(const std::string& what) { OutputDebugStringA(("FluidSynth: " + what + "\n").c_str()); }

const FluidSynth* load() {
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        say(std::string("cannot load ") + kLibrary + ": " + (why ? why : "unknown error"));
        return nullptr;
    }
    static FluidSynth table;
    bool complete = true;
#define TUBLO_FLUID_LOOKUP(name)                                             \
    table.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (!table.name) {                                                       \
        say(std::string(kLibrary) + " has no " #name);                       \
        complete = false;                                                    \
    }
    TUBLO_FLUID_FUNCTIONS(TUBLO_FLUID_LOOKUP)
#undef TUBLO_FLUID_LOOKUP
    if (!complete) {
        dlclose(library);
        return nullptr;
    }
    return &table;  // the library stays loaded for the rest of the run
}
#endif

}  // namespace

const FluidSynth* fluidsynth() {
    static const FluidSynth* const loaded = load();
    return loaded;
}

}  // namespace tublo::mci
