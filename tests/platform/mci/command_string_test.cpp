// mciSendStringA: the command parser and its error codes, device names and aliases, return
// strings, the trace, and the sequencer playing a tiny MIDI piece into the mixer (skipped
// when no General MIDI SoundFont is installed).
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mci/paths.h"
#include "mci_fixture.h"
#include "fresh_start.h"
#include "temp_folder.h"

namespace {

using mcitest::listen;
using mcitest::peak;

// Track chunk around raw events (delta times included).
std::vector<uint8_t> track(const std::vector<uint8_t>& events) {
    // The chunk length counts the event bytes alone, not the tag or the length field, and is
    // written highest byte first: the 17 event bytes of kTune give 0, 0, 0, 17. Each cast keeps
    // the low byte of the shifted value.
    std::vector<uint8_t> t = {'M', 'T', 'r', 'k'};
    const uint32_t n = static_cast<uint32_t>(events.size());
    for (int shift : {24, 16, 8, 0}) t.push_back(static_cast<uint8_t>(n >> shift));
    t.insert(t.end(), events.begin(), events.end());
    return t;
}

// Builds a whole MIDI file: the header chunk with its fixed length of 6, then each event list
// wrapped by track, so chunk lengths always fit the events. Format and track count are written as
// one byte under a zero, which limits both to 255. A division with its top bit clear is ticks per
// quarter note; with the bit set it is an SMPTE frame rate and ticks per frame.
std::vector<uint8_t> midi(uint16_t format, const std::vector<std::vector<uint8_t>>& tracks,
                          uint16_t division = 480) {
    std::vector<uint8_t> f = {'M',
                              'T',
                              'h',
                              'd',
                              0,
                              0,
                              0,
                              6,
                              0,
                              static_cast<uint8_t>(format),
                              0,
                              static_cast<uint8_t>(tracks.size()),
                              static_cast<uint8_t>(division >> 8),
                              static_cast<uint8_t>(division)};
    for (const auto& t : tracks) {
        auto chunk = track(t);
        f.insert(f.end(), chunk.begin(), chunk.end());
    }
    return f;
}

// A piano note for a quarter of a second, then quiet until the end at 1000 ms (120 bpm).
const std::vector<uint8_t> kTune = midi(0, {{0x00, 0xC0, 0x00,                 // piano
                                             0x00, 0x90, 60, 110,              // note on
                                             0x81, 0x70, 0x80, 60, 0,          // 240 ticks later: off
                                             0x85, 0x50, 0xFF, 0x2F, 0x00}});  // 720 more: end

// Sends one command and returns its error code. Without a reply the call gets a null buffer of
// size 0, as a caller that wants no answer would pass. The buffer starts out as "untouched", so a
// command that writes nothing back is told apart from one that returns an empty string.
MCIERROR send(const std::string& command, std::string* reply = nullptr) {
    char buffer[128] = "untouched";
    const MCIERROR r =
        mciSendStringA(command.c_str(), reply ? buffer : nullptr, reply ? sizeof buffer : 0, nullptr);
    if (reply) *reply = buffer;
    return r;
}

// A refused query is recorded as a failure but does not end the test. The device is pasted in as
// it stands, so a name with spaces must arrive already quoted.
std::string status(const char* device, const char* item) {
    std::string reply;
    EXPECT_EQ(send(std::string("status ") + device + " " + item, &reply), 0u) << item;
    return reply;
}

// Gives each test a scratch folder with a playable piece and a file that is MIDI by extension
// only, and closes the devices afterwards.
class SequencerTest : public mcitest::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // The skip returns from SetUp at once, so the files below are not written and the test
        // body does not run; TearDown still does.
        if (tublo::mci::find_soundfont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
        mcitest::write_file("TUBLO.MID", kTune);
        mcitest::write_file("notmidi.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0, 0, 0});
    }
    void TearDown() override {
        // Only one piece can hold the sequencer at a time, so one left open by a test that broke
        // off would make the next test's open fail. The answer is ignored because there may be
        // nothing to close. It goes before the base class, while the scratch folder is still in
        // place.
        send("close all");
        ScratchDirTest::TearDown();
    }
};

TEST_F(SequencerTest, TheGamesCommandsPlayStopAndClose) {
    std::string reply;
    ASSERT_EQ(send("open TUBLO.MID type sequencer alias jazz", &reply), 0u);
    EXPECT_GT(std::atoi(reply.c_str()), 0) << "the device ID comes back as text";
    EXPECT_EQ(status("jazz", "mode"), "stopped");
    // 240 + 720 = 960 ticks at 480 a quarter make two quarters, each 500 ms at the default tempo.
    EXPECT_EQ(status("jazz", "length"), "1000");
    EXPECT_EQ(status("jazz", "time format"), "milliseconds");
    EXPECT_EQ(peak(listen(100)), 0);

    ASSERT_EQ(send("play jazz from 0"), 0u);
    EXPECT_EQ(status("jazz", "mode"), "playing");
    auto audio = listen(200);
    EXPECT_GT(peak(audio), 300) << "the note is heard";
    EXPECT_EQ(status("jazz", "position"), "200");

    ASSERT_EQ(send("stop jazz"), 0u);
    EXPECT_EQ(status("jazz", "mode"), "stopped");
    auto after = listen(300);
    // The second argument is the frame to start from, here 6615: the sound has 150 ms to die away
    // after the stop, and the remaining 150 ms must be fully silent.
    EXPECT_EQ(peak(after, 44100 * 150 / 1000), 0) << "a stop silences the notes";
    // Still 200 although another 300 ms were mixed: a stopped piece does not move on.
    EXPECT_EQ(status("jazz", "position"), "200");

    ASSERT_EQ(send("close jazz"), 0u);
    EXPECT_EQ(send("play jazz from 0"), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));
}

// Measures the first note, then restarts the piece from three states and expects mode, position
// and sound as at the first play.
TEST_F(SequencerTest, PlayFromZeroStartsOverWhateverTheState) {
    ASSERT_EQ(send("open TUBLO.MID type sequencer alias jazz"), 0u);
    ASSERT_EQ(send("play jazz from 0"), 0u);
    // The note is held for 250 ms, so a 200 ms window lies wholly inside it.
    const int first_note = peak(listen(200));
    ASSERT_GT(first_note, 300);

    struct Case {
        const char* state;
        const char* before;  // what brings the piece into that state
        uint32_t wait_ms;
    } cases[] = {{"playing", nullptr, 100}, {"stopped", "stop jazz", 100}, {"finished", nullptr, 3500}};
    // Each round begins 200 ms into the piece, where the last one left it. In the "playing" case
    // 100 ms more brings it to 300, past the end of the note, so the loud note heard afterwards
    // can only come from a real restart. The 3500 ms wait runs far past the end at 1000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        if (c.before) {
            ASSERT_EQ(send(c.before), 0u);
        }
        listen(c.wait_ms);
        if (c.wait_ms > 1000) {
            EXPECT_EQ(status("jazz", "mode"), "stopped");
            EXPECT_EQ(status("jazz", "position"), "1000");
            EXPECT_EQ(peak(listen(100)), 0) << "a finished piece is silent";
            // Without "from" a play goes on from the current position, which is now the end. That
            // is accepted, not refused, and the piece stays stopped.
            EXPECT_EQ(send("play jazz"), 0u) << "a play at the end plays nothing";
            EXPECT_EQ(status("jazz", "mode"), "stopped");
        }
        ASSERT_EQ(send("play jazz from 0"), 0u);
        EXPECT_EQ(status("jazz", "mode"), "playing");
        EXPECT_EQ(status("jazz", "position"), "0");
        const int again = peak(listen(200));
        // Half the first peak is enough: the note must sound again, not match the first one sample
        // for sample.
        EXPECT_GT(again, first_note / 2);
        EXPECT_EQ(status("jazz", "position"), "200");
    }
}

TEST_F(SequencerTest, PlayRangesAndSeek) {
    ASSERT_EQ(send("open TUBLO.MID type sequencer alias jazz"), 0u);
    // 150 ms from position 100 gives 250. The next 100 ms would reach 350, but the play ends at
    // its "to" point and the position stays at 300.
    ASSERT_EQ(send("play jazz from 100 to 300"), 0u);
    listen(150);
    EXPECT_EQ(status("jazz", "position"), "250");
    listen(100);
    EXPECT_EQ(status("jazz", "mode"), "stopped");
    EXPECT_EQ(status("jazz", "position"), "300");
    ASSERT_EQ(send("seek jazz to 600"), 0u);
    EXPECT_EQ(status("jazz", "position"), "600");
    ASSERT_EQ(send("play jazz"), 0u);  // on from the seek position
    listen(100);
    EXPECT_EQ(status("jazz", "position"), "700");
    // Nothing is listened to between the pause and the resume, so this checks the commands and the
    // mode afterwards, not silence while paused.
    ASSERT_EQ(send("pause jazz"), 0u);
    ASSERT_EQ(send("resume jazz"), 0u);
    EXPECT_EQ(status("jazz", "mode"), "playing");
    // One millisecond past the length of 1000 is out of range. The next play has both points
    // inside the piece and is refused for their order.
    EXPECT_EQ(send("play jazz from 1001"), static_cast<MCIERROR>(MCIERR_OUTOFRANGE));
    EXPECT_EQ(send("play jazz from 500 to 400"), static_cast<MCIERROR>(MCIERR_OUTOFRANGE));
}

// Runs every command against one open piece, in table order, so the later opens meet a sequencer
// already in use. The expected codes also fix which check wins: a taken alias, a missing file and
// a file that is no MIDI are each reported ahead of the busy port, which shows only when nothing
// else is wrong with the open.
TEST_F(SequencerTest, ParserAnswersEveryCommandWithItsCode) {
    ASSERT_EQ(send("open TUBLO.MID type sequencer alias jazz"), 0u);
    struct Case {
        const char* command;
        MCIERROR expected;
    } cases[] = {
        {"", MCIERR_MISSING_COMMAND_STRING},
        {"   ", MCIERR_MISSING_COMMAND_STRING},
        {"dance jazz", MCIERR_UNRECOGNIZED_COMMAND},
        {"capability jazz can play", MCIERR_UNSUPPORTED_FUNCTION},
        {"play", MCIERR_MISSING_DEVICE_NAME},
        {"play nobody", MCIERR_INVALID_DEVICE_NAME},
        {"stop nobody", MCIERR_INVALID_DEVICE_NAME},
        {"close nobody", MCIERR_INVALID_DEVICE_NAME},
        {"play all", MCIERR_CANNOT_USE_ALL},
        {"play jazz sideways", MCIERR_UNRECOGNIZED_KEYWORD},
        {"play jazz from", MCIERR_MISSING_PARAMETER},
        {"play jazz from zero", MCIERR_BAD_INTEGER},
        {"play jazz from 0 from 0", MCIERR_DUPLICATE_FLAGS},
        {"stop jazz from 0", MCIERR_UNRECOGNIZED_KEYWORD},
        {"status jazz", MCIERR_MISSING_PARAMETER},
        {"status jazz colour", MCIERR_UNRECOGNIZED_KEYWORD},
        {"status jazz mode loudly", MCIERR_UNRECOGNIZED_KEYWORD},
        {"set jazz time format smpte 30", MCIERR_BAD_TIME_FORMAT},
        {"seek jazz", MCIERR_MISSING_PARAMETER},
        {"open", MCIERR_MISSING_DEVICE_NAME},
        {"open TUBLO.MID type jukebox alias j2", MCIERR_INVALID_DEVICE_NAME},
        {"open TUBLO.MID type waveaudio alias j2", MCIERR_CANNOT_LOAD_DRIVER},
        {"open TUBLO.MID type sequencer alias", MCIERR_MISSING_STRING_ARGUMENT},
        {"open TUBLO.MID type sequencer alias j2 loudly", MCIERR_UNRECOGNIZED_KEYWORD},
        {"open TUBLO.MID type sequencer alias jazz", MCIERR_DUPLICATE_ALIAS},
        {"open TUBLO.MID type sequencer alias JAZZ", MCIERR_DUPLICATE_ALIAS},
        {"open TUBLO.MID type sequencer alias other", MCIERR_SEQ_PORT_INUSE},
        {"open missing.mid type sequencer alias m", MCIERR_FILE_NOT_FOUND},
        {"open notmidi.mid type sequencer alias n", MCIERR_INVALID_FILE},
        {"open song.xyz alias x", MCIERR_EXTENSION_NOT_FOUND},
        {"open \"TUBLO.MID type sequencer", MCIERR_NO_CLOSING_QUOTE},
        // Still open and working after the refused opens.
        {"PLAY Jazz FROM 0", 0},
        {"play jazz from 0 to 500 wait", 0},
        {"set jazz time format ms", 0},
        {"stop jazz notify", 0},
    };
    // The command is printed in quotes so that the empty and the blank one can be told apart in a
    // failure.
    for (const Case& c : cases) EXPECT_EQ(send(c.command), c.expected) << '"' << c.command << '"';
    EXPECT_EQ(status("jazz", "length"), "1000");

    // "1000" needs five bytes with its terminator, so three are too few and the call reports it
    // instead of returning a shortened number.
    char tiny[3];
    EXPECT_EQ(mciSendStringA("status jazz length", tiny, sizeof tiny, nullptr),
              static_cast<MCIERROR>(MCIERR_PARAM_OVERFLOW));
    // A null command gets the same answer as an empty one.
    EXPECT_EQ(mciSendStringA(nullptr, nullptr, 0, nullptr),
              static_cast<MCIERROR>(MCIERR_MISSING_COMMAND_STRING));
    char text[128];
    EXPECT_TRUE(mciGetErrorStringA(MCIERR_DUPLICATE_ALIAS, text, sizeof text));
    EXPECT_STRNE(text, "");
}

TEST_F(SequencerTest, DevicesAreNamedByAliasFileOrType) {
    struct Case {
        const char* open;
        const char* name;
    } cases[] = {
        {"open tublo.mid type sequencer", "tublo.mid"},  // the file by any case, named as written
        {"open TUBLO.MID", "TUBLO.MID"},                 // the type from the extension
        {"open sequencer!TUBLO.MID alias tune", "tune"},
        {"open \"TUBLO.MID\" type sequencer alias \"my tune\"", "my tune"},
    };
    // Each device is closed before the next is opened, since the sequencer takes one piece at a
    // time. The names are quoted in both commands because "my tune" would otherwise be split at
    // its space.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        ASSERT_EQ(send(c.open), 0u);
        EXPECT_EQ(status((std::string("\"") + c.name + "\"").c_str(), "length"), "1000");
        ASSERT_EQ(send(std::string("close \"") + c.name + "\""), 0u);
    }
    // A device opened without a file exists and has a mode, but a play asks for the file name.
    // After "close all" its alias is unknown again.
    ASSERT_EQ(send("open sequencer alias bare"), 0u);  // the device without a file
    EXPECT_EQ(status("bare", "mode"), "not ready");
    EXPECT_EQ(send("play bare"), static_cast<MCIERROR>(MCIERR_FILENAME_REQUIRED));
    EXPECT_EQ(send("close all"), 0u);
    EXPECT_EQ(send("status bare mode"), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));
}

TEST_F(SequencerTest, LengthFollowsTheTempoMap) {
    // Lengths are worked out from ticks and tempo. At one second a quarter, 960 ticks are 2000 ms.
    // In the two-track file the first track's tempo governs the second: 1920 ticks are four
    // quarters of 250 ms. With the change halfway, 480 ticks at the default 500 ms a quarter and
    // 480 at 1000 ms add up to 1500. The SMPTE division gives 25 * 40 = 1000 ticks a second
    // whatever the tempo, so 480 ticks are 480 ms.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* length;
    } cases[] = {
        {"a tempo of one second per beat",
         midi(0, {{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 1 000 000 us
                   0x87, 0x40, 0xFF, 0x2F, 0x00}}),           // 960 ticks
         "2000"},
        {"tempo in the first track, notes in a longer second one",
         midi(1, {{0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0xFF, 0x2F,
                   0x00},  // 250 000 us, ends at once
                  {0x00, 0x90, 60, 100, 0x8F, 0x00, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}}),  // 1920 ticks
         "1000"},
        {"a tempo change halfway",
         midi(0, {{0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // at 480
                   0x83, 0x60, 0xFF, 0x2F, 0x00}}),
         "1500"},
        {"SMPTE 25 fps, 40 ticks a frame", midi(0, {{0x83, 0x60, 0xFF, 0x2F, 0x00}}, 0xE728), "480"},
        // 268 435 455 quarters of 16.8 s each: 4.5e12 ms, kept at the largest 32-bit count.
        {"the slowest tempo at one tick a quarter, for the longest delta",
         midi(0,
              {{0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,  // 16 777 215 us
                0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}},
              1),
         "4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses the same file name, so the open has to read the file afresh each time.
        mcitest::write_file("piece.mid", c.file);
        ASSERT_EQ(send("open piece.mid type sequencer alias piece"), 0u);
        EXPECT_EQ(status("piece", "length"), c.length);
        ASSERT_EQ(send("close piece"), 0u);
    }
    // Broken files are refused, never read past their end.
    std::vector<uint8_t> cut = kTune;
    // Takes off the end-of-track event, while the chunk length still claims all 17 bytes.
    cut.resize(cut.size() - 3);
    // 0xF3 is a system common status, which has no place among the events of a MIDI file.
    std::vector<uint8_t> bad_status = midi(0, {{0x00, 0xF3, 0x01, 0x00, 0xFF, 0x2F, 0x00}});
    // A delta time may take at most four bytes and this one takes five. The longest valid one, FF
    // FF FF 7F, is accepted in the table above.
    std::vector<uint8_t> long_vlq = midi(0, {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}});
    for (const auto& broken : {cut, bad_status, long_vlq}) {
        mcitest::write_file("piece.mid", broken);
        EXPECT_EQ(send("open piece.mid type sequencer alias piece"),
                  static_cast<MCIERROR>(MCIERR_INVALID_FILE));
    }
}

TEST_F(SequencerTest, WithoutAudioTheOpenFails) {
    headless::set_audio_enabled(false);
    EXPECT_EQ(send("open TUBLO.MID type sequencer alias jazz"), static_cast<MCIERROR>(MCIERR_HARDWARE));
    // The same alias must open once audio is back: had the failed open kept the name or the port,
    // this would answer with a duplicate alias or a busy port.
    headless::set_audio_enabled(true);
    EXPECT_EQ(send("open TUBLO.MID type sequencer alias jazz"), 0u);
}

TEST(SequencerSoundFontTest, WithoutASoundFontTheOpenFails) {
    // In a fresh process: the SoundFont is loaded once per run and then kept.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process reports through its exit code, 0 only for the expected error, and the
    // environment change stays inside it. The inner braces matter: std::exit does not destroy
    // local objects, so the working folder has to go out of scope before it is called.
    EXPECT_EXIT(
        {
            tublo_test::fresh_start();
            setenv("TUBLO_SOUNDFONT", "/nonexistent/none.sf2", 1);
            MCIERROR r;
            {
                tublo_test::WorkingFolder folder;
                folder.write("TUBLO.MID", kTune);
                r = mciSendStringA("open TUBLO.MID type sequencer alias jazz", nullptr, 0, nullptr);
            }
            std::exit(r == MCIERR_SEQ_NOMIDIPRESENT ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SequencerTest, EveryCallIsTracedAndCanBeMadeToFail) {
    tublo_test::TraceCapture trace;
    // The second call from here fails, and only that one: the same play succeeds right after. The
    // failed call is traced like the others, with the hardware error as its result.
    headless::arm_failure("mciSendStringA", 2);
    EXPECT_EQ(send("open TUBLO.MID type sequencer alias jazz"), 0u);
    EXPECT_NE(send("play jazz from 0"), 0u);
    EXPECT_EQ(send("play jazz from 0"), 0u);
    EXPECT_EQ(send("bogus \"quoted\""), static_cast<MCIERROR>(MCIERR_UNRECOGNIZED_COMMAND));
    // Stopped before the comparison, with exactly four commands sent in between; any status query
    // added above would add a line to the expected text. Quotes inside a command come out escaped
    // by a backslash.
    trace.stop();
    EXPECT_EQ(trace.text(),
              "0 mci \"open TUBLO.MID type sequencer alias jazz\" 0\n"
              "0 mci \"play jazz from 0\" " +
                  std::to_string(MCIERR_HARDWARE) +
                  "\n"
                  "0 mci \"play jazz from 0\" 0\n"
                  "0 mci \"bogus \\\"quoted\\\"\" " +
                  std::to_string(MCIERR_UNRECOGNIZED_COMMAND) + "\n");
}

// The synthesiser's gain follows the SoundFont, by the file's own name through links, so the
// shipped tune peaks at the same level whichever the package brought.
TEST(SoundFontGain, EachKnownSoundFontHasItsOwn) {
    tublo_test::TempFolder folder;
    const std::filesystem::path dir = folder.path();
    // The files hold a single byte, so the gain can only come from the name, not from what is in
    // the file.
    for (const char* name : {"FluidR3_GM.sf2", "TimGM6mb.sf2", "Other.sf2"}) std::ofstream(dir / name) << "x";
    std::filesystem::create_symlink(dir / "TimGM6mb.sf2", dir / "default-GM.sf2");
    EXPECT_DOUBLE_EQ(tublo::mci::soundfont_gain((dir / "FluidR3_GM.sf2").string()), 0.233);
    EXPECT_DOUBLE_EQ(tublo::mci::soundfont_gain((dir / "TimGM6mb.sf2").string()), 0.546);
    EXPECT_DOUBLE_EQ(tublo::mci::soundfont_gain((dir / "default-GM.sf2").string()), 0.546)
        << "through the link";
    // A SoundFont that is not known by name gets a gain between the two known ones.
    EXPECT_DOUBLE_EQ(tublo::mci::soundfont_gain((dir / "Other.sf2").string()), 0.36);
    // This path does not exist, so the name as given has to do when there is no link to follow.
    EXPECT_DOUBLE_EQ(tublo::mci::soundfont_gain("/nowhere/timgm6mb.SF2"), 0.546) << "a name in any case";
}

}  // namespace
