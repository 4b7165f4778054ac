// The "not supported" notice (see notice.h): a fixed list of the call sites already heard,
// one formatted line per notice, no allocation.
#include "notice.h"

#include <cstdio>

#include <windows.h>

namespace tublo {
namespace {

// More call sites than the layer has; past this, notices are said but not remembered.
constexpr int kMaxSaid = 128;
const char* g_said[kMaxSaid];
int g_said_count = 0;

}  // namespace

void say_unsupported(const char* what) {
    if (!what) return;
    for (int i = 0; i < g_said_count; ++i)
        if (g_said[i] == what) return;
    if (g_said_count < kMaxSaid) g_said[g_said_count++] = what;
    char line[512];
    const int n = std::snprintf(line, sizeof line, "%s%s\n", kNoticePrefix, what);
    if (n >= static_cast<int>(sizeof line)) line[sizeof line - 2] = '\n';  // cut, still one line
    OutputDebugStringA(line);
}

void reset_notices() { g_said_count = 0; }

}  // namespace tublo
