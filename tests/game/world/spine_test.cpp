// The program's spine in-process: every start-up failure (one box, handles cleared, a second
// shutdown harmless, WinMain 0), a missing level or settings file, the message loop running
// one frame per empty queue until a close, the hidden pointer, the shutdown order and the
// music events of a new life (CD, WAV, then MIDI) with the sequencer's failures kept silent.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include <windows.h>

#include "CONFIG.h"
#include "headless.h"
#include "level_writer.h"
#include "temp_folder.h"
#include "trace_capture.h"
#include "tublo.h"
#include "world_setup.h"
#include "mci/paths.h"

namespace {

const char kInitFailed[] = "Tublo v0.1 BETA|DirectDraw Init FAILED";

// Every trace line the host writes while it lives.
class Trace : public tublo_test::TraceCapture {
public:
    // Position of the first line containing `what` after `from`, npos when none.
    size_t find(const std::string& what, size_t from = 0) const { return text().find(what, from); }
    // Each line appears, and after the one before it.
    ::testing::AssertionResult InOrder(std::initializer_list<std::string> lines) const {
        const std::string t = text();
        size_t at = 0;
        for (const std::string& line : lines) {
            at = t.find(line, at);
            if (at == std::string::npos)
                return ::testing::AssertionFailure() << "no " << line << " in order in\n" << t;
        }
        return ::testing::AssertionSuccess();
    }
    int count(const std::string& what) const {
        const std::string t = text();
        int n = 0;
        for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) ++n;
        return n;
    }
};

class Spine : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("levels.dat", tublo_test::FlatLevels(3));
        dir_.write("tublo.ini", world_setup::Settings{}.text());
        world_setup::ResetProgram();
    }
    void TearDown() override {
        headless::set_idle_hook(nullptr, nullptr);
        world_setup::StopProgram();
    }
    // Runs WinMain; should the loop run at all, the window is closed after `frames` frames.
    static int RunWinMain(uint64_t frames) {
        static uint64_t limit;
        limit = frames;
        headless::set_idle_hook(
            [](void*) {
                if (headless::frame_count() >= limit) headless::request_close();
            },
            nullptr);
        return WinMain(GetModuleHandleA(NULL), NULL, const_cast<LPSTR>(""), SW_SHOW);
    }
    static bool EveryDisplayHandleCleared() {
        return !lpDD && !lpDDSPrimary && !lpDDSBack && !lpDDSTiles && !lpDDSPlayer && !lpDDSMonster &&
               !lpDDSStatus && !lpDDSPickups && !lpDDSFont && !lpDDPal;
    }
    tublo_test::WorkingFolder dir_;
};

// ---- Start-up failures --------------------------------------------------------------------------------

struct FailCase {
    const char* op;
    int nth;
};

class DisplayFailure : public Spine, public ::testing::WithParamInterface<FailCase> {};

TEST_P(DisplayFailure, OneBoxHandlesClearedExitZero) {
    headless::arm_failure(GetParam().op, GetParam().nth);
    EXPECT_EQ(RunWinMain(3), 0);
    EXPECT_EQ(headless::frame_count(), 0u);
    EXPECT_EQ(headless::message_box_count(), 1);
    EXPECT_EQ(headless::last_message_box(), kInitFailed);
    EXPECT_TRUE(EveryDisplayHandleCleared());
    EXPECT_FALSE(IsWindow(main_window_handle));
    FiniObjects();  // a second shutdown finds nothing left
    FiniObjects();
    EXPECT_EQ(headless::message_box_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, DisplayFailure,
                         ::testing::Values(FailCase{"DirectDrawCreate", 1},
                                           FailCase{"SetCooperativeLevel", 1}, FailCase{"SetDisplayMode", 1},
                                           FailCase{"CreateSurface", 1}, FailCase{"GetAttachedSurface", 1},
                                           FailCase{"CreateSurface", 2}, FailCase{"CreateSurface", 3},
                                           FailCase{"CreateSurface", 4}, FailCase{"CreateSurface", 5},
                                           FailCase{"CreateSurface", 6}, FailCase{"CreateSurface", 7}),
                         [](const auto& info) {
                             return std::string(info.param.op) + std::to_string(info.param.nth);
                         });

TEST_F(Spine, NoWindowEndsWithoutAMessage) {
    headless::arm_failure("CreateWindowExA", 1);
    EXPECT_EQ(RunWinMain(3), 0);
    EXPECT_EQ(headless::message_box_count(), 0);
    EXPECT_EQ(main_window_handle, (HWND)NULL);
    EXPECT_EQ(lpDD, nullptr);
}

TEST_F(Spine, MissingLevelFileShowsItsMessageThenCloses) {
    dir_.remove("levels.dat");
    Trace trace;
    EXPECT_EQ(RunWinMain(3), 0);
    EXPECT_EQ(headless::message_box_count(), 1);
    EXPECT_EQ(headless::last_message_box(), "Debug Message|Unable to Load the Level");
    EXPECT_EQ(headless::frame_count(), 0u);  // the waiting close goes before any frame
    // The box comes before the close request: a request already waiting would take the box
    // down with the window in its modal loop.
    EXPECT_TRUE(trace.InOrder({" msgbox", " close"}));
    EXPECT_EQ(trace.find("boxgone"), std::string::npos);
    EXPECT_TRUE(EveryDisplayHandleCleared());
}

TEST_F(Spine, MissingSettingsFileAsksForDepthZeroAndFails) {
    dir_.remove("tublo.ini");
    Trace trace;
    EXPECT_EQ(RunWinMain(3), 0);
    EXPECT_NE(trace.find("displaymode 640 480 0 "), std::string::npos);
    EXPECT_EQ(headless::message_box_count(), 1);
    EXPECT_EQ(headless::last_message_box(), kInitFailed);
}

// ---- The loop ------------------------------------------------------------------------------------------

TEST_F(Spine, LoopRunsOneFramePerEmptyQueueUntilClosed) {
    EXPECT_EQ(RunWinMain(5), 0);
    EXPECT_EQ(headless::frame_count(), 5u);
    EXPECT_EQ(GameState, 1);
    EXPECT_NE(headless::last_frame(), nullptr);  // title frames were flipped
    EXPECT_TRUE(EveryDisplayHandleCleared());    // WM_DESTROY released everything
    EXPECT_EQ(headless::message_box_count(), 0);
}

TEST_F(Spine, WindowHidesThePointerAndLeavesCloseToTheDefault) {
    ASSERT_TRUE(world_setup::StartProgram());
    EXPECT_EQ(WindowProc(main_window_handle, WM_SETCURSOR, 0, 0), TRUE);
    headless::move_mouse();
    EXPECT_FALSE(headless::cursor_visible());
    // WM_CLOSE goes to the default handling: the window is destroyed and everything released.
    WindowProc(main_window_handle, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main_window_handle));
    EXPECT_TRUE(EveryDisplayHandleCleared());
}

// ---- Shutdown and music ---------------------------------------------------------------------------------

TEST_F(Spine, ShutdownClosesTheSequencerThenStopsTheCd) {
    ASSERT_TRUE(world_setup::StartProgram());
    music_enabled = true;  // as after a successful open
    Trace trace;
    FiniObjects();
    EXPECT_TRUE(EveryDisplayHandleCleared());
    EXPECT_TRUE(trace.InOrder({"mci \"stop jazz\"", "mci \"close jazz\"", "cd MCI_OPEN"}));
}

class Music : public Spine {
protected:
    void SetUp() override {
        world_setup::Settings s;
        s.sound = true;
        s.wav = true;
        s.midi = true;
        dir_.write("levels.dat", tublo_test::FlatLevels(3));
        dir_.write("tublo.ini", s.text());
        CopyData("tublo.wav");
        world_setup::ResetProgram();
        ASSERT_TRUE(world_setup::StartProgram());
    }
    void CopyData(const char* name) {
        const std::string bytes = tublo_test::read_text(std::string(TUBLO_SOURCE_DIR) + "/data/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        dir_.write(name, bytes);
    }
};

TEST_F(Music, NewLifeStartsCdThenWavThenMidi) {
    ASSERT_TRUE(DS_InitOK);
    config.usecd = true;
    Trace trace;
    PlayerInit();
    EXPECT_TRUE(
        trace.InOrder({"cd MCI_OPEN", "ds play", "mci \"open TUBLO.MID type sequencer alias jazz\""}));
}

TEST_F(Music, NoMidiFileKeepsTheSequencerSilent) {
    Trace trace;
    PlayerInit();  // no TUBLO.MID here: the open fails
    EXPECT_FALSE(music_enabled);
    EXPECT_EQ(trace.count("open TUBLO.MID"), 1);
    Stop_Music();
    Close_Music();
    EXPECT_EQ(trace.count("jazz"), 1);  // nothing but the failed open was sent
}

TEST_F(Music, FailedPlayTurnsTheSequencerOff) {
    music_enabled = true;  // "jazz" believed open, but the device is not
    Trace trace;
    Start_Or_Restart_Track();
    EXPECT_NE(trace.find("mci \"play jazz from 0\""), std::string::npos);
    EXPECT_FALSE(music_enabled);
}

TEST_F(Music, SecondLifeOpensAgainAndStillPlaysFromTheStart) {
    CopyData("TUBLO.MID");
    if (tublo::mci::find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    PlayerInit();
    ASSERT_TRUE(music_enabled) << "the sequencer did not open";
    Trace trace;
    PlayerInit();
    EXPECT_NE(trace.find("open TUBLO.MID"), std::string::npos);
    EXPECT_NE(trace.find("mci \"play jazz from 0\" 0"), std::string::npos);
    EXPECT_TRUE(music_enabled);
}

}  // namespace
