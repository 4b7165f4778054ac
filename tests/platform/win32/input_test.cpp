// The pointer, the keyboard, the clock and the small system calls: WM_SETCURSOR on mouse
// motion and who decides whether the pointer shows, GetAsyncKeyState's down bit,
// GetTickCount across the 32-bit wrap, the screen size and the stock handles.
#include "win32/win32.h"
#include "win32_fixture.h"

namespace win32_test {
namespace {

using InputTest = Win32Test;

// One row of the pointer table: the three flags in the middle set the scene before the mouse
// moves, and visible_after is what the host must show once the procedure has answered.
struct CursorCase {
    const char* name;
    bool class_cursor;
    bool hide_cursor;
    bool refuse_cursor;
    bool visible_after;
};

// googletest finds this through the argument's namespace and prints the case's name on failure;
// without it the report would show the struct's raw bytes.
void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }

// Each case gets a fresh fixture object, with the set-up of Win32Test and its own row from
// GetParam.
class CursorTest : public Win32Test, public ::testing::WithParamInterface<CursorCase> {};

// The pointer starts hidden by an earlier SetCursor(NULL); moving the mouse then decides.
TEST_P(CursorTest, MouseMotionSendsWmSetCursorAndTheAnswerDecides) {
    const CursorCase& c = GetParam();
    register_class(c.class_cursor);
    g_behaviour.hide_cursor = c.hide_cursor;
    g_behaviour.refuse_cursor = c.refuse_cursor;
    HWND hwnd = create_window();
    // The arrow is showing at start, so the pointer is hidden first. Otherwise the two cases that
    // expect it visible would pass even if the mouse move did nothing.
    SetCursor(nullptr);
    ASSERT_FALSE(headless::cursor_visible());
    g_received.clear();

    // No message loop runs between the move and the checks, so WM_SETCURSOR has to reach the
    // procedure during this call, not wait in the queue.
    headless::move_mouse();
    ASSERT_EQ(g_received.size(), 1u);
    const Received& r = g_received[0];
    EXPECT_EQ(r.message, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(r.wParam, reinterpret_cast<WPARAM>(hwnd));
    // lParam packs two values: the hit-test code in the low word and the mouse message behind it
    // in the high word. A move inside the client area gives 0x02000001, which splits into 1 and
    // 0x0200.
    EXPECT_EQ(r.lParam & 0xFFFF, 1) << "HTCLIENT";
    EXPECT_EQ(static_cast<UINT>(r.lParam >> 16), static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(headless::cursor_visible(), c.visible_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorTest,
    ::testing::Values(CursorCase{"hidden_by_the_procedure", true, true, false, false},
                      CursorCase{"default_handling_shows_the_class_cursor", true, false, false, true},
                      CursorCase{"unclaimed_gets_the_default_anyway", true, false, true, true},
                      CursorCase{"no_class_cursor_changes_nothing", false, false, false, false}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, SetCursorReturnsThePreviousCursor) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(SetCursor(nullptr), arrow) << "the arrow is the cursor at start";
    EXPECT_FALSE(headless::cursor_visible());
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_TRUE(headless::cursor_visible());
    // A null module asks for the system's own cursors. Number 1 is none of them, and the answer is
    // null, not the arrow.
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
}

TEST_F(InputTest, AsyncKeyStateHasBit15WhileTheKeyIsDown) {
    headless::set_key(VK_SPACE, true);
    headless::set_key('R', true);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE) & 0x8000, 0x8000);
    EXPECT_LT(GetAsyncKeyState('R'), 0) << "bit 15 makes the SHORT negative, as games test it";
    EXPECT_EQ(GetAsyncKeyState(VK_LEFT), 0);
    // -1 and 0x100 lie just outside the virtual-key range of 0 to 0xFF; both must read as a key
    // that is up.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(0x100), 0);
    headless::set_key(VK_SPACE, false);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
    // R has been down since the start of the test, so this call has a key to release.
    headless::release_all_keys();
    EXPECT_EQ(GetAsyncKeyState('R'), 0);
}

TEST_F(InputTest, TickCountWrapsAt32Bits) {
    // The clock starts 16 ms short of the wrap: 0xFFFFFFF0 + 0x20 is 0x100000010, of which a DWORD
    // keeps 0x10. Taking the start from that, again modulo 2^32, gives back 0x20.
    headless::set_clock(0xFFFFFFF0u);
    DWORD before = GetTickCount();
    headless::advance_clock(0x20);
    DWORD after = GetTickCount();
    EXPECT_EQ(after, 0x10u);
    EXPECT_EQ(after - before, 0x20u) << "unsigned differences stay right across the wrap";
}

TEST_F(InputTest, ScreenSizeModuleAndStockHandles) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);

    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    EXPECT_NE(black, nullptr);
    EXPECT_NE(black, GetStockObject(WHITE_BRUSH));
    // Asking twice gives the same handle, so stock brushes can be compared by handle.
    EXPECT_EQ(black, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(tublo::win32::is_stock_object(black));
    EXPECT_EQ(GetStockObject(9), nullptr) << "no stock object has that number";
    EXPECT_EQ(GetStockObject(100), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
}

}  // namespace
}  // namespace win32_test
