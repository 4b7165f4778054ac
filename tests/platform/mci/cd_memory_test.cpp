// Memory of the CD drive whatever a track file holds or declares: the global operator new
// is replaced by one that keeps the live and the peak bytes, and a play of each hostile
// track, with some seconds of mixing, may raise the peak only by a small fixed amount.
// A program of its own so the counters see only this run.
#include <gtest/gtest.h>
#include <malloc.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "cd_fixture.h"

namespace {

std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
std::atomic<size_t> g_largest{0};  // the largest single request, granted or not

void* Allocate(std::size_t size) {
    size_t largest = g_largest.load();
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
    }
    void* p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    const long long live = g_live += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void Free(void* p) {
    if (!p) return;
    g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace {

// What the drive may hold besides its fixed ring: a block of source frames, file names.
constexpr long long kSmall = 256 * 1024;

class CdMemoryTest : public cdtest::CdTest {};

TEST_F(CdMemoryTest, ATrackOfAnySizeOrRatePlaysInSmallBoundedMemory) {
    const struct Case {
        const char* what;
        unsigned rate, channels;
        uint32_t frames;
        uint64_t claimed;  // 0: a WAV of `frames`; else a mono FLAC whose header claims this
        bool plays;
    } cases[] = {
        {"100 KB at 1 Hz (no track)", 1, 1, 50000, 0, false},
        {"100 KB at 1 kHz: 50 s", 1000, 1, 49999, 0, true},
        {"1 s at 384 kHz", 384000, 2, 384000, 0, true},
        {"30 s at 44.1 kHz", 44100, 2, 30 * 44100, 0, true},
        {"1 s at 1 kHz claiming 20 hours", 1000, 1, 1000, 20 * 3600 * 1000, true},
    };
    headless::set_audio_capture(false);  // the capture would grow with every second heard
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("cdaudio");
        const auto sample = [](uint32_t f) { return static_cast<int16_t>(f * 37 % 20000); };
        if (c.claimed)
            cdtest::write_flac("cdaudio/track01.flac", static_cast<int>(c.rate), c.frames, c.claimed, sample);
        else
            mcitest::write_wav("cdaudio/track01.wav", c.rate, c.channels, c.frames,
                               [&](uint32_t f, unsigned) { return sample(f); });
        ASSERT_EQ(cdtest::status_now(MCI_STATUS_NUMBER_OF_TRACKS), 1u);

        const long long before = g_live;
        g_peak = before;
        g_largest = 0;
        ASSERT_EQ(cdtest::play_track(1), 0u);
        EXPECT_EQ(cdtest::status_now(MCI_STATUS_MODE),
                  static_cast<DWORD_PTR>(c.plays ? MCI_MODE_PLAY : MCI_MODE_STOP));
        headless::advance_clock(3000);
        if (c.plays) {
            const MCIDEVICEID id = cdtest::open_cd();
            ASSERT_EQ(cdtest::set_format(id, MCI_FORMAT_MILLISECONDS), 0u);
            EXPECT_GE(cdtest::status(id, MCI_STATUS_POSITION),
                      std::min<DWORD_PTR>(3000, (c.claimed ? c.claimed : c.frames) * 1000 / c.rate - 1));
            EXPECT_EQ(cdtest::close_cd(id), 0u);
        }
        cdtest::stop_cd();
        EXPECT_LT(g_peak - before, kSmall) << "bytes held at most while playing";
        EXPECT_LT(g_largest.load(), static_cast<size_t>(kSmall)) << "the largest allocation";
    }
}

}  // namespace
