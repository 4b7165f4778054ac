// Trace lines and injected failures: thin wrappers over the host's testing hooks, so the
// areas of the layer format and escape their lines the same way.
#include "trace.h"

#include <cstdarg>
#include <cstdio>

#include "host.h"

namespace tublo {

void tracef(const char* format, ...) {
    if (!host::trace_enabled()) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    host::trace(line);
}

std::string c_escape(const char* text) {
    std::string out;
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        switch (*p) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (*p < 0x20 || *p == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", *p);
                    out += hex;
                } else {
                    out += static_cast<char>(*p);
                }
        }
    }
    return out;
}

bool injected_failure(Fault operation) { return host::should_fail(fault_name(operation)); }

}  // namespace tublo
