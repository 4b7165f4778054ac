// The one file resolver as each caller meets it: _open, _lopen, LoadImageA from a file, the
// WAV loaders' fopen, the sequencer's MIDI file and the CD folder, each with the name as
// the disk spells it, in upper case, and missing, and each refusing a named pipe, a folder
// and a device. Then the resolver itself: exact spelling first, files versus folders, the
// search roots and their order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <mmsystem.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cd_device.h"
#include "files/resolve.h"
#include "fresh_start.h"
#include "large_file_fopen.h"
#include "headless.h"
#include "mci/paths.h"
#include "bmp_writer.h"
#include "temp_folder.h"
#include "time_limit.h"
#include "wav_writer.h"

namespace {

namespace fs = std::filesystem;
using tublo::files::Entry;
using tublo::files::resolve_existing;

// A 1x1 24-bit bitmap file.
const std::string kBitmap = tublo_test::bmp_text({1, 1, 24, 40, 0, {}, {0x302010}});
// A tenth of a second of 16-bit stereo silence at 44.1 kHz.
const std::string kWave = tublo_test::Pcm16Wav(44100, 2, 4410, [](uint32_t, unsigned) { return int16_t(0); });
// A MIDI file of one track that only ends.
const std::string kMidi =
    "MThd" + std::string("\0\0\0\6\0\0\0\1\1\xE0", 10) + "MTrk" + std::string("\0\0\0\4\0\xFF\x2F\0", 8);

class ResolveTest : public ::testing::Test {
protected:
    void SetUp() override { tublo_test::fresh_start(); }
    void TearDown() override {
        tublo::files::reset_search_roots();
        mciSendStringA("close all", nullptr, 0, nullptr);
    }
    void write(const std::string& name, const std::string& bytes) { dir_.write(name, bytes); }
    void empty_folder() {
        for (const fs::directory_entry& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    }

    tublo_test::WorkingFolder dir_;
};

// ---- Each caller: exact, upper-case and missing names --------------------------------------------

// The first bytes each caller read through the name, or "" when it found nothing.
std::string read_with_open(const char* name) {
    const int fd = _open(name, _O_RDONLY | _O_BINARY);
    if (fd < 0) return "";
    char head[4] = {};
    const int n = _read(fd, head, 4);
    _close(fd);
    return std::string(head, n > 0 ? n : 0);
}

std::string read_with_lopen(const char* name) {
    const HFILE fh = _lopen(name, OF_READ);
    if (fh == HFILE_ERROR) return "";
    char head[2] = {};
    const UINT n = _lread(fh, head, 2);
    _lclose(fh);
    return std::string(head, n == static_cast<UINT>(HFILE_ERROR) ? 0 : n);
}

std::string read_with_fopen(const char* name) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return "";
    char head[4] = {};
    const size_t n = std::fread(head, 1, 4, f);
    std::fclose(f);
    return std::string(head, n);
}

// The picture's one pixel, as "BM" when it is the file's colour.
std::string read_with_load_image(const char* name) {
    HANDLE image = LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!image) return "";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image);
    const COLORREF pixel = GetPixel(dc, 0, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(image);
    return pixel == RGB(0x30, 0x20, 0x10) ? "BM" : "wrong picture";
}

// "MThd" when the sequencer opened the file (or found it and then lacked a SoundFont).
std::string open_with_sequencer(const char* name) {
    const std::string command = std::string("open ") + name + " type sequencer alias tune";
    const MCIERROR r = mciSendStringA(command.c_str(), nullptr, 0, nullptr);
    mciSendStringA("close tune", nullptr, 0, nullptr);
    const MCIERROR found = tublo::mci::find_soundfont().empty() ? MCIERROR(MCIERR_SEQ_NOMIDIPRESENT) : 0;
    if (r == found) return "MThd";
    return r == MCIERR_FILE_NOT_FOUND ? "" : "error " + std::to_string(r);
}

// "RIFF" when the drive found a disc of one track (the layer always asks for "cdaudio").
std::string open_cd_drive(const char*) {
    MCIDEVICEID id = 0;
    if (cdtest::open_cd(&id) != 0) return "";
    DWORD_PTR tracks = 0;
    const MCIERROR r = cdtest::status(id, MCI_STATUS_NUMBER_OF_TRACKS, &tracks);
    cdtest::close_cd(id);
    return r == 0 && tracks == 1 ? "RIFF" : "no disc";
}

struct Caller {
    const char* api;
    std::string (*read)(const char* name);
    const std::string& bytes;  // what the file holds
    const char* seen;          // what read() gives for it
};

struct NameCase {
    const char* on_disk;  // null: nothing written
    const char* asked;
};

const std::string kLevels = "LEVELS 3\n";

TEST_F(ResolveTest, EveryCallerFindsTheExactAndTheUpperCaseNameAndNotAMissingOne) {
    struct {
        Caller caller;
        NameCase exact, upper, missing;
    } const table[] = {
        {{"_open", read_with_open, kLevels, "LEVE"},
         {"levels.dat", "levels.dat"},
         {"levels.dat", "LEVELS.DAT"},
         {nullptr, "levels.dat"}},
        {{"_lopen", read_with_lopen, kBitmap, "BM"},
         {"Art/tiles.bmp", "Art\\tiles.bmp"},
         {"Art/tiles.bmp", "ART\\TILES.BMP"},
         {nullptr, "Art\\tiles.bmp"}},
        {{"LoadImageA LR_LOADFROMFILE", read_with_load_image, kBitmap, "BM"},
         {"art/font.bmp", "art/font.bmp"},
         {"art/font.bmp", "ART\\FONT.BMP"},
         {nullptr, "art/font.bmp"}},
        {{"fopen (the WAV loaders)", read_with_fopen, kWave, "RIFF"},
         {"tublo.wav", "tublo.wav"},
         {"tublo.wav", "TUBLO.WAV"},
         {nullptr, "tublo.wav"}},
        {{"fopen under _FILE_OFFSET_BITS=64", read_with_large_file_fopen, kWave, "RIFF"},
         {"tublo.wav", "tublo.wav"},
         {"tublo.wav", "TUBLO.WAV"},
         {nullptr, "tublo.wav"}},
        {{"mciSendStringA open sequencer", open_with_sequencer, kMidi, "MThd"},
         {"tublo.mid", "tublo.mid"},
         {"tublo.mid", "TUBLO.MID"},
         {nullptr, "tublo.mid"}},
        // The layer always asks for "cdaudio"; the disk's spelling is what varies here.
        {{"mciSendCommandA MCI_OPEN cdaudio", open_cd_drive, kWave, "RIFF"},
         {"cdaudio/track01.wav", "cdaudio"},
         {"CDAUDIO/TRACK01.WAV", "cdaudio"},
         {nullptr, "cdaudio"}},
    };
    for (const auto& row : table) {
        for (const NameCase& c : {row.exact, row.upper, row.missing}) {
            empty_folder();
            if (c.on_disk) write(c.on_disk, row.caller.bytes);
            EXPECT_EQ(row.caller.read(c.asked), c.on_disk ? row.caller.seen : "")
                << row.caller.api << " asked for " << c.asked << " with "
                << (c.on_disk ? c.on_disk : "nothing") << " on disk";
        }
    }
}

// A named pipe nobody writes to, a folder and a link to an endless device are no files: every
// caller refuses them at once, as _open does. Each call runs in a child with a time limit,
// because an open that waits for a writer would never come back.
TEST_F(ResolveTest, EveryCallerRefusesWhatIsNoRegularFileWithoutWaiting) {
    const struct {
        const char* api;
        std::string (*read)(const char* name);
    } callers[] = {
        {"_open", read_with_open},
        {"_lopen", read_with_lopen},
        {"LoadImageA LR_LOADFROMFILE", read_with_load_image},
        {"fopen (the WAV loaders)", read_with_fopen},
        {"fopen under _FILE_OFFSET_BITS=64", read_with_large_file_fopen},
        {"mciSendStringA open sequencer", open_with_sequencer},
    };
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    fs::create_directory("folder");
    fs::create_symlink("/dev/zero", "zeros");
    for (const auto& caller : callers) {
        for (const char* name : {"pipe", "PIPE", "folder", "zeros"}) {
            const int code =
                tublo_test::exit_code_within(10, [&] { return caller.read(name).empty() ? 0 : 1; });
            EXPECT_EQ(code, 0) << caller.api << " on " << name
                               << (code == tublo_test::kTimedOut ? ": still waiting after 10 s"
                                                                 : ": opened it");
        }
    }
}

// ---- The resolver itself ---------------------------------------------------------------------------

TEST_F(ResolveTest, TheExactSpellingWinsAndOtherwiseTheLowestInByteOrder) {
    write("Tiles.BMP", "1");
    write("TILES.BMP", "2");
    write("tiles.bmp", "3");
    EXPECT_EQ(resolve_existing("tiles.bmp"), "tiles.bmp");
    EXPECT_EQ(resolve_existing("Tiles.BMP"), "Tiles.BMP");
    EXPECT_EQ(resolve_existing("tiles.BMP"), "TILES.BMP");  // 'T' < 't'
    EXPECT_EQ(resolve_existing("./TILES.bmp"), "./TILES.BMP");
}

TEST_F(ResolveTest, FilesAndFoldersAreFoundAsTheCallerWantsThem) {
    fs::create_directories("sound");
    write("SOUND.dat", "x");
    write("Music/Intro.mid", "x");
    EXPECT_EQ(resolve_existing("sound", Entry::kFolder), "sound");
    EXPECT_EQ(resolve_existing("sound.DAT", Entry::kFile), "SOUND.dat");
    EXPECT_EQ(resolve_existing("SOUND", Entry::kFile), std::nullopt);  // only a folder by that name
    EXPECT_EQ(resolve_existing("music\\intro.MID", Entry::kFile), "Music/Intro.mid");
    EXPECT_EQ(resolve_existing("MUSIC/", Entry::kFolder), "Music");
    EXPECT_EQ(resolve_existing("music\\intro.mid\\more"), std::nullopt);  // a file is no folder
    EXPECT_EQ(resolve_existing("nothere/intro.mid"), std::nullopt);
    EXPECT_EQ(resolve_existing(""), std::nullopt);
    EXPECT_EQ(resolve_existing(nullptr), std::nullopt);
    const std::string absolute = (dir_.path() / "MUSIC" / "INTRO.MID").string();
    EXPECT_EQ(resolve_existing(absolute.c_str()), (dir_.path() / "Music" / "Intro.mid").string());
}

TEST_F(ResolveTest, RootsAreSearchedInOrderAndANamedRootServesOnlyItsName) {
    write("shipped/levels.dat", "shipped");
    write("shipped/tublo.ini", "shipped");
    write("player/TUBLO.INI", "player's");
    write("player/levels.dat", "not for the game");
    tublo::files::set_search_roots({{"player", "Tublo.ini"}, {"shipped", ""}});
    EXPECT_EQ(resolve_existing("tublo.ini"), "player/TUBLO.INI");
    EXPECT_EQ(resolve_existing("levels.dat"), "shipped/levels.dat");
    EXPECT_EQ(read_with_open("tublo.ini"), "play");
    EXPECT_EQ(read_with_fopen("LEVELS.DAT"), "ship");
    EXPECT_EQ(resolve_existing("player/levels.dat"), std::nullopt);  // not under any root
    ASSERT_EQ(tublo::files::search_roots().size(), 2u);

    tublo::files::reset_search_roots();
    ASSERT_EQ(tublo::files::search_roots().size(), 1u);
    EXPECT_EQ(tublo::files::search_roots()[0].folder, "");
    EXPECT_EQ(resolve_existing("tublo.ini"), std::nullopt);
    EXPECT_EQ(resolve_existing("player/levels.dat"), "player/levels.dat");
}

}  // namespace
