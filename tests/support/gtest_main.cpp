// The tests' main: GoogleTest's own, except that under CI=true a skipped test fails the
// program. A skip says something the test needs is missing (test data, a SoundFont, a
// tool); where CI runs, that must be mended, not counted as passed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const char* ci = std::getenv("CI");
    const int skipped = testing::UnitTest::GetInstance()->skipped_test_count();
    if (ci && std::strcmp(ci, "true") == 0 && skipped > 0) {
        std::fprintf(stderr, "%d test(s) skipped, and under CI=true a skip is a failure\n", skipped);
        return 1;
    }
    return result;
}
