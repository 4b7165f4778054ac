// MessageBoxA's modal loop: while the box is up it delivers what was already posted, so a
// close request waiting for the owner takes the window and the box down before anyone reads
// it, while a box shown first survives and the request that follows it closes the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "fresh_start.h"
#include "headless.h"
#include "trace_capture.h"

namespace {

constexpr UINT kUser = 0x0400;  // WM_USER

std::vector<UINT> g_seen;     // messages the window procedure got, in order
int g_boxes_at_destroy = -1;  // boxes shown when WM_DESTROY arrived

LRESULT CALLBACK owner_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(message);
    if (message == WM_DESTROY) {
        g_boxes_at_destroy = headless::message_box_count();
        PostQuitMessage(7);
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class MessageBoxLoop : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
        g_seen.clear();
        g_boxes_at_destroy = -1;
        trace_.emplace();
        WNDCLASSA wc{};
        wc.lpfnWndProc = owner_proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "OWNER";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hwnd_ = CreateWindowExA(0, "OWNER", "owner", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd_, nullptr);
        g_seen.clear();  // WM_CREATE
    }
    void TearDown() override { trace_.reset(); }

    std::string trace() const { return trace_->text(); }

    // The main loop's view afterwards: the exit code GetMessageA ends with, or -1 when the
    // queue runs dry without a quit request.
    int drain() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
            DispatchMessageA(&msg);
        }
        return -1;
    }

    std::optional<tublo_test::TraceCapture> trace_;
    HWND hwnd_ = nullptr;
};

TEST_F(MessageBoxLoop, ACloseRequestPostedBeforeTheBoxTakesItDownUnread) {
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    EXPECT_EQ(MessageBoxA(hwnd_, "Unable to Load the Level", "Debug Message", MB_OK), 0);
    EXPECT_FALSE(IsWindow(hwnd_)) << "the box's loop delivered the close request";
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(headless::message_box_count(), 0) << "nobody saw the box";
    std::string text = trace();
    EXPECT_NE(text.find("boxgone \"Debug Message\" \"Unable to Load the Level\""), std::string::npos) << text;
    EXPECT_EQ(text.find("msgbox"), std::string::npos) << text;
    EXPECT_EQ(drain(), 7) << "the quit request survives the box for the main loop";
}

TEST_F(MessageBoxLoop, ABoxShownBeforeTheCloseRequestIsReadAndTheRequestThenCloses) {
    EXPECT_EQ(MessageBoxA(hwnd_, "Unable to Load the Level", "Debug Message", MB_OK), IDOK);
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd_));
    EXPECT_EQ(headless::message_box_count(), 1);
    EXPECT_EQ(headless::last_message_box(), "Debug Message|Unable to Load the Level");
    EXPECT_EQ(drain(), 7);
    EXPECT_EQ(g_boxes_at_destroy, 1) << "the window went only after the box was answered";
    std::string text = trace();
    EXPECT_NE(text.find("msgbox \"Debug Message\" \"Unable to Load the Level\""), std::string::npos) << text;
    EXPECT_LT(text.find("msgbox"), text.find("close")) << text;
    EXPECT_EQ(text.find("boxgone"), std::string::npos) << text;
}

TEST_F(MessageBoxLoop, OtherPostedMessagesAreDeliveredInOrderAndTheBoxStays) {
    PostMessageA(hwnd_, kUser + 1, 0, 0);
    PostMessageA(nullptr, kUser + 2, 0, 0);  // a thread message: taken, delivered to no window
    PostMessageA(hwnd_, kUser + 3, 0, 0);
    EXPECT_EQ(MessageBoxA(hwnd_, "text", "caption", MB_OK), IDOK);
    EXPECT_EQ(g_seen, (std::vector<UINT>{kUser + 1, kUser + 3})) << "delivered while the box was up";
    EXPECT_EQ(headless::message_box_count(), 1);
    EXPECT_EQ(drain(), -1) << "nothing left for the main loop";
}

TEST_F(MessageBoxLoop, AWaitingQuitRequestEndsTheBoxAndIsPostedAgain) {
    PostQuitMessage(3);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), 0);
    EXPECT_EQ(headless::message_box_count(), 0);
    EXPECT_TRUE(IsWindow(hwnd_));
    EXPECT_EQ(drain(), 3);
}

}  // namespace
