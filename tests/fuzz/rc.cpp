// libFuzzer target: the input is a resource script, compiled by tublo-rc's reader in a
// folder holding the resource tests' fixtures (a bitmap, an icon, a header, a text file),
// so that scripts naming them get as far as reading and checking them.
#include <filesystem>

#include "fuzz_support.h"

int tublo_rc(const char* script, const char* output);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy(TUBLO_SOURCE_DIR "/tests/platform/win32/fixtures", fuzz::scratch(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("fuzz.rc", data, size);
    tublo_rc("fuzz.rc", "fuzz_table.cpp");
    return 0;
}
