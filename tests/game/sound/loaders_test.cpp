// Both WAV loaders against packs and WAV files written by the test: how the pack walk finds
// (or fails to find) an entry, what a found entry's header makes of the bytes after it,
// short files, injected Lock/Unlock/CreateSoundBuffer failures, and formats.
#include <gtest/gtest.h>
#include <headless.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "DS_FUNCT.h"
#include "sound_fixture.h"
#include "time_limit.h"

namespace {

// One pack entry: a 13-byte name field (padded with NULs, or cut to 13), the size field as
// given, a compression byte, then the data.
std::string Entry(const std::string& name, int32_t size, const std::string& data) {
    std::string field = name.substr(0, 13);
    field.resize(13, '\0');
    return field + le32(static_cast<uint32_t>(size)) + '\x07' + data;
}
std::string Entry(const std::string& name, const std::string& data) {
    return Entry(name, static_cast<int32_t>(data.size()), data);
}

// `n` entries without a name or data: what a run of zero bytes reads as.
std::string EmptyEntries(size_t n) { return std::string(n * 18, '\0'); }

const std::string kOw = "ow-sound-bytes";
const std::string kGun = "gun-sound";

// "gun.wav" whose data is a whole "ow.wav" entry, then an entry whose size points back at it.
std::string BackwardsPack() {
    const std::string inner = Entry("ow.wav", WavImage(kOw));
    return Entry("gun.wav", inner) + Entry("back", -static_cast<int32_t>(18 + inner.size()), "");
}

struct LoadCase {
    const char* what;
    std::string file;  // tublo.aud, or the WAV file
    const char* name;  // pack entry asked for
    bool loads;
    bool kept;           // the slot holds a buffer afterwards
    std::string buffer;  // and these are its bytes
};

const std::string kNone;
// What a new 8-bit buffer holds before anything is copied in: silence.
std::string Silence(size_t n) { return std::string(n, '\x80'); }

const LoadCase kPackCases[] = {
    // The size field of the first entry is nonsense: it is never looked at when it matches.
    {"the first entry, found without a seek", Entry("ow.wav", -1, WavImage(kOw)), "ow.wav", true, true, kOw},
    {"a later entry, after skipping one", Entry("gun.wav", WavImage(kGun)) + Entry("ow.wav", WavImage(kOw)),
     "ow.wav", true, true, kOw},
    {"an entry of size 0 is followed by the next header",
     Entry("empty", 0, "") + Entry("ow.wav", WavImage(kOw)), "ow.wav", true, true, kOw},
    {"bytes after the name's NUL mean nothing", Entry(std::string("ow.wav\0junk", 11), WavImage(kOw)),
     "ow.wav", true, true, kOw},
    {"a name of 12 characters", Entry("twelve_chars", WavImage(kGun)), "twelve_chars", true, true, kGun},
    {"a name of 13 characters without a NUL", Entry("thirteenchars", WavImage(kGun)), "thirteenchars", true,
     true, kGun},
    {"13 characters do not match their first 12", Entry("thirteenchars", WavImage(kGun)), "thirteenchar",
     false, false, kNone},
    {"names differing in case do not match", Entry("OW.WAV", WavImage(kOw)), "ow.wav", false, false, kNone},
    // Followed, the negative size would lead back to an "ow.wav" entry inside gun.wav's data.
    {"a negative size ends the walk", BackwardsPack(), "ow.wav", false, false, kNone},
    {"a size past the end of the pack",
     Entry("gun.wav", 100000, WavImage(kGun)) + Entry("ow.wav", WavImage(kOw)), "ow.wav", false, false,
     kNone},
    {"no entry of that name", Entry("gun.wav", WavImage(kGun)), "ow.wav", false, false, kNone},
    {"an empty pack", "", "ow.wav", false, false, kNone},
    {"an entry header cut short", Entry("ow.wav", WavImage(kOw)).substr(0, 12), "ow.wav", false, false,
     kNone},
    {"the found entry's WAV header cut short", Entry("ow.wav", WavImage(kOw)).substr(0, 18 + 30), "ow.wav",
     false, false, kNone},
    // dwDSize reaches 8 bytes past the entry: the next entry's name field supplies them.
    {"samples taken on into the next entry",
     Entry("ow.wav", WavImage("abcd", 12)) + Entry("gun.wav", WavImage(kGun)), "ow.wav", true, true,
     std::string("abcdgun.wav\0", 12)},
    // The walk reads 4096 entry headers at most: a pack of zero bytes would never end.
    {"the 4096th entry is still looked at", EmptyEntries(4095) + Entry("ow.wav", WavImage(kOw)), "ow.wav",
     true, true, kOw},
    {"an entry after 4096 others is not", EmptyEntries(4096) + Entry("ow.wav", WavImage(kOw)), "ow.wav",
     false, false, kNone},
    {"samples cut short by the end of the pack", Entry("ow.wav", WavImage("abcd", 8)), "ow.wav", false, true,
     "abcd" + Silence(4)},
};

class Loaders : public SoundTest {
protected:
    void ExpectSlot(const LoadCase& row, int num) {
        if (!row.kept) {
            EXPECT_EQ(nullptr, lpDSBSounds[num]);
            return;
        }
        ASSERT_NE(nullptr, lpDSBSounds[num]);
        EXPECT_EQ(row.buffer, SlotBytes(num));
        EXPECT_EQ(0, DS_Status(num));  // stopped, whatever happened while filling it
    }
};

TEST_F(Loaders, SoundPackEntries) {
    for (const LoadCase& row : kPackCases) {
        SCOPED_TRACE(row.what);
        Restart();
        dir.write("tublo.aud", row.file);
        EXPECT_EQ(row.loads, DS_LoadWAVRcs(row.name, 1));
        ExpectSlot(row, 1);
    }
}

TEST_F(Loaders, WavFilesAndFailures) {
    WavFormat odd;  // a format tag that is not PCM and a wrong byte rate: both ignored
    odd.tag = 0x55;
    odd.bytes_per_sec = 0;
    WavFormat stereo16;
    stereo16.channels = 2;
    stereo16.rate = 22050;
    stereo16.align = 4;
    stereo16.bits = 16;
    WavFormat bits12 = stereo16;  // a sample size no device plays
    bits12.bits = 12;
    const struct {
        LoadCase load;
        const char* fault;  // operation made to fail at its nth call from start-up
        int nth;
    } rows[] = {
        {{"a whole WAV file", WavImage(kOw), nullptr, true, true, kOw}, nullptr, 0},
        {{"the header cut short", WavImage(kOw).substr(0, 43), nullptr, false, false, kNone}, nullptr, 0},
        {{"the samples cut short", WavImage("abcd", 8), nullptr, false, true, "abcd" + Silence(4)},
         nullptr,
         0},
        {{"format tag 0x55, byte rate 0", WavImage(kOw, 14, odd), nullptr, true, true, kOw}, nullptr, 0},
        {{"16-bit stereo", WavImage("12345678", 8, stereo16), nullptr, true, true, "12345678"}, nullptr, 0},
        {{"an unplayable format", WavImage("12345678", 8, bits12), nullptr, false, false, kNone}, nullptr, 0},
        // Call 1 of CreateSoundBuffer made the primary buffer in DS_Init.
        {{"the buffer cannot be created", WavImage(kOw), nullptr, false, false, kNone},
         "CreateSoundBuffer",
         2},
        {{"the lock fails", WavImage(kOw), nullptr, false, true, Silence(kOw.size())}, "DSLock", 1},
        {{"the unlock fails", WavImage(kOw), nullptr, false, true, kOw}, "DSUnlock", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.load.what);
        Restart();
        dir.write("music.wav", row.load.file);
        if (row.fault) headless::arm_failure(row.fault, row.nth);
        EXPECT_EQ(row.load.loads, DS_LoadWAV("music.wav", 3));
        ExpectSlot(row.load, 3);
    }
}

TEST_F(Loaders, BufferFormatComesFromTheHeader) {
    WavFormat odd;
    odd.tag = 3;
    odd.rate = 8000;
    odd.bytes_per_sec = 1;
    dir.write("tublo.wav", WavImage(kOw, 14, odd));
    ASSERT_TRUE(DS_LoadWAV("tublo.wav", 3));
    DWORD freq = 0;
    ASSERT_EQ(DS_OK, lpDSBSounds[3]->GetFrequency(&freq));
    EXPECT_EQ(8000u, freq);
    LONG volume = 1, pan = 1;  // every slot has the volume and pan controls
    EXPECT_EQ(DS_OK, lpDSBSounds[3]->GetVolume(&volume));
    EXPECT_EQ(DS_OK, lpDSBSounds[3]->GetPan(&pan));
}

// The loaders' files are found as on Windows, whatever case the folder spells them in.
TEST_F(Loaders, FilesAreFoundInAnyCase) {
    dir.write("TUBLO.AUD", Entry("ow.wav", WavImage(kOw)));
    dir.write("Music.Wav", WavImage(kGun));
    EXPECT_TRUE(DS_LoadWAVRcs("ow.wav", 0));
    EXPECT_TRUE(DS_LoadWAV("music.wav", 3));
    EXPECT_TRUE(DS_LoadWAV("MUSIC.WAV", 3));
    EXPECT_FALSE(DS_LoadWAV("music.wave", 2));
}

// A named pipe or an endless device in place of the pack or the music is no file: both
// loaders give up at once (each in a child with a time limit, as an open that waits for a
// writer would never come back) and start-up goes on without the sound.
TEST_F(Loaders, PipesAndDevicesAreNoFiles) {
    const struct {
        const char* file;
        bool pipe;  // else a link to /dev/zero
        bool (*load)();
    } rows[] = {
        {"tublo.aud", true, [] { return DS_LoadWAVRcs("ow.wav", 0); }},
        {"tublo.aud", false, [] { return DS_LoadWAVRcs("ow.wav", 0); }},
        {"TUBLO.WAV", true, [] { return DS_LoadWAV("tublo.wav", 3); }},
        {"TUBLO.WAV", false, [] { return DS_LoadWAV("tublo.wav", 3); }},
    };
    for (const auto& row : rows) {
        const std::string what =
            std::string(row.file) + (row.pipe ? " a named pipe" : " a link to /dev/zero");
        dir.remove(row.file);
        if (row.pipe)
            ASSERT_EQ(0, mkfifo(row.file, 0600)) << what;
        else
            std::filesystem::create_symlink("/dev/zero", row.file);
        const int code = tublo_test::exit_code_within(10, [&] { return row.load() ? 1 : 0; });
        EXPECT_EQ(0, code) << what
                           << (code == tublo_test::kTimedOut ? ": still waiting after 10 s" : ": loaded");
    }
}

TEST_F(Loaders, MissingFiles) {
    EXPECT_FALSE(DS_LoadWAV("tublo.wav", 3));
    EXPECT_FALSE(DS_LoadWAVRcs("ow.wav", 0));
    EXPECT_EQ(nullptr, lpDSBSounds[3]);
    EXPECT_EQ(nullptr, lpDSBSounds[0]);
}

}  // namespace
