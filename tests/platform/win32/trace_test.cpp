// What the trace shows of message boxes, debug output and close requests: the frame
// prefix (one number for all lines of a frame, however many), the C escapes in quoted
// texts, one "not supported" notice per thing.
#include <cstdio>
#include <optional>
#include <string>

#include "host.h"
#include "win32_fixture.h"

namespace win32_test {
namespace {

class TraceTest : public Win32Test {
protected:
    void SetUp() override {
        Win32Test::SetUp();
        capture_.emplace();
    }
    void TearDown() override { capture_.reset(); }

    std::string trace() const { return capture_->text(); }

    std::optional<tublo_test::TraceCapture> capture_;
};

struct EscapeCase {
    const char* text;
    const char* escaped;
};

TEST_F(TraceTest, DebugOutputIsTracedWithCEscapes) {
    const EscapeCase cases[] = {
        {"Loaded bitmap\n", "Loaded bitmap\\n"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\tublo", "C:\\\\tublo"},
        {"tab\there\r", "tab\\there\\r"},
        {"\x01", "\\x01"},
        {"", ""},
    };
    std::string expected;
    for (const EscapeCase& c : cases) {
        OutputDebugStringA(c.text);
        expected += std::string("0 debug \"") + c.escaped + "\"\n";
    }
    OutputDebugStringA(nullptr);  // nothing to say: no line
    EXPECT_EQ(trace(), expected);
}

TEST_F(TraceTest, MessageBoxIsTracedAnsweredAtOnceAndCounted) {
    EXPECT_EQ(MessageBoxA(nullptr, "DirectDraw Init FAILED", "Tublo v0.1 BETA", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "two\nlines \"quoted\"", "Debug Message", MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    EXPECT_EQ(trace(),
              "0 msgbox \"Tublo v0.1 BETA\" \"DirectDraw Init FAILED\"\n"
              "0 msgbox \"Debug Message\" \"two\\nlines \\\"quoted\\\"\"\n");
    EXPECT_EQ(headless::message_box_count(), 2);
    EXPECT_EQ(headless::last_message_box(), "Debug Message|two\nlines \"quoted\"");
}

// Frames are counted where they are shown, at the host's present, whatever the loop does.
void show_frames(int n) {
    for (int i = 0; i < n; ++i) host::present();
}

TEST_F(TraceTest, LinesCarryTheFrameCountAndWmCloseIsTraced) {
    register_class();
    HWND hwnd = create_window();
    run_loop(5);  // empty queues, no frame shown
    show_frames(2);
    PostMessageA(hwnd, kUser, 0, 0);  // only WM_CLOSE is something a user would see
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    run_loop(100);
    EXPECT_FALSE(PostMessageA(hwnd, WM_CLOSE, 0, 0));
    headless::trace_line("exit 0");
    EXPECT_EQ(trace(), "2 close\n2 exit 0\n");
}

// 0 during start-up; a line written while a frame is made carries that frame's number (it
// is written at the frame's present); one written between frames, the frames shown so far.
TEST_F(TraceTest, ALineCarriesTheNumberOfTheFrameItIsWrittenIn) {
    register_class();
    HWND hwnd = create_window();
    OutputDebugStringA("starting");
    MSG msg;
    for (int frame = 1; frame <= 2; ++frame) {
        ASSERT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        OutputDebugStringA("drawing");
        show_frames(1);
    }
    ASSERT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    OutputDebugStringA("a frame that shows nothing");
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(trace(),
              "0 debug \"starting\"\n1 debug \"drawing\"\n2 debug \"drawing\"\n"
              "2 debug \"a frame that shows nothing\"\n2 close\n");
    EXPECT_EQ(headless::frame_count(), 2u);
}

// However many lines a frame writes, all of them carry its number, in the order written.
TEST_F(TraceTest, AFrameOfManyLinesIsNumberedAsOne) {
    register_class();
    create_window();
    MSG msg;
    std::string expected;
    const int lines_in_frame[] = {100, 3, 300};
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        for (int i = 0; i < lines_in_frame[frame - 1]; ++i) {
            const std::string line = "line " + std::to_string(i) + std::string(i % 7 == 0 ? 900 : 0, 'x');
            OutputDebugStringA(line.c_str());
            expected += std::to_string(frame) + " debug \"" + line + "\"\n";
        }
        show_frames(1);
    }
    EXPECT_EQ(trace(), expected);
}

TEST_F(TraceTest, AnUnsupportedCallSaysSoOnceAndFails) {
    EXPECT_EQ(GetSystemMetrics(42), 0);
    EXPECT_EQ(GetSystemMetrics(43), 0);
    EXPECT_EQ(trace(),
              "0 debug \"Tublo platform: not supported: GetSystemMetrics: metrics other than the "
              "screen size\\n\"\n");
}

}  // namespace
}  // namespace win32_test
