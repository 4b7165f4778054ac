// Recording allocates nothing per frame: every operator new of this program is counted
// while 3,000 frames are recorded with keys changing, clocks of every kind and a digest every
// ten frames. A program of its own, since it replaces the global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "demo_fixture.h"

namespace {
std::atomic<long> g_news{0};
}

void* operator new(size_t size) {
    ++g_news;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

TEST(DemoRecording, AllocatesNothingPerFrame) {
    tublo_test::TempFolder folder;
    tublo_test::fresh_start();
    tublo::demo::RecordOptions options;
    options.path = folder.file("demo.txt");
    options.world = demo_test::kWorld;
    options.digest_every = 10;
    options.step_num = 50;
    options.step_den = 3;
    std::string error;
    ASSERT_TRUE(tublo::demo::start_recording(options, error)) << error;
    tublo::demo::frame_begins();
    const long before = g_news;
    uint32_t clock = 1000;
    for (int i = 1; i <= 3000; ++i) {
        clock += i % 7 == 0 ? 50 : i % 11 == 0 ? 5 : (i % 3 == 0 ? 16 : 17);  // runs, skips, odd values
        headless::set_clock(clock);
        headless::set_key(VK_RIGHT, i % 5 < 3);
        headless::set_key(VK_SPACE, i % 13 == 0);
        if (i % 97 == 0) tublo::demo::host_surfaces_lost();
        tublo::demo::frame_begins();
        GetTickCount();
        GetAsyncKeyState(VK_RIGHT);
        GetAsyncKeyState(VK_SPACE);
        if (i % 2) tublo::demo::frame_shown();
    }
    const long during = g_news - before;
    ASSERT_TRUE(tublo::demo::finish_recording(error)) << error;
    EXPECT_EQ(during, 0);
    EXPECT_GT(demo_test::count_lines(tublo_test::read_text(options.path), "digest"), 290);
}

}  // namespace
