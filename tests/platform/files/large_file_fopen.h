// fopen as a program built with 64-bit file offsets calls it (the C library's fopen64), for
// the resolver tests; its own source file is the one compiled with _FILE_OFFSET_BITS=64.
#pragma once
#include <string>

// The file's first four bytes, "" when it does not open.
std::string read_with_large_file_fopen(const char* name);
