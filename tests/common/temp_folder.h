// A new, empty temporary folder of a test's own (mkdtemp), so that test programs run side
// by side, or two builds' test runs at once, never share or delete each other's files.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tublo_test {

// Makes the folder and stores it in `out`; a failure to make one fails the calling test.
inline void make_temp_folder(std::filesystem::path& out) {
    std::string name = (std::filesystem::temp_directory_path() / "tublo-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr) << "cannot make a temporary folder";
    out = name;
}

}  // namespace tublo_test
