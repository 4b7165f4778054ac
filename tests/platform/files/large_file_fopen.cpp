// Compiled with _FILE_OFFSET_BITS=64 (tests/platform/files/CMakeLists.txt), so its fopen is
// the C library's fopen64: the layer's wrap must find names for it as for plain fopen.
#include "large_file_fopen.h"

#include <cstdio>

#if !defined(_FILE_OFFSET_BITS) || _FILE_OFFSET_BITS != 64
#error "this file must be compiled with 64-bit file offsets"
#endif

std::string read_with_large_file_fopen(const char* name) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return "";
    char head[4] = {};
    const size_t n = std::fread(head, 1, 4, f);
    std::fclose(f);
    return std::string(head, n);
}
