// The recorder's encoding: whatever clock the machine gives (the real hosts' 60 Hz frame
// clock with its slow frames, the runner's steps and stalls, real-time jitter, a wrap at
// 2^32, a clock set back or days ahead) the demo plays back to exactly the tick counts and
// keys each frame saw, and the common clocks take few lines. Keys are written where the
// game looked at them; digests where asked; the header names the data.
#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include "demo_fixture.h"

namespace {

using demo_test::count_lines;
using demo_test::In;
using tublo::demo::key_code;

// The real hosts' clock: frame n shows start + floor(slots * 1000 / 60), the first frame at
// the start itself (nothing has been shown yet), each later one a slot after the last, or
// `late` slots for the frames listed (a machine too slow for a frame).
std::vector<In> frame_clock(uint32_t start, int count, std::vector<std::pair<int, int>> late = {}) {
    std::vector<In> frames;
    uint64_t slots = 0;
    for (int i = 0; i < count; ++i) {
        frames.push_back(In{start + static_cast<uint32_t>(slots * 1000 / 60), {}, {}});
        int advance = 1;
        for (auto [at, n] : late)
            if (at == i + 1) advance = n;
        slots += advance;
    }
    return frames;
}

std::vector<In> steps(uint32_t start, uint32_t step, int count) {
    std::vector<In> frames;
    for (int i = 0; i < count; ++i) frames.push_back(In{start + step * static_cast<uint32_t>(i + 1), {}, {}});
    return frames;
}

class Recorder : public ::testing::Test {
protected:
    tublo_test::TempFolder folder_;
    std::string path_ = folder_.file("demo.txt");
};

TEST_F(Recorder, TheFrameClockTakesARunAndASkipPerSlowFrame) {
    auto frames = frame_clock(123456, 300, {{50, 2}, {100, 4}});
    auto r = demo_test::record(path_, frames, 50, 3);
    demo_test::expect_same(frames, demo_test::play(r.text));
    EXPECT_EQ(count_lines(r.text, "step 50/3"), 1) << r.text;
    EXPECT_EQ(count_lines(r.text, "ticks 123456"), 1) << r.text;  // the first frame: the clock's start
    EXPECT_EQ(count_lines(r.text, "ticks"), 1) << r.text;
    EXPECT_EQ(count_lines(r.text, "skip 1"), 1) << r.text;
    EXPECT_EQ(count_lines(r.text, "skip 3"), 1) << r.text;
    EXPECT_EQ(count_lines(r.text, "frames"), 3) << r.text;
}

TEST_F(Recorder, StepsStallsAndANewPaceStayShort) {
    auto frames = steps(0, 16, 100);
    for (size_t i = 30; i < frames.size(); ++i) frames[i].ticks += 500;  // a stall before frame 31
    for (size_t i = 60; i < frames.size(); ++i)
        frames[i].ticks = frames[59].ticks + 25 * (i - 59);  // step 25
    auto r = demo_test::record(path_, frames);
    demo_test::expect_same(frames, demo_test::play(r.text));
    EXPECT_EQ(count_lines(r.text, "step 25"), 1) << r.text;
    EXPECT_LE(count_lines(r.text, "ticks"), 2) << r.text;
    EXPECT_EQ(count_lines(r.text, "step 16"), 0) << r.text;  // the runner's own default
}

TEST_F(Recorder, AnyClockPlaysBackExactly) {
    std::mt19937 random(24);
    std::vector<In> jitter;
    uint32_t t = 200;
    for (int i = 0; i < 400; ++i) jitter.push_back(In{t += 12 + random() % 13, {}, {}});
    std::vector<In> odd = {
        {5, {}, {}},  {0xFFFFFFF0u, {}, {}}, {0xFFFFFFFFu, {}, {}}, {9, {}, {}},         {25, {}, {}},
        {41, {}, {}}, {3, {}, {}},           {86400000u, {}, {}},   {86400016u, {}, {}}, {86400016u, {}, {}},
        {0, {}, {}}};
    for (const auto& frames : {jitter, odd, steps(0xFFFFFF00u, 16, 40), frame_clock(0, 1)}) {
        auto r = demo_test::record(path_, frames, 50, 3);
        demo_test::expect_same(frames, demo_test::play(r.text));
    }
}

// The title screen looks at SPACE alone: keys held then are written once play looks at them;
// a key the game never looks at (P here) is never written.
TEST_F(Recorder, WritesTheKeysTheGameLookedAt) {
    const int space = key_code("SPACE"), right = key_code("RIGHT"), p = 'P';
    auto frames = steps(0, 16, 12);
    for (int i = 0; i < 12; ++i) {
        frames[i].asked = i < 4 ? std::vector<int>{space} : std::vector<int>{space, right, key_code("UP")};
        if (i >= 1) frames[i].down.push_back(right);
        if (i >= 2 && i <= 3) frames[i].down.push_back(space);
        frames[i].down.push_back(p);
    }
    auto r = demo_test::record(path_, frames);
    demo_test::expect_same(frames, demo_test::play(r.text));
    EXPECT_EQ(count_lines(r.text, "press SPACE\n"), 1) << r.text;
    EXPECT_EQ(count_lines(r.text, "release SPACE\n"), 1) << r.text;
    EXPECT_EQ(count_lines(r.text, "press RIGHT\n"), 1) << r.text;
    EXPECT_EQ(r.text.find("RIGHT"), r.text.find("press RIGHT") + 6);  // held from frame 2, written at 5
    EXPECT_EQ(r.text.find("VK_0x50"), std::string::npos) << r.text;
}

TEST_F(Recorder, LossesAndTheWindowGoBeforeTheirFrames) {
    auto frames = steps(0, 16, 8);
    frames[2].lose = true;
    frames[4].hidden = frames[5].hidden = true;
    frames[5].lose = true;
    auto r = demo_test::record(path_, frames);
    demo_test::expect_same(frames, demo_test::play(r.text));
    EXPECT_EQ(count_lines(r.text, "lose"), 2);
    EXPECT_EQ(count_lines(r.text, "hide"), 1);
    EXPECT_EQ(count_lines(r.text, "show"), 1);
}

// A digest every N frames and a closing one, each of the world after its frame; the header
// says which data files the game would read and the settings it read.
TEST_F(Recorder, DigestsTheWorldWhereAskedAndNamesItsData) {
    tublo_test::WorkingFolder here;
    here.write("levels.dat", "!0\n");
    auto frames = steps(0, 16, 25);
    auto r = demo_test::record(path_, frames, 16, 1, 10);
    auto played = demo_test::play(r.text);
    demo_test::expect_same(frames, played);
    const std::vector<std::pair<uint64_t, uint64_t>> want = {{10, demo_test::world_after(10, 160)},
                                                             {20, demo_test::world_after(20, 320)},
                                                             {25, demo_test::world_after(25, 400)}};
    EXPECT_EQ(played.digests, want) << r.text;
    uint64_t levels = 0;
    ASSERT_TRUE(tublo::demo::file_digest("levels.dat", levels));
    EXPECT_EQ(count_lines(r.text, "file levels.dat " + tublo::demo::hex(levels)), 1) << r.text;
    EXPECT_EQ(count_lines(r.text, "# tublo.ini: none was found"), 1) << r.text;
    EXPECT_EQ(count_lines(r.text, "demo " TUBLO_VERSION), 1) << r.text;
    EXPECT_EQ(count_lines(r.text, "settings pixeldepth 32 usetimer true"), 1) << r.text;
    EXPECT_LT(r.text.find("settings"), r.text.find("frames"));
}

// A host whose keys or clock move while a frame runs (the browser's events come in during
// a frame's waits) still has the frame see one clock and one key state, the recorded ones.
TEST_F(Recorder, AFrameSeesTheClockAndKeysOfItsStart) {
    auto r = demo_test::record(path_, {});
    ASSERT_TRUE(r.ok);
    tublo::demo::RecordOptions options;
    options.path = path_;
    std::string error;
    ASSERT_TRUE(tublo::demo::start_recording(options, error)) << error;
    headless::set_clock(100);
    headless::set_key(VK_UP, true);
    tublo::demo::frame_begins();
    headless::set_clock(117);
    headless::set_key(VK_UP, false);
    EXPECT_EQ(GetTickCount(), 100u);
    EXPECT_NE(GetAsyncKeyState(VK_UP), 0);
    ASSERT_TRUE(tublo::demo::finish_recording(error)) << error;
    EXPECT_EQ(GetTickCount(), 117u);  // no recording: the host's own
    EXPECT_EQ(GetAsyncKeyState(VK_UP), 0);
    demo_test::expect_same({In{100, {VK_UP}, {VK_UP}}}, demo_test::play(tublo_test::read_text(path_)));
}

// However a recording ends (whole after one frame or none, or dropped by a reset), the
// process's handlers of fatal signals and stop requests are what they were before it.
TEST_F(Recorder, LeavesTheSignalsAsItFoundThem) {
    const int signals[] = {SIGSEGV, SIGABRT, SIGTERM, SIGINT};
    struct sigaction before[4];
    for (int i = 0; i < 4; ++i) sigaction(signals[i], nullptr, &before[i]);
    demo_test::record(path_, {In{16, {}, {}}});
    demo_test::record(path_, {});
    tublo::demo::RecordOptions options;
    options.path = path_;
    std::string error;
    ASSERT_TRUE(tublo::demo::start_recording(options, error)) << error;
    demo_test::run_frame(In{16, {}, {}}, 0);
    tublo_test::fresh_start();
    for (int i = 0; i < 4; ++i) {
        struct sigaction now;
        sigaction(signals[i], nullptr, &now);
        EXPECT_EQ(reinterpret_cast<void*>(now.sa_handler), reinterpret_cast<void*>(before[i].sa_handler))
            << "signal " << signals[i];
    }
}

TEST_F(Recorder, AFileThatCannotBeMadeIsSaid) {
    tublo_test::fresh_start();
    tublo::demo::RecordOptions options;
    options.path = folder_.file("no/such/folder/demo.txt");
    std::string error;
    EXPECT_FALSE(tublo::demo::start_recording(options, error));
    EXPECT_EQ(error, "cannot write " + options.path + ": No such file or directory");
}

}  // namespace
