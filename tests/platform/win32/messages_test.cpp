// The window's life and the message queue as the game relies on them: WM_CREATE and
// WM_DESTROY sent synchronously, posted messages in order before a frame, WM_CLOSE's
// default handling, the quit message, refused posts, the host's idle turn.
#include "win32_fixture.h"

namespace win32_test {
namespace {

// WM_NULL is 0 and no test here posts it, so a frame in the recorded list cannot be mistaken for a
// message.
constexpr UINT kFrame = WM_NULL;  // how run_loop records a frame

using MessagesTest = Win32Test;

TEST_F(MessagesTest, CreateSendsWmCreateBeforeReturningAndOpensTheHostWindow) {
    register_class();
    HWND hwnd = create_window();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(g_received[0].hwnd, hwnd);
    // Recorded along with the message: the handle already counts as a window during WM_CREATE,
    // before CreateWindowExA has returned it to the caller.
    EXPECT_TRUE(g_received[0].window_valid);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(headless::window_title(), "Tublo v0.1 BETA");
    // ShowWindow returns whether the window was visible before the call, not whether the call
    // worked, so the first show gives FALSE and the second TRUE.
    EXPECT_EQ(ShowWindow(hwnd, SW_SHOWDEFAULT), FALSE);  // it was not visible before
    EXPECT_EQ(ShowWindow(hwnd, SW_SHOW), TRUE);
    EXPECT_TRUE(UpdateWindow(hwnd));
}

TEST_F(MessagesTest, RefusedOrFailedCreationLeavesNoWindow) {
    register_class();
    // Answering WM_CREATE with -1 refuses the window. The procedure then still gets WM_DESTROY, so
    // its clean-up runs for a window the caller never receives.
    g_behaviour.create_result = -1;
    EXPECT_EQ(create_window(), nullptr);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
    EXPECT_EQ(headless::window_title(), "");

    g_received.clear();
    g_behaviour.create_result = 0;
    headless::arm_failure("CreateWindowExA", 2);  // calls count from reset(): the refused one was 1
    EXPECT_EQ(create_window(), nullptr);
    EXPECT_TRUE(g_received.empty()) << "a failed creation sends nothing";
    EXPECT_EQ(headless::window_title(), "");
    EXPECT_NE(create_window(), nullptr) << "only the armed call fails";

    EXPECT_EQ(
        CreateWindowExA(0, "NOSUCHCLASS", "x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

TEST_F(MessagesTest, PostedMessagesAreHandledInOrderBeforeTheNextFrame) {
    register_class();
    HWND hwnd = create_window();
    g_received.clear();
    PostMessageA(hwnd, kUser + 1, 10, 20);
    PostMessageA(hwnd, kUser + 2, 0, 0);
    run_loop(1);
    PostMessageA(hwnd, kUser + 3, 0, 0);
    run_loop(2);
    // The argument of run_loop is a number of frames: the first loop handles two messages and then
    // records one frame, the second handles the third message and records two.
    EXPECT_EQ(messages(), (std::vector<UINT>{kUser + 1, kUser + 2, kFrame, kUser + 3, kFrame, kFrame}));
    EXPECT_EQ(g_received[0].wParam, 10u);
    EXPECT_EQ(g_received[0].lParam, 20);
    EXPECT_EQ(headless::frame_count(), 0u) << "an empty queue is no frame: frames are counted where shown";
}

TEST_F(MessagesTest, PeekWithoutRemoveLeavesTheMessageAndFiltersSelect) {
    register_class();
    HWND hwnd = create_window();
    PostMessageA(hwnd, kUser + 1, 0, 0);
    PostMessageA(nullptr, kUser + 2, 0, 0);  // a thread message, for no window
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, kUser + 1);
    // A range of one value reaches past kUser + 1 at the head of the queue. The message skipped
    // stays where it was and comes out at the next peek.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, kUser + 2, kUser + 2, PM_REMOVE));
    EXPECT_EQ(msg.message, kUser + 2);
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kUser + 1);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(headless::frame_count(), 0u);
}

TEST_F(MessagesTest, DestroyWindowSendsWmDestroyWhileTheWindowIsStillValid) {
    register_class();
    HWND hwnd = create_window();
    g_received.clear();
    ASSERT_TRUE(DestroyWindow(hwnd));
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_TRUE(g_received[0].window_valid);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(headless::window_title(), "") << "the host window goes with it";
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(g_received.size(), 1u) << "a second destroy sends nothing";
}

TEST_F(MessagesTest, CloseButtonPostsWmCloseWhoseDefaultEndsTheLoopWithTheQuitCode) {
    register_class();
    g_behaviour.quit_code = 7;
    HWND hwnd = create_window();
    g_received.clear();
    headless::request_close();
    // 100 is only an upper bound, for the quit comes before the first frame. The 7 travels from
    // quit_code through the quit request made on WM_DESTROY to the result of run_loop.
    EXPECT_EQ(run_loop(100), 7);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(headless::frame_count(), 0u) << "no frame runs between the close and the quit";
}

TEST_F(MessagesTest, QuitComesOutOnlyAfterEveryPostedMessage) {
    // Posted first but delivered last: a quit request does not take a place in the queue, it comes
    // out when no posted message is left.
    PostQuitMessage(3);
    PostMessageA(nullptr, kUser + 1, 0, 0);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, kUser + 1);
    // GetMessageA returns 0 for WM_QUIT alone, which is what ends an ordinary message loop.
    EXPECT_EQ(GetMessageA(&msg, nullptr, kUser + 5, kUser + 5), 0) << "WM_QUIT ignores the range filter";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "taken once";
}

TEST_F(MessagesTest, MessagesForADestroyedWindowAreDroppedAndRefused) {
    register_class();
    HWND hwnd = create_window();
    PostMessageA(hwnd, kUser + 1, 0, 0);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    DestroyWindow(hwnd);
    // Drops the WM_DESTROY just received, so the check for an empty list covers only the calls
    // made on the dead handle.
    g_received.clear();
    EXPECT_FALSE(PostMessageA(hwnd, kUser + 2, 0, 0));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), kUser + 2, 0, 0));
    // A send has no queue to be refused by: for a dead handle it returns 0 and calls no procedure.
    EXPECT_EQ(SendMessageA(hwnd, kUser + 3, 0, 0), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "what was waiting for the window went with it";
    EXPECT_TRUE(g_received.empty());

    // A new window gets a new handle: the old one stays dead.
    ASSERT_NE(create_window(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
}

// The headless host's idle turn is where the replay runner acts: what it posts there is
// seen at once, before any frame is reported.
struct PostAfter {
    // What the idle hook works on, reached through its user pointer: the window to post to and the
    // number of idle turns until the post.
    HWND hwnd;
    int calls_left;
};

void post_when_due(void* user) {
    auto* p = static_cast<PostAfter*>(user);
    // Only the turn that brings the count to exactly 0 posts. Later turns take it below 0 and do
    // nothing, so each setting of calls_left gives one message.
    if (--p->calls_left == 0) PostMessageA(p->hwnd, kUser + 9, 0, 0);
}

TEST_F(MessagesTest, WhatTheIdleTurnPostsIsSeenBeforeAFrameAndEndsAWait) {
    register_class();
    HWND hwnd = create_window();
    // The hook gets the address of this local, so setting calls_left again further down rearms it.
    // The pointer holds only while the test body runs.
    PostAfter due{hwnd, 1};
    headless::set_idle_hook(post_when_due, &due);
    MSG msg;
    // The queue is empty when the peek begins. It gives the host an idle turn and looks again
    // before answering, so the message posted in that turn is already found.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kUser + 9);
    EXPECT_EQ(headless::frame_count(), 0u);

    // Four idle turns pass with nothing posted and the fifth posts, so GetMessageA has to keep
    // waiting until then.
    due.calls_left = 5;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE) << "GetMessageA waits through idle turns";
    EXPECT_EQ(msg.message, kUser + 9);
    EXPECT_EQ(due.calls_left, 0);
    EXPECT_EQ(headless::frame_count(), 0u);
    // With nowhere to put a message the result is -1, an error. It is not 0, so a loop that tests
    // only for nonzero would take it for a message.
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

}  // namespace
}  // namespace win32_test
