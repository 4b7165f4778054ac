// Shared by every area of the layer: the trace lines of the headless host (what a user
// could see or hear, for tests and the replay runner) and injected failures.
#pragma once
#include <string>

#include "layer.h"

namespace tublo {

// Formats one trace line (printf style, no frame prefix, no line feed) and hands it to the
// host, when the host keeps a trace. Lines longer than 1000 characters are cut.
void tracef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// `text` as a C string literal body: \n, \", \\ and other control bytes escaped.
std::string c_escape(const char* text);

// True when the host was told to make this call of `operation` fail (layer.h lists them).
bool injected_failure(Fault operation);

}  // namespace tublo
