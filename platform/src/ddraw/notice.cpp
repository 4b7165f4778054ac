// Unsupported-feature notices, each said once per run through OutputDebugStringA.
#include "notice.h"

#include <string>
#include <vector>

#include <windows.h>

namespace tublo::ddraw {

void unsupported_once(const char* what) {
    static std::vector<const char*> said;
    for (const char* s : said)
        if (s == what) return;
    said.push_back(what);
    const std::string line = std::string("tublo: not supported: ") + what + "\n";
    OutputDebugStringA(line.c_str());
}

}  // namespace tublo::ddraw
