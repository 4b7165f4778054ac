// OutputDebugStringA: the text goes to the host's debug output (the sdl host: stderr when
// TUBLO_DEBUG is set) and, as a `debug` line, to the headless trace. A file of its own so
// that the layer's notice (notice.cpp) can use it without pulling in the window code.
#include <windows.h>

#include "host.h"
#include "trace.h"

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
    if (!lpOutputString) return;
    host::debug_output(lpOutputString);
    tublo::tracef("debug \"%s\"", tublo::c_escape(lpOutputString).c_str());
}
