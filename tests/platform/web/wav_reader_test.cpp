// The browser build's WAV reader (platform/hosts/web/shim/sndfile_wav.cpp), which stands
// in for libsndfile on the web: built here on its own, without the layer or libsndfile.
// Every sample format it reads, chunk walking, a short data chunk, refusals, and seeking.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bytes.h"
#include "sndfile.h"
#include "temp_folder.h"
#include "wav_writer.h"

namespace {

using tublo_test::le16;
using tublo_test::le32;
using tublo_test::RiffChunk;
using tublo_test::RiffWave;

// Gives the low bytes of v, lowest first: le(0x400000, 3) is 00 00 40. A count other than 2 or 3
// gives four bytes. Negative samples come in as wrapped unsigned values, so -0x100 cut to two
// bytes is 00 FF.
std::string le(uint32_t v, int bytes) {
    return bytes == 2 ? le16(v) : bytes == 3 ? le32(v).substr(0, 3) : le32(v);
}

// Builds a whole fmt chunk whose byte rate and frame size follow from the other fields. Bits are
// rounded up to whole bytes per sample: 24-bit stereo gives 2 * 3 = 6 bytes a frame, and 4-bit
// mono gives 1.
std::string fmt(int tag, int channels, int rate, int bits, int sub_tag = 0) {
    const int align = channels * ((bits + 7) / 8);
    std::string f =
        le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2);
    // The extensible form adds a length of 22 and then that many bytes: valid bits (2), channel
    // mask (4) and a 16-byte format id that starts with sub_tag.
    if (tag == 0xFFFE) f += le(22, 2) + le(bits, 2) + le(0, 4) + le(sub_tag, 2) + std::string(14, '\0');
    return RiffChunk("fmt ", f);
}

class WebWavReader : public ::testing::Test {
protected:
    // The counter gives each call its own name, so a test that writes many files never reuses one
    // that is still open.
    std::string write(const std::string& bytes) {
        return dir_.write("f" + std::to_string(files_++) + ".wav", bytes);
    }

    tublo_test::TempFolder dir_;
    int files_ = 0;
};

TEST_F(WebWavReader, ReadsEverySampleFormatScaledToPlusMinusOne) {
    struct Case {
        const char* what;
        std::string fmt_chunk;
        std::string samples;  // two frames of the channels below
        int channels;
        std::vector<float> expected;
    };
    // The float samples are the bytes as this machine holds them in memory, which is the order a
    // WAV file wants only on a little-endian host.
    const float f_half = 0.5f, f_minus = -0.25f;
    std::string floats(reinterpret_cast<const char*>(&f_half), 4);
    floats += std::string(reinterpret_cast<const char*>(&f_minus), 4);
    // Integer samples are divided by half their range, so the lowest value is exactly -1 and the
    // highest stays just under 1. 8-bit samples are unsigned around 0x80: 0xC0 gives (192 - 128) /
    // 128 = 0.5. The wider ones are signed: 0xC00000 in 24 bits is -0x400000, and over 0x800000
    // that is -0.5.
    const Case cases[] = {
        {"8-bit mono", fmt(1, 1, 22050, 8), "\x80\xC0", 1, {0.0f, 0.5f}},
        {"16-bit stereo",
         fmt(1, 2, 44100, 16),
         le(0x4000, 2) + le(0x8000, 2) + le(0, 2) + le(0x7FFF, 2),
         2,
         {0.5f, -1.0f, 0.0f, 32767 / 32768.0f}},
        {"24-bit mono", fmt(1, 1, 48000, 24), le(0x400000, 3) + le(0xC00000, 3), 1, {0.5f, -0.5f}},
        {"32-bit mono", fmt(1, 1, 8000, 32), le(0x40000000, 4) + le(0x80000000, 4), 1, {0.5f, -1.0f}},
        {"float mono", fmt(3, 1, 44100, 32), floats, 1, {0.5f, -0.25f}},
        {"extensible 16-bit",
         fmt(0xFFFE, 1, 44100, 16, 1),
         le(0x2000, 2) + le(0xE000, 2),
         1,
         {0.25f, -0.25f}},
    };
    for (const Case& c : cases) {
        SF_INFO info{};
        SNDFILE* f =
            sf_open(write(RiffWave(c.fmt_chunk + RiffChunk("data", c.samples))).c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(info.frames, 2) << c.what;
        EXPECT_EQ(info.channels, c.channels) << c.what;
        std::vector<float> got(c.expected.size() + 2, 9.0f);
        EXPECT_EQ(sf_readf_float(f, got.data(), 4), 2) << c.what << ": only two frames are there";
        got.resize(c.expected.size());
        // Exact comparison works here because the expected values are all whole multiples of
        // 1/32768, which a float holds without rounding.
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(sf_readf_float(f, got.data(), 1), 0) << c.what;
        sf_close(f);
    }
}

TEST_F(WebWavReader, WalksOtherChunksAndCutsADataChunkThatRunsPastTheEnd) {
    // Three bytes of content make the chunk's size odd. A reader that steps on by the size alone
    // lands on the padding byte and misses the fmt chunk after it.
    const std::string list = RiffChunk("LIST", "odd");  // padded to four bytes
    SF_INFO info{};
    // The 1000 is the size written in the data chunk's header in place of the real one. At two
    // bytes a frame, the four bytes present make two frames, the second being 0x2000 / 32768 =
    // 0.25.
    SNDFILE* f = sf_open(
        write(RiffWave(list + fmt(1, 1, 44100, 16) + RiffChunk("data", le(0x1000, 2) + le(0x2000, 2), 1000)))
            .c_str(),
        SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.frames, 2) << "a data chunk claiming 1000 bytes holds the 4 that are there";
    float got[4];
    EXPECT_EQ(sf_readf_float(f, got, 4), 2);
    EXPECT_FLOAT_EQ(got[1], 0.25f);
    sf_close(f);
}

TEST_F(WebWavReader, RefusesWhatIsNotAReadableWav) {
    // A valid one-sample data chunk, put beside the bad fmt chunks so that a refusal comes from
    // the format and not from absent data.
    const std::string pcm = RiffChunk("data", le(0, 2));
    // The wide frame takes 2000 * 4 = 8000 bytes and its data holds two of them, so its width is
    // the reason for refusal, not a lack of data. The junk chunk's content starts at byte 20, and
    // 20 + 0xFFFFFFF0 wraps to 4 in 32 bits: a reader adding in that width would jump back into
    // the header instead of past the end.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + le(4, 4) + "WAVE"},
        {"no fmt before data", RiffWave(pcm + fmt(1, 1, 44100, 16))},
        {"no data", RiffWave(fmt(1, 1, 44100, 16))},
        {"ADPCM", RiffWave(fmt(2, 1, 44100, 4) + pcm)},
        {"no channels", RiffWave(fmt(1, 0, 44100, 16) + pcm)},
        {"rate 0", RiffWave(fmt(1, 1, 0, 16) + pcm)},
        {"40-bit samples", RiffWave(fmt(1, 1, 44100, 40) + pcm)},
        {"64-bit float", RiffWave(fmt(3, 1, 44100, 64) + pcm)},
        {"fmt too short", RiffWave(RiffChunk("fmt ", le(1, 2) + le(1, 2)) + pcm)},
        {"a frame wider than the reader's buffer (2000 channels)",
         RiffWave(fmt(1, 2000, 44100, 32) + RiffChunk("data", std::string(16000, '\0')))},
        {"a chunk larger than the file",
         RiffWave(RiffChunk("junk", "", 0xFFFFFFF0u) + fmt(1, 1, 44100, 16) + pcm)},
    };
    for (const auto& [what, bytes] : cases) {
        SF_INFO info{};
        EXPECT_EQ(sf_open(write(bytes).c_str(), SFM_READ, &info), nullptr) << what;
    }
    SF_INFO info{};
    EXPECT_EQ(sf_open(dir_.file("missing.wav").c_str(), SFM_READ, &info), nullptr);
}

TEST_F(WebWavReader, SeeksByFramesWithinTheData) {
    std::string samples;
    // Left rises by 0x100 a frame and right falls by as much, so the value read tells which frame
    // it came from.
    for (int i = 0; i < 10; ++i) samples += le(uint32_t(i * 0x100), 2) + le(uint32_t(-i * 0x100), 2);
    SF_INFO info{};
    SNDFILE* f =
        sf_open(write(RiffWave(fmt(1, 2, 44100, 16) + RiffChunk("data", samples))).c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    float got[2];
    EXPECT_EQ(sf_seek(f, 7, SEEK_SET), 7);
    ASSERT_EQ(sf_readf_float(f, got, 1), 1);
    EXPECT_FLOAT_EQ(got[0], 7 * 256 / 32768.0f);
    EXPECT_FLOAT_EQ(got[1], -7 * 256 / 32768.0f);
    // The read above moved the position from 7 to 8, so three back is 5.
    EXPECT_EQ(sf_seek(f, -3, SEEK_CUR), 5);
    EXPECT_EQ(sf_seek(f, -1, SEEK_END), 9);
    // With ten frames, 11 is out of range. Both refused seeks must leave frame 9 current, which
    // the read below shows by its value.
    EXPECT_EQ(sf_seek(f, 11, SEEK_SET), -1) << "past the end";
    EXPECT_EQ(sf_seek(f, -1, SEEK_SET), -1);
    ASSERT_EQ(sf_readf_float(f, got, 1), 1) << "a refused seek leaves the position";
    EXPECT_FLOAT_EQ(got[0], 9 * 256 / 32768.0f);
    sf_close(f);
}

}  // namespace
