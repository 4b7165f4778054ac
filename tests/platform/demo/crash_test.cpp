// A recording that ends badly still leaves a demo complete up to its last whole frame (a
// frame is whole once shown): a fatal signal raised inside a frame, one sent from outside,
// and exit() in the middle of a frame each leave a file that reads, says where and why it
// ended, and plays back to the frames recorded. Each recording runs in a child process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "demo_fixture.h"

namespace {

using demo_test::In;

// Frame i (1-based) of the recording: 16 ms apart, SPACE down on every third.
In frame(uint64_t i) {
    In f{static_cast<uint32_t>(16 * i), {}, {' '}};
    if (i % 3 == 0) f.down.push_back(' ');
    return f;
}

enum class End { RaiseSegv, ShownThenSegv, SentAbort, SentTerm, Exit };

// In the child: records until `end` ends it inside frame `at` (or until the parent's signal).
[[noreturn]] void record_until(const std::string& path, End end, uint64_t at) {
    tublo_test::fresh_start();
    tublo::demo::RecordOptions options;
    options.path = path;
    options.world = demo_test::kWorld;
    options.digest_every = 50;
    std::string error;
    if (!tublo::demo::start_recording(options, error)) _exit(90);
    for (uint64_t i = 1; i < 2000000; ++i) {
        demo_test::run_frame(frame(i), i - 1);
        if (i == at && end == End::RaiseSegv) std::raise(SIGSEGV);
        if (i == at && end == End::ShownThenSegv) {
            tublo::demo::frame_shown();  // its picture is on the screen: the frame is whole
            std::raise(SIGSEGV);
        }
        if (i == at && end == End::Exit) std::exit(3);
        if (end == End::SentAbort || end == End::SentTerm) usleep(200);
    }
    _exit(91);
}

struct Ending {
    End end;
    uint64_t at;
    const char* why;
};

TEST(DemoCrash, LeavesTheFileWholeUpToTheLastFrame) {
    const Ending endings[] = {{End::RaiseSegv, 250, "signal 11"},
                              {End::SentAbort, 0, "signal 6"},
                              {End::SentTerm, 0, "signal 15"},
                              {End::Exit, 90, "the program exited"}};
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.why);
        tublo_test::TempFolder folder;
        const std::string path = folder.file("demo.txt");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) record_until(path, e.end, e.at);
        if (e.end == End::SentAbort || e.end == End::SentTerm) {
            // Once the file holds a synced frame, the recording is under way: stop it from outside.
            for (int tries = 0;
                 tries < 6000 && tublo_test::read_text(path).find("frames") == std::string::npos; ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            kill(child, e.end == End::SentAbort ? SIGABRT : SIGTERM);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        const std::string text = tublo_test::read_text(path);
        const std::string note = "# the recording ended here, after frame ";
        size_t at = text.rfind(note);
        ASSERT_NE(at, std::string::npos) << text;
        const uint64_t frames = std::strtoull(text.c_str() + at + note.size(), nullptr, 10);
        EXPECT_NE(text.find(std::string(": ") + e.why + "\n", at), std::string::npos) << text.substr(at);
        EXPECT_EQ(text.back(), '\n');
        // Inside frame `at`, the frames before it are whole, and it too once shown; a signal
        // from outside finds some.
        if (e.at) {
            EXPECT_EQ(frames, e.end == End::ShownThenSegv ? e.at : e.at - 1);
        }
        EXPECT_GE(frames, 50u);

        auto played = demo_test::play(text);
        std::vector<In> recorded;
        for (uint64_t i = 1; i <= frames; ++i) recorded.push_back(frame(i));
        demo_test::expect_same(recorded, played);
        ASSERT_FALSE(played.digests.empty());
        EXPECT_EQ(played.digests.back().first, frames / 50 * 50);
        EXPECT_EQ(played.digests.back().second,
                  demo_test::world_after(frames / 50 * 50, 16 * (frames / 50 * 50)));
    }
}

}  // namespace
