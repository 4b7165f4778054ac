// The desktop port as a player keeps it, on the real game under a virtual X display (1024x768):
// its own settings file (keys, a window at start, the automatic pause, the scale mode, the
// music volume, one complaint for a bad line), Alt+Enter to a window and back to a full
// screen that is whole again, and a machine without a sound card, where the game plays
// silent and says so once. With TUBLO_TEST_WINDOW_MANAGER set (ctest: openbox) a window
// manager runs on the display first; without one the X server is bare, as in a kiosk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "level_writer.h"
#include "png_reader.h"
#include "real_game.h"
#include "run_program.h"
#include "wav_writer.h"

namespace {

using tublo_test::GameSample;
using tublo_test::RealGame;
using tublo_test::sleep_ms;

const char kQuietSettings[] =
    "directsound = false\nmidimusic = false\ncdmusic = false\nwavemusic = false\n"
    "pixeldepth = 32\nusetimer = true\ntargetmspf = 16\n";
constexpr int kScreenW = 1024, kScreenH = 768;

struct Screen {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
    bool operator==(const Screen& o) const {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
};

Screen shot(const RealGame& game) {
    Screen s;
    s.pixels = game.screenshot(&s.width, &s.height);
    return s;
}

// A screen that stays the same for half a second, with more than a few colours on it (the
// title is drawn): nothing moves on the title screen.
Screen steady_title(const RealGame& game) {
    Screen last = shot(game);
    for (int tries = 0; tries < 60; ++tries) {
        sleep_ms(500);
        Screen now = shot(game);
        int colours = 0;
        std::vector<uint32_t> seen;
        for (size_t i = 0; i < now.pixels.size() && colours < 8; i += 97) {
            bool known = false;
            for (uint32_t c : seen) known = known || c == now.pixels[i];
            if (!known) seen.push_back(now.pixels[i]), ++colours;
        }
        if (colours >= 8 && now == last) return now;
        last = now;
    }
    ADD_FAILURE() << "the title never stood still on the screen";
    return last;
}

// Polls the window's geometry until it is x,y,w,h or 20 s pass; says what it was last.
std::string wait_for_geometry(const RealGame& game, int x, int y, int w, int h) {
    int gx = -1, gy = -1, gw = -1, gh = -1;
    for (int tries = 0; tries < 200; ++tries) {
        if (game.window_geometry(&gx, &gy, &gw, &gh) && gw == w && gh == h && (x < 0 || (gx == x && gy == y)))
            return "";
        sleep_ms(100);
    }
    return "the window is " + std::to_string(gw) + "x" + std::to_string(gh) + "+" + std::to_string(gx) + "+" +
           std::to_string(gy);
}

int count(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

class Desktop : public ::testing::Test {
protected:
    // A window manager for the whole program, when the environment names one.
    static void SetUpTestSuite() {
        const char* wm = std::getenv("TUBLO_TEST_WINDOW_MANAGER");
        if (!wm || !*wm) return;
        if (tublo_test::run_shell(std::string("command -v ") + wm + " >/dev/null") != 0) {
            wm_missing_ = true;
            return;
        }
        wm_ = fork();
        if (wm_ == 0) {
            execlp(wm, wm, static_cast<char*>(nullptr));
            _exit(127);
        }
        // It is running once it names itself on the root window.
        for (int tries = 0; tries < 200; ++tries) {
            if (tublo_test::run_shell(
                    "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0)
                return;
            sleep_ms(100);
        }
        FAIL() << wm << " did not start";
    }
    void SetUp() override {
        if (wm_missing_) GTEST_SKIP() << "the window manager is not installed (Debian package openbox)";
    }
    static void TearDownTestSuite() {
        if (wm_ <= 0) return;
        kill(wm_, SIGTERM);
        waitpid(wm_, nullptr, 0);
        wm_ = -1;
    }

    // The game in a folder of its own with a flat level, quiet settings and `desktop` as its
    // tublo-desktop.ini (none when empty).
    void launch(RealGame& game, const std::string& desktop, const std::vector<std::string>& args = {},
                const std::string& audio = "dummy", const std::string& settings = kQuietSettings) {
        if (!std::filesystem::exists(game.folder().path() / "levels.dat"))
            game.folder().write("levels.dat", tublo_test::FlatLevels(1));
        game.folder().write("tublo.ini", settings);
        if (!desktop.empty()) game.folder().write("tublo-desktop.ini", desktop);
        ASSERT_EQ(game.start(args, audio), "") << game.log();
    }

    static pid_t wm_;
    static bool wm_missing_;
};
pid_t Desktop::wm_ = -1;
bool Desktop::wm_missing_ = false;

// Alt+Enter leaves full screen for a window and comes back to a full screen that covers the
// display with the whole picture, exactly as it was, with or without a window manager.
TEST_F(Desktop, AltEnterBothWays) {
    RealGame game;
    launch(game, "");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(wait_for_geometry(game, 0, 0, kScreenW, kScreenH), "") << "full screen at the start";
    const Screen full = steady_title(game);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round trip " + std::to_string(round));
        game.focus_game();
        game.key("alt+Return");
        EXPECT_EQ(wait_for_geometry(game, -1, -1, 640, 480), "") << "a window after Alt+Enter";
        const Screen windowed = steady_title(game);
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(game.window_geometry(&x, &y, &w, &h));
        EXPECT_NE(windowed.at(x + 10, y + 10), 0u) << "the title's sky in the window's corner";
        game.focus_game();
        game.key("alt+Return");
        EXPECT_EQ(wait_for_geometry(game, 0, 0, kScreenW, kScreenH), "")
            << "full screen after Alt+Enter again";
        const Screen back = steady_title(game);
        EXPECT_TRUE(back == full) << "the full screen after the round trip is not the one before it";
    }
}

// The player's keys: with RIGHT moved to D, D walks and the arrow no longer does. A line the
// game cannot read gets one complaint and nothing else changes.
TEST_F(Desktop, TheFilesKeysPlay) {
    RealGame game;
    launch(game, "key_right = D\nkey_jump = W\ndance = yes\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game.start_playing()) << "SPACE (fire, as before) did not start a game\n" << game.log();
    GameSample before, arrow, letter;
    ASSERT_TRUE(game.sample(&before));
    game.key_down("Right");
    sleep_ms(600);
    game.key_up("Right");
    sleep_ms(100);
    ASSERT_TRUE(game.sample(&arrow));
    EXPECT_EQ(arrow.world_x(), before.world_x()) << "the arrow walked, though the file moved RIGHT to D";
    game.key_down("d");
    sleep_ms(600);
    game.key_up("d");
    ASSERT_TRUE(game.sample(&letter));
    EXPECT_GT(letter.world_x(), arrow.world_x() + 40) << "D did not walk";
    const std::string log = game.log();
    EXPECT_EQ(count(log, "unknown setting 'dance', ignored"), 1) << log;
    EXPECT_EQ(count(log, "tublo-desktop.ini"), 1) << "one line about the file:\n" << log;
}

// A window at the start, and the automatic pause off, both from the file alone.
TEST_F(Desktop, TheFileStartsAWindowThatPlaysOnWithoutTheFocus) {
    RealGame game;
    launch(game, "start = window\nautopause = false\n");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(wait_for_geometry(game, -1, -1, 640, 480), "");
    ASSERT_TRUE(game.start_playing()) << game.log();
    game.focus_away();
    sleep_ms(1000);  // SDL reports a lost focus a moment after it goes
    GameSample away, later;
    ASSERT_TRUE(game.sample(&away));
    sleep_ms(1000);
    ASSERT_TRUE(game.sample(&later));
    EXPECT_GT(later.timer.EndTime - away.timer.EndTime, 500u) << "the game paused without the focus";
}

// scaling = integer: the title (of the shipped levels) 1:1 in the middle of the 1024x768
// screen, black around it and every pixel the golden title's; the default fills the whole
// screen with it.
TEST_F(Desktop, ScaleModeFromTheFile) {
    int gw = 0, gh = 0;
    const std::vector<uint32_t> golden = tublo_test::read_png(TUBLO_TITLE_GOLDEN, &gw, &gh);
    ASSERT_EQ(gw, 640);
    const std::string levels = tublo_test::read_text(TUBLO_SHIPPED_LEVELS);
    {
        RealGame game;
        game.folder().write("levels.dat", levels);
        launch(game, "scaling = integer\n");
        ASSERT_FALSE(HasFatalFailure());
        const Screen s = steady_title(game);
        ASSERT_EQ(s.width, kScreenW);
        int wrong = 0, border = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const bool inside = x >= 192 && x < 832 && y >= 144 && y < 624;
                if (!inside)
                    border += s.at(x, y) != 0;
                else
                    wrong += s.at(x, y) != (golden[size_t(y - 144) * 640 + (x - 192)] & 0xFFFFFF);
            }
        EXPECT_EQ(border, 0) << "pixels around the picture that are not black";
        EXPECT_EQ(wrong, 0) << "pixels of the picture that are not the title's";
    }
    {
        RealGame game;
        game.folder().write("levels.dat", levels);
        launch(game, "");
        ASSERT_FALSE(HasFatalFailure());
        const Screen s = steady_title(game);
        // The corners are the title's own corners (sky above, stone below): no border anywhere.
        EXPECT_EQ(s.at(0, 0), golden[0] & 0xFFFFFF);
        EXPECT_EQ(s.at(kScreenW - 1, 0), golden[639] & 0xFFFFFF);
        EXPECT_EQ(s.at(0, kScreenH - 1), golden[479 * 640] & 0xFFFFFF);
        EXPECT_EQ(s.at(kScreenW - 1, kScreenH - 1), golden[479 * 640 + 639] & 0xFFFFFF);
    }
}

// musicvolume = 50 plays the music WAV at a quarter of its amplitude.
TEST_F(Desktop, MusicVolumeFromTheFile) {
    constexpr int kRate = 44100, kLevel = 20000;
    std::string samples;
    for (int n = 0; n < kRate * 20; ++n)
        samples += tublo_test::le16(uint32_t(n % 2 ? kLevel : -kLevel) & 0xFFFF);
    tublo_test::WavFormat format;
    format.rate = kRate;
    format.bytes_per_sec = kRate * 2;
    format.align = 2;
    format.bits = 16;
    RealGame game;
    game.folder().write("tublo.wav", tublo_test::WavImage(samples, uint32_t(samples.size()), format));
    launch(game, "musicvolume = 50\n", {}, "disk",
           "directsound = true\nmidimusic = false\ncdmusic = false\nwavemusic = true\n"
           "pixeldepth = 32\nusetimer = true\ntargetmspf = 16\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game.start_playing()) << game.log();
    sleep_ms(1500);
    const std::vector<uint8_t> bytes = tublo_test::read_bytes(game.audio_file());
    int loudest = 0;
    for (size_t i = 0; i + 2 <= bytes.size(); i += 2)
        loudest = std::max(loudest, std::abs(int(int16_t(bytes[i] | bytes[i + 1] << 8))));
    EXPECT_NEAR(loudest, kLevel / 4, kLevel / 100) << "of a music WAV at " << kLevel;
}

// No sound card (ALSA is asked for a card that is not there): the game plays, silent, with
// one line that says so and none of ALSA's own.
TEST_F(Desktop, SilentWithoutASoundCard) {
    setenv("AUDIODEV", "hw:99", 1);
    RealGame game;
    launch(game, "", {}, "alsa",
           "directsound = true\nmidimusic = true\ncdmusic = false\nwavemusic = false\n"
           "pixeldepth = 32\nusetimer = true\ntargetmspf = 16\n");
    unsetenv("AUDIODEV");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game.start_playing()) << game.log();
    sleep_ms(500);
    const std::string log = game.log();
    EXPECT_EQ(count(log, "ALSA lib"), 0) << log;
    EXPECT_EQ(count(log, "playing without sound"), 1) << log;
}

}  // namespace
