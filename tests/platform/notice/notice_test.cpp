// The "not supported" notice as every area of the layer says it: one line with the fixed
// prefix and a line feed, on the debug output and in the trace alike, once per call site
// however often the call is repeated, and again after the layer is reset.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <mmsystem.h>
#include <windows.h>
#include <ddraw.h>
#include <dsound.h>

#include <string>
#include <vector>

#include "fresh_start.h"
#include "headless.h"
#include "notice.h"
#include "trace_capture.h"

namespace {

struct Case {
    const char* area;
    const char* notice;  // what follows the prefix
    void (*call)();
};

const Case kCases[] = {
    {"win32", "GetSystemMetrics: metrics other than the screen size", [] { GetSystemMetrics(42); }},
    {"files", "_open: writing files", [] { _open("notes.txt", _O_WRONLY); }},
    {"gdi", "StretchBlt: raster operations other than SRCCOPY",
     [] {
         HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
         StretchBlt(a, 0, 0, 1, 1, b, 0, 0, 1, 1, 0x00EE0086);  // SRCPAINT
         DeleteDC(a);
         DeleteDC(b);
     }},
    {"ddraw", "CreatePalette: palettes other than 256 entries (DDPCAPS_8BIT)",
     [] {
         LPDIRECTDRAW dd = nullptr;
         if (DirectDrawCreate(nullptr, &dd, nullptr) != DD_OK) return;
         PALETTEENTRY entries[16] = {};
         LPDIRECTDRAWPALETTE palette = nullptr;
         dd->CreatePalette(DDPCAPS_4BIT, entries, &palette, nullptr);
         dd->Release();
     }},
    {"dsound", "DirectSoundCreate: only the default device (NULL) exists",
     [] {
         GUID device{};
         LPDIRECTSOUND ds = nullptr;
         DirectSoundCreate(&device, &ds, nullptr);
     }},
    {"mci strings", "mciSendStringA: devices other than the sequencer",
     [] { mciSendStringA("open cdaudio alias cd", nullptr, 0, nullptr); }},
    {"mci messages", "mciSendCommandA: devices other than cdaudio",
     [] {
         MCI_OPEN_PARMSA p{};
         p.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_SEQUENCER));
         mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<DWORD_PTR>(&p));
     }},
};

class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override { tublo_test::fresh_start(); }
};

TEST_F(NoticeTest, EachAreaSaysOneWellFormedLineOnceOnTheDebugOutputAndInTheTrace) {
    std::string expected_output;
    std::vector<std::string> expected_trace;
    for (const Case& c : kCases) {
        const std::string line = std::string(tublo::kNoticePrefix) + c.notice;
        expected_output += line + "\n";
        expected_trace.push_back("debug \"" + line + "\\n\"");
    }
    std::vector<std::string> trace;  // the debug lines (the MCI calls trace their own lines too)
    for (const std::string& event : tublo_test::traced([] {
             for (int round = 0; round < 3; ++round)
                 for (const Case& c : kCases) c.call();
         }))
        if (event.rfind("debug ", 0) == 0) trace.push_back(event);
    EXPECT_EQ(headless::debug_output(), expected_output);
    ASSERT_EQ(trace.size(), expected_trace.size());
    for (size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(trace[i], expected_trace[i]) << kCases[i].area;
}

TEST_F(NoticeTest, AResetLayerSaysItAgain) {
    kCases[0].call();
    tublo_test::fresh_start();
    EXPECT_EQ(headless::debug_output(), "");
    kCases[0].call();
    kCases[0].call();
    EXPECT_EQ(headless::debug_output(), std::string(tublo::kNoticePrefix) + kCases[0].notice + "\n");
}

}  // namespace
