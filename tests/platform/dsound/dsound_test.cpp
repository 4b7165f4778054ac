// DirectSound on the headless host: what a played buffer sounds like in the captured output
// (volume, pan, rate, format, once/looping, stop and rewind), the Lock ring-buffer rule,
// refused descriptions and calls, the trace lines and injected failures.
#include <dsound.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio_capture.h"
#include "fresh_start.h"
#include "headless.h"
#include "trace_capture.h"

namespace {

// Plays sound buffers into a captured output and checks the samples heard, along with the result
// codes, cursors and trace lines of the calls. The fixture makes a device, make() creates a buffer
// and fills it through Lock, and listen(ms) returns what sounded as 16-bit stereo at 44100 Hz: 10
// ms is 441 frames, with frame f's left sample at index 2 * f and its right one after it. Buffers
// move on as the output is listened to, so a second listen goes on where the first ended, and the
// order of Play, Stop, rewind and listen decides what is heard. The last tests make their own
// device, since creating it is what they check.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
// The three CTRL flags are what let SetFrequency, SetPan and SetVolume work; a buffer made without
// them refuses those calls, as ControlsNeedTheirCapsAndRanges shows.
const DWORD kGameFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                         DSBCAPS_GETCURRENTPOSITION2;

// Derives the block and byte rates from the three inputs, so the format agrees with itself: 2
// channels of 16 bits make 4 bytes a frame, and at 22050 Hz 88200 bytes a second. The struct ends
// before cbSize, and callers cast its address to LPWAVEFORMATEX.
PCMWAVEFORMAT pcm(WORD channels, WORD bits, DWORD rate) {
    PCMWAVEFORMAT f{};
    f.wf.wFormatTag = WAVE_FORMAT_PCM;
    f.wf.nChannels = channels;
    f.wf.nSamplesPerSec = rate;
    f.wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.wf.nAvgBytesPerSec = rate * f.wf.nBlockAlign;
    f.wBitsPerSample = bits;
    return f;
}

using tublo_test::listen;

// The length up to the last frame with a sample that is not 0 on either side; silence before that
// counts too. Index 881 is frame 440 and gives 441, and all silence gives 0. A buffer whose own
// last samples are 0 would measure short.
size_t sounding_frames(const std::vector<int16_t>& audio) {
    size_t last = 0;
    for (size_t i = 0; i < audio.size(); ++i)
        if (audio[i] != 0) last = i / 2 + 1;
    return last;
}

// Owns the device and the buffers that make() hands out, so tests must not release those
// themselves. A test that releases the device early has to set ds_ to null.
class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
        ASSERT_EQ(ds_->SetCooperativeLevel(kWindow, DSSCL_NORMAL), DS_OK);
    }
    void TearDown() override {
        // Buffers go before the device that made them.
        for (auto* b : buffers_) b->Release();
        if (ds_) ds_->Release();
    }

    // A secondary buffer of `frames` frames; fill(frame, channel) gives each sample's value
    // (0..255 for 8-bit, signed for 16-bit). Filled through Lock/Unlock as the game does.
    IDirectSoundBuffer* make(WORD channels, WORD bits, DWORD rate, DWORD frames,
                             const std::function<int(DWORD, int)>& fill, DWORD flags = kGameFlags) {
        PCMWAVEFORMAT format = pcm(channels, bits, rate);
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = frames * format.wf.nBlockAlign;
        desc.lpwfxFormat = reinterpret_cast<LPWAVEFORMATEX>(&format);
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
        // The check above only records a failure, so this return keeps a null buffer from being
        // locked.
        if (!b) return nullptr;
        buffers_.push_back(b);
        void* p1;
        void* p2;
        DWORD n1, n2;
        EXPECT_EQ(b->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR), DS_OK);
        // The loop below writes through p1 alone. A new buffer's write cursor is at 0, so the
        // whole buffer must come as one region; a split one would be written past its end.
        EXPECT_EQ(n1, desc.dwBufferBytes);
        auto* bytes = static_cast<uint8_t*>(p1);
        for (DWORD f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) {
                const int v = fill(f, c);
                // 8-bit samples are one unsigned byte. 16-bit ones go low byte first: -2 is stored
                // as FE FF.
                if (bits == 8) {
                    *bytes++ = static_cast<uint8_t>(v);
                } else {
                    *bytes++ = static_cast<uint8_t>(v & 0xFF);
                    *bytes++ = static_cast<uint8_t>((v >> 8) & 0xFF);
                }
            }
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
        return b;
    }

    static DWORD status(IDirectSoundBuffer* b) {
        // Starts as a value that is no real status, so a call that writes nothing cannot pass for
        // a stopped buffer's 0.
        DWORD s = 0xDEAD;
        EXPECT_EQ(b->GetStatus(&s), DS_OK);
        return s;
    }

    IDirectSound* ds_ = nullptr;
    std::vector<IDirectSoundBuffer*> buffers_;
};

TEST_F(DirectSoundTest, VolumeAndPanScaleEachSide) {
    // Volume and pan are in hundredths of a decibel, so the factor is 10^(value / 2000): -600
    // gives 0.501 and -2000 gives 0.1. Pan only lowers the side it moves away from, the left for
    // positive values. The two add up: -600 with pan 600 puts the left at -1200, 0.251, and the
    // right at -600.
    struct Case {
        LONG volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, 0.501, 0.501},
        {-2000, 0, 0.1, 0.1},
        {0, -600, 1.0, 0.501},
        {0, 600, 0.501, 1.0},
        {-600, 600, 0.251, 0.501},
        {0, DSBPAN_RIGHT, 0.0, 1.0},
        {DSBVOLUME_MIN, 0, 0.0, 0.0},
    };
    // A constant sample makes the expected output the same wherever it is read, and 100 ms of it
    // outlasts the 10 ms each case hears.
    auto* b = make(1, 16, 44100, 4410, [](DWORD, int) { return 20000; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        LONG v, p;
        ASSERT_EQ(b->GetVolume(&v), DS_OK);
        ASSERT_EQ(b->GetPan(&p), DS_OK);
        EXPECT_EQ(v, c.volume);
        EXPECT_EQ(p, c.pan);
        // Stop keeps the position, so without this each case would start where the last one ended.
        ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        auto audio = listen(10);
        ASSERT_EQ(audio.size(), 2u * 441);
        // Indexes 200 and 201 are the left and right of frame 100. The margin of 20 takes in the
        // factors being rounded to three digits.
        EXPECT_NEAR(audio[200], 20000 * c.left, 20);
        EXPECT_NEAR(audio[201], 20000 * c.right, 20);
        b->Stop();
    }
}

// The player's volumes: a buffer of five seconds or more is music and takes the music
// volume, as every source the mixer has (the sequencer, the CD) does; shorter ones are effects.
TEST_F(DirectSoundTest, PlayersVolumesScaleMusicAndEffects) {
    // Adds to the samples already there rather than replacing them, so it can be heard together
    // with a buffer. A frame is two floats, on the 16-bit scale.
    struct Constant final : tublo::mixer::Source {
        void mix(float* stereo, int frames) override {
            for (int i = 0; i < 2 * frames; ++i) stereo[i] += 20000.0f;
        }
    } source;
    // One frame short of five seconds, against exactly five seconds for the next buffer: the two
    // sides of the limit.
    auto* effect = make(1, 16, 22050, 5 * 22050 - 1, [](DWORD, int) { return 20000; });
    auto* music = make(1, 16, 22050, 5 * 22050, [](DWORD, int) { return 20000; });
    tublo::mixer::set_volumes(0.25f, 0.5f);
    // The first volume is for music, the second for effects. 20000 becomes 10000 as an effect and
    // 5000 as music or a source; the effect and the source together make 15000.
    const struct {
        IDirectSoundBuffer* buffer;
        bool source;
        int heard;
    } cases[] = {{effect, false, 10000}, {music, false, 5000}, {nullptr, true, 5000}, {effect, true, 15000}};
    for (const auto& c : cases) {
        if (c.buffer) {
            ASSERT_EQ(c.buffer->Play(0, 0, 0), DS_OK);
        }
        if (c.source) tublo::mixer::add_source(&source);
        const auto audio = listen(10);
        const char* buffer = c.buffer == music ? "music" : c.buffer ? "an effect" : "";
        EXPECT_NEAR(audio[200], c.heard, 2) << buffer << " " << (c.source ? "and a source" : "");
        if (c.buffer) c.buffer->Stop();
        // The mixer was given the address of a local object, so it has to be taken out before the
        // test returns, and before the next case so that it is not heard there.
        if (c.source) tublo::mixer::remove_source(&source);
    }
    tublo::mixer::set_volumes(1.0f, 1.0f);
    effect->SetCurrentPosition(0);
    ASSERT_EQ(effect->Play(0, 0, 0), DS_OK);
    EXPECT_NEAR(listen(10)[200], 20000, 2) << "full volume is the buffer as it is";
}

TEST_F(DirectSoundTest, EveryFormatPlaysItsSamples) {
    // 8-bit samples are unsigned around 128: 0xC0 is 64 above it and 64 * 256 = 16384, while 0x40
    // is as far below. 16-bit samples come out unchanged. A mono sample goes to both sides, so
    // right_in is not used there.
    struct Case {
        WORD channels, bits;
        int left_in, right_in;    // stored sample values
        int left_out, right_out;  // in the 16-bit output
    } cases[] = {
        {1, 8, 0xC0, 0, 16384, 16384},
        {2, 8, 0xC0, 0x40, 16384, -16384},
        {1, 16, -1234, 0, -1234, -1234},
        {2, 16, 1234, -4321, 1234, -4321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        auto* b = make(c.channels, c.bits, 44100, 441,
                       [&](DWORD, int ch) { return ch == 0 ? c.left_in : c.right_in; });
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        auto audio = listen(10);
        // Exact values can be asked for because the buffer has the output's own rate and its
        // volume and pan are untouched.
        EXPECT_EQ(audio[0], c.left_out);
        EXPECT_EQ(audio[1], c.right_out);
        EXPECT_EQ(audio[880], c.left_out);  // the last frame
        EXPECT_EQ(audio[881], c.right_out);
    }
}

TEST_F(DirectSoundTest, RateIsResampledWithInterpolation) {
    // A ramp at 22050 Hz lasts twice as long at 44.1 kHz, with the halfway values between.
    auto* b = make(1, 16, 22050, 441, [](DWORD f, int) { return static_cast<int>(f) * 64; });
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    auto audio = listen(30);
    EXPECT_EQ(audio[2 * 0], 0);
    EXPECT_EQ(audio[2 * 1], 32);
    EXPECT_EQ(audio[2 * 2], 64);
    EXPECT_EQ(audio[2 * 101], 101 * 32);
    // 441 source frames at half the output rate last 882. The margin allows for how the last frame
    // fades into silence.
    EXPECT_NEAR(static_cast<double>(sounding_frames(audio)), 882, 2);
    EXPECT_EQ(status(b), 0u);

    // SetFrequency changes the rate; 0 goes back to the format's own.
    struct Case {
        // Expected lengths are 441 * 44100 / rate: 220.5 at 88200 and 1764 at 11025. The 50 ms
        // listened to are 2205 frames, enough for the longest.
        DWORD frequency;
        double frames;
    } cases[] = {{88200, 220.5}, {11025, 1764}, {DSBFREQUENCY_ORIGINAL, 882}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
        DWORD got = 0;
        ASSERT_EQ(b->GetFrequency(&got), DS_OK);
        // The 0 that asks for the original rate is not what is read back; the real rate, 22050,
        // is.
        EXPECT_EQ(got, c.frequency ? c.frequency : 22050u);
        // No rewind is needed: a buffer that played to its end is back at the start.
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        EXPECT_NEAR(static_cast<double>(sounding_frames(listen(50))), c.frames, 2);
    }
}

TEST_F(DirectSoundTest, PlayOnceEndsAndStatusClears) {
    auto* b = make(1, 16, 44100, 441, [](DWORD, int) { return 1000; });
    EXPECT_EQ(status(b), 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(status(b), static_cast<DWORD>(DSBSTATUS_PLAYING));
    auto first = listen(5);
    EXPECT_EQ(status(b), static_cast<DWORD>(DSBSTATUS_PLAYING));
    auto rest = listen(20);
    EXPECT_EQ(status(b), 0u);
    // 5 ms is 220.5 frames, so the two pieces are joined before counting; the total does not
    // depend on how that half is rounded.
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(sounding_frames(first), 441u);
    // Set to 1 so that the zeros below must have been written by the call.
    DWORD play = 1, write = 1;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);  // the next Play starts from the top
    EXPECT_EQ(write, 0u);
}

TEST_F(DirectSoundTest, LoopingWrapsUntilStopped) {
    // Samples run from 1 to 100 with no 0, so a gap or a repeated frame at the wrap would show:
    // frame 99 is 100 and frame 100 is 1 again.
    auto* b = make(1, 16, 44100, 100, [](DWORD f, int) { return static_cast<int>(f) + 1; });
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(status(b), static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    auto audio = listen(20);  // 882 frames: almost nine times round
    for (size_t f = 0; f < 882; ++f) ASSERT_EQ(audio[2 * f], static_cast<int16_t>(f % 100 + 1)) << f;
    EXPECT_EQ(status(b), static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    ASSERT_EQ(b->Stop(), DS_OK);
    EXPECT_EQ(status(b), 0u);
    EXPECT_EQ(sounding_frames(listen(10)), 0u);
}

TEST_F(DirectSoundTest, StopKeepsPositionAndRewindRestarts) {
    // Frame f holds f + 1, so a sample tells which frame was heard.
    auto* b = make(1, 16, 44100, 4410, [](DWORD f, int) { return static_cast<int>(f) + 1; });
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    listen(1);  // 44 frames
    ASSERT_EQ(b->Stop(), DS_OK);
    DWORD play = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    // Positions are in bytes, and a mono 16-bit frame takes two: 44 frames are byte 88. The write
    // cursor may be left out with a null pointer.
    EXPECT_EQ(play, 2u * 44);
    EXPECT_EQ(sounding_frames(listen(5)), 0u);

    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);  // resumes where it stopped
    // 44 frames were heard before the stop, so the next is frame 44, whose value is 45.
    EXPECT_EQ(listen(1)[0], 45);

    // The buffer is still playing, so this also shows a jump during play. Byte 1001 lies inside
    // frame 500, whose value is 501.
    ASSERT_EQ(b->SetCurrentPosition(1001), DS_OK);  // rounded down to a whole frame
    EXPECT_EQ(listen(1)[0], 501);

    b->Stop();  // the game's restart: stop, rewind, play
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(listen(1)[0], 1);
    // 8820 is the buffer's size in bytes, the first position past its end.
    EXPECT_EQ(b->SetCurrentPosition(2 * 4410), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, BuffersMixTogetherAndClip) {
    auto constant = [this](int value) { return make(1, 16, 44100, 441, [=](DWORD, int) { return value; }); };
    IDirectSoundBuffer* loud[] = {constant(20000), constant(1000), constant(20000)};
    ASSERT_EQ(loud[0]->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(loud[1]->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(listen(1)[0], 21000);
    ASSERT_EQ(loud[2]->Play(0, 0, 0), DS_OK);
    // 20000 + 1000 + 20000 is 41000, which must stop at the 16-bit limit and not wrap to a
    // negative value. Each buffer lasts 10 ms and only 2 ms have been heard, so all three still
    // sound.
    EXPECT_EQ(listen(1)[0], 32767);
    // Still sounding, these would lift the negative sum below.
    for (auto* b : loud) b->Stop();
    IDirectSoundBuffer* low[] = {constant(-30000), constant(-30000)};
    for (auto* b : low) ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(listen(1)[0], -32768);
}

TEST_F(DirectSoundTest, LockFollowsTheRingBufferRule) {
    auto* b = make(1, 16, 44100, 50, [](DWORD, int) { return 0; });  // 100 bytes
    void* p1;
    void* p2;
    DWORD n1, n2;
    // One region.
    ASSERT_EQ(b->Lock(10, 20, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 20u);
    // With no wrap the second region is given back as null and 0, not left as it was.
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    // The region began at offset 10, so this is the buffer's first byte, which the later regions
    // are measured against.
    void* const start = static_cast<uint8_t*>(p1) - 10;
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // Past the end: the rest wraps to the start.
    ASSERT_EQ(b->Lock(96, 10, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(p1, static_cast<uint8_t*>(start) + 96);
    // 10 bytes from offset 96 of 100: 4 up to the end, the other 6 from the start.
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(p2, start);
    EXPECT_EQ(n2, 6u);
    // Marks the two regions differently: bytes 96 to 99 are frames 48 and 49, bytes 0 to 5 are
    // frames 0 to 2. The playback below tells from this that both were written in the right place.
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // Without room for a second pointer only the first region is handed out.
    ASSERT_EQ(b->Lock(96, 10, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(n1, 4u);
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
    // The whole buffer, whatever the length asked; the write cursor of a stopped buffer at
    // 0 is 0, whatever offset is passed.
    ASSERT_EQ(b->Lock(0, 1, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(p1, start);
    EXPECT_EQ(n1, 100u);
    ASSERT_EQ(b->Lock(40, 100, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR), DS_OK);
    EXPECT_EQ(p1, start);
    EXPECT_EQ(n1, 100u);
    // Written bytes play: frame 48 is 0x1111, frame 0 is 0x2222.
    ASSERT_EQ(b->SetCurrentPosition(96), DS_OK);
    // Looping, because the wrap from frame 49 to frame 0 is what is checked: index 2 is frame 49
    // and index 4 is frame 0.
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    auto audio = listen(1);
    EXPECT_EQ(audio[0], 0x1111);
    EXPECT_EQ(audio[2], 0x1111);
    EXPECT_EQ(audio[4], 0x2222);
    // While playing, the write cursor is ahead of the play cursor.
    DWORD play, write;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_NE(play, write);
    // With both flags the offset and length of 0 are ignored: the region starts at the write
    // cursor and goes once round, so its two parts add up to the 100 bytes.
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR | DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(p1, static_cast<uint8_t*>(start) + write);
    EXPECT_EQ(n1 + n2, 100u);

    // In order: the first offset past the end, one byte more than the buffer has, no length at
    // all, and an offset well outside.
    struct Bad {
        DWORD offset, bytes;
    } bad[] = {{100, 1}, {0, 101}, {0, 0}, {200, 10}};
    for (const Bad& c : bad) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.bytes);
        EXPECT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    }
    EXPECT_EQ(b->Lock(0, 10, nullptr, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    // A pointer that did not come from this buffer is refused, and below so is the buffer's own
    // start with a length beyond its 100 bytes.
    uint8_t elsewhere[8];
    EXPECT_EQ(b->Unlock(elsewhere, 8, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(start, 101, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, BadDescriptionsAreRefused) {
    // Sizes 20 and sizeof(DSBUFFERDESC) are both taken, 16 is not. The three-channel row has the
    // matching alignment of 6, so it is the channel count that is refused; the row with alignment
    // off gives 2 where 16-bit stereo needs 4. A format that is not PCM gets its own code,
    // DSERR_BADFORMAT. A primary buffer is the other way round from the rest: it must come without
    // bytes and without a format.
    struct Case {
        const char* what;
        DWORD size, flags, bytes;
        WORD tag, channels, bits, align;
        DWORD rate;
        bool format;
        HRESULT expected;
    } cases[] = {
        {"the game's own", 20, kGameFlags, 1000, 1, 1, 16, 2, 22050, true, DS_OK},
        {"8-bit stereo at the limits", sizeof(DSBUFFERDESC), 0, DSBSIZE_MAX, 1, 2, 8, 2, 200000, true, DS_OK},
        {"lowest rate", 20, 0, 4, 1, 1, 8, 1, 100, true, DS_OK},
        {"no bytes", 20, 0, 0, 1, 1, 16, 2, 22050, true, DSERR_INVALIDPARAM},
        {"too many bytes", 20, 0, DSBSIZE_MAX + 1, 1, 1, 16, 2, 22050, true, DSERR_INVALIDPARAM},
        {"no format", 20, 0, 1000, 1, 1, 16, 2, 22050, false, DSERR_INVALIDPARAM},
        {"no channels", 20, 0, 1000, 1, 0, 16, 0, 22050, true, DSERR_INVALIDPARAM},
        {"three channels", 20, 0, 1000, 1, 3, 16, 6, 22050, true, DSERR_INVALIDPARAM},
        {"12 bits", 20, 0, 1000, 1, 1, 12, 2, 22050, true, DSERR_INVALIDPARAM},
        {"rate too low", 20, 0, 1000, 1, 1, 16, 2, 99, true, DSERR_INVALIDPARAM},
        {"rate too high", 20, 0, 1000, 1, 1, 16, 2, 200001, true, DSERR_INVALIDPARAM},
        {"block alignment off", 20, 0, 1000, 1, 2, 16, 2, 22050, true, DSERR_INVALIDPARAM},
        {"description size", 16, 0, 1000, 1, 1, 16, 2, 22050, true, DSERR_INVALIDPARAM},
        {"not PCM", 20, 0, 1000, 3, 1, 16, 2, 22050, true, DSERR_BADFORMAT},
        {"primary with bytes", 20, DSBCAPS_PRIMARYBUFFER, 1000, 1, 1, 16, 2, 22050, false,
         DSERR_INVALIDPARAM},
        {"primary with a format", 20, DSBCAPS_PRIMARYBUFFER, 0, 1, 1, 16, 2, 22050, true, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the 16 bytes of a PCMWAVEFORMAT exist: cbSize must never be read.
        PCMWAVEFORMAT format{};
        format.wf.wFormatTag = c.tag;
        format.wf.nChannels = c.channels;
        format.wf.nSamplesPerSec = c.rate;
        format.wf.nBlockAlign = c.align;
        format.wf.nAvgBytesPerSec = c.rate * c.align;
        format.wBitsPerSample = c.bits;
        DSBUFFERDESC desc{};
        desc.dwSize = c.size;
        desc.dwFlags = c.flags;
        desc.dwBufferBytes = c.bytes;
        desc.lpwfxFormat = c.format ? reinterpret_cast<LPWAVEFORMATEX>(&format) : nullptr;
        // Any address that is not null will do: the null expected after a refusal must then come
        // from the call itself.
        IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(&desc);
        EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), c.expected);
        if (c.expected == DS_OK) {
            ASSERT_NE(b, nullptr);
            b->Release();
        } else {
            EXPECT_EQ(b, nullptr);
        }
    }
}

TEST_F(DirectSoundTest, ControlsNeedTheirCapsAndRanges) {
    // Has none of the control flags, so even reading the volume or the rate is refused, with
    // values that would otherwise be in range.
    auto* plain = make(
        1, 16, 44100, 100, [](DWORD, int) { return 0; }, DSBCAPS_STATIC);
    LONG l;
    DWORD d;
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetVolume(&l), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetFrequency(&d), DSERR_CONTROLUNAVAIL);

    auto* b = make(1, 16, 44100, 100, [](DWORD, int) { return 0; });
    // The refused values lie one step outside the ranges: volume -10000 to 0, pan -10000 to 10000,
    // frequency 100 to 200000.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-3000), DS_OK);  // the game's 0 per cent
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(200001), DSERR_INVALIDPARAM);
    ASSERT_EQ(b->GetVolume(&l), DS_OK);
    EXPECT_EQ(l, -3000);
    // The first two arguments of Play are reserved or unused here and 0 in the other calls; a 1 in
    // the first is refused.
    EXPECT_EQ(b->Play(1, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->GetStatus(nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, PrimaryBufferIsNeverLockedAndSharesOneObject) {
    DSBUFFERDESC desc{};
    desc.dwSize = 20;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSoundBuffer* again = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &again, nullptr), DS_OK);
    EXPECT_EQ(primary, again);
    void* p;
    DWORD n;
    // SetUp asked for DSSCL_NORMAL, and at that level neither locking the primary buffer nor
    // setting its format is allowed.
    EXPECT_EQ(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_PRIOLEVELNEEDED);
    PCMWAVEFORMAT format = pcm(2, 16, 22050);
    EXPECT_EQ(primary->SetFormat(reinterpret_cast<LPWAVEFORMATEX>(&format)), DSERR_PRIOLEVELNEEDED);
    // One object, but two creations: each has its own Release.
    again->Release();
    primary->Release();
}

TEST_F(DirectSoundTest, TraceNamesSecondaryBuffersInCreationOrder) {
    tublo_test::TraceCapture trace;
    DSBUFFERDESC desc{};
    desc.dwSize = 20;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    // The create line gives the size in bytes: 300 frames of one byte are 300, and 100 frames of
    // four bytes are 400. Numbers start at 0 with the first secondary buffer although the primary
    // was made before it, and the primary's own Play leaves no line.
    auto* a = make(1, 8, 11025, 300, [](DWORD, int) { return 128; });
    auto* b = make(2, 16, 44100, 100, [](DWORD, int) { return 0; });
    b->Play(0, 0, 0);
    a->Play(0, 0, 0);
    b->Stop();
    primary->Play(0, 0, DSBPLAY_LOOPING);
    primary->Release();
    // Ends the capture before TearDown releases the buffers, so only the calls above are compared.
    trace.stop();
    EXPECT_EQ(trace.events(), (std::vector<std::string>{"ds create 0 300", "ds create 1 400", "ds play 1",
                                                        "ds play 0", "ds stop 1"}));
}

TEST_F(DirectSoundTest, ReleasedDeviceSilencesItsBuffers) {
    // Looping, so the silence at the end comes from the device's release and not from the buffer
    // running out.
    auto* b = make(1, 16, 44100, 4410, [](DWORD, int) { return 500; });
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(listen(1)[0], 500);
    ds_->Release();
    // TearDown would release the device a second time otherwise. The buffer stays in buffers_ and
    // is released there.
    ds_ = nullptr;
    EXPECT_EQ(status(b), 0u);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_INVALIDCALL);
    EXPECT_EQ(b->SetVolume(-100), DS_OK);  // the handle stays safe to use until released
    EXPECT_EQ(sounding_frames(listen(5)), 0u);
}

TEST(DirectSoundCreateTest, NoDeviceMeansNoDriver) {
    tublo_test::fresh_start();
    headless::set_audio_enabled(false);
    // Starts as its own address, which is not null, so the null below shows that the failed call
    // cleared it.
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(&ds);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    // The same call works once audio is back: the setting is looked at on each creation, not kept
    // from the first.
    headless::set_audio_enabled(true);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ds->Release();
}

TEST(DirectSoundCreateTest, InjectedFailuresFailTheirCall) {
    tublo_test::fresh_start();
    // The number says which call fails, counted from here: with 2 the first creation works and the
    // second is refused.
    headless::arm_failure("DirectSoundCreate", 2);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    IDirectSound* second = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(second, nullptr);

    // 1 means the very next call, and that one alone: the same call repeated below succeeds.
    headless::arm_failure("DSSetCooperativeLevel", 1);
    EXPECT_TRUE(FAILED(ds->SetCooperativeLevel(kWindow, DSSCL_NORMAL)));
    EXPECT_EQ(ds->SetCooperativeLevel(kWindow, DSSCL_NORMAL), DS_OK);

    PCMWAVEFORMAT format = pcm(1, 16, 22050);
    DSBUFFERDESC desc{};
    desc.dwSize = 20;
    desc.dwBufferBytes = 100;
    desc.lpwfxFormat = reinterpret_cast<LPWAVEFORMATEX>(&format);
    IDirectSoundBuffer* b = nullptr;
    headless::arm_failure("CreateSoundBuffer", 1);
    EXPECT_TRUE(FAILED(ds->CreateSoundBuffer(&desc, &b, nullptr)));
    EXPECT_EQ(b, nullptr);
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);

    void* p1;
    void* p2;
    DWORD n1, n2;
    headless::arm_failure("DSLock", 1);
    EXPECT_TRUE(FAILED(b->Lock(0, 100, &p1, &n1, &p2, &n2, 0)));
    ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
    // A failed Unlock does not use up the region: the same pointers and lengths are accepted on
    // the second try.
    headless::arm_failure("DSUnlock", 1);
    EXPECT_TRUE(FAILED(b->Unlock(p1, n1, p2, n2)));
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // There is no fixture here to release the buffer and the device, so the test does it, the
    // buffer first.
    b->Release();
    ds->Release();
}

}  // namespace
