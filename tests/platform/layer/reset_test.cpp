// The layer's reset between runs in one process: a run that leaves a window, a display
// mode and primary surface, a sounding buffer with its device, an open CD device playing,
// an open file and a search path behind finds none of them in the next run, which gets the
// audio output, device ID 1, a primary surface and the current folder afresh.
#include <ddraw.h>
#include <dsound.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <mmsystem.h>
#include <windows.h>

#include <string>
#include <vector>

#include "audio_capture.h"
#include "cd_device.h"
#include "display_fixture.h"
#include "files/resolve.h"
#include "fresh_start.h"
#include "temp_folder.h"
#include "wav_writer.h"

namespace {

// A looping mono 16-bit buffer holding one constant value, playing.
IDirectSoundBuffer* sounding(IDirectSound* ds, int16_t value) {
    PCMWAVEFORMAT f{};
    f.wf = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2};
    f.wBitsPerSample = 16;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = 2 * 4410;
    desc.lpwfxFormat = reinterpret_cast<LPWAVEFORMATEX>(&f);
    IDirectSoundBuffer* b = nullptr;
    if (ds->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK) return nullptr;
    void *p1, *p2;
    DWORD n1, n2;
    b->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
    for (DWORD i = 0; i < n1 / 2; ++i) static_cast<int16_t*>(p1)[i] = value;
    b->Unlock(p1, n1, p2, n2);
    b->Play(0, 0, DSBPLAY_LOOPING);
    return b;
}

using cdtest::open_cd;

MCIERROR cd_tracks(MCIDEVICEID id) {
    MCI_STATUS_PARMS s{};
    s.dwItem = MCI_STATUS_NUMBER_OF_TRACKS;
    return mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&s));
}

TEST(LayerReset, TheNextRunFindsNothingTheLastOneLeft) {
    tublo_test::WorkingFolder dir;
    dir.write("cdaudio/track01.wav",
              tublo_test::Pcm16Wav(44100, 2, 44100, [](uint32_t, unsigned) { return int16_t(3000); }));
    dir.write("levels.dat", "3\n");
    tublo_test::fresh_start();

    // ---- A run that cleans up nothing ----
    HWND hwnd = tublo_test::test_window();
    ASSERT_TRUE(IsWindow(hwnd));
    LPDIRECTDRAW dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 8), DD_OK);
    DDSURFACEDESC primary_desc{};
    primary_desc.dwSize = sizeof primary_desc;
    primary_desc.dwFlags = DDSD_CAPS;
    primary_desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&primary_desc, &primary, nullptr), DD_OK);
    LPDIRECTSOUND ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    IDirectSoundBuffer* first_sound = sounding(ds, 1000);
    ASSERT_NE(first_sound, nullptr);
    MCIDEVICEID cd = 0;
    ASSERT_EQ(open_cd(&cd), 0u);
    MCI_PLAY_PARMS play{};
    ASSERT_EQ(mciSendCommandA(cd, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    ASSERT_GT(tublo_test::peak(tublo_test::listen(50)), 3000);  // buffer and disc together
    const int fd = _open("levels.dat", _O_RDONLY);
    ASSERT_GE(fd, 0);
    tublo::files::set_search_roots({{"elsewhere", ""}});

    // ---- The next run ----
    tublo_test::fresh_start();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(cd_tracks(cd), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));
    char byte;
    EXPECT_EQ(_read(fd, &byte, 1), -1);
    EXPECT_GE(_open("levels.dat", _O_RDONLY), 0);  // found in the current folder again

    MCIDEVICEID again = 0;
    EXPECT_EQ(open_cd(&again), 0u);
    EXPECT_EQ(again, 1u);
    EXPECT_EQ(cd_tracks(again), 0u);

    LPDIRECTDRAW dd2 = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd2, nullptr), DD_OK);
    DDSURFACEDESC offscreen{};
    offscreen.dwSize = sizeof offscreen;
    offscreen.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    offscreen.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    offscreen.dwWidth = offscreen.dwHeight = 8;
    LPDIRECTDRAWSURFACE plain = nullptr;
    ASSERT_EQ(dd2->CreateSurface(&offscreen, &plain, nullptr), DD_OK);
    DDSURFACEDESC got{};
    got.dwSize = sizeof got;
    ASSERT_EQ(plain->GetSurfaceDesc(&got), DD_OK);
    EXPECT_EQ(got.ddpfPixelFormat.dwRGBBitCount, 32u) << "the desktop's depth, not the last run's mode";
    LPDIRECTDRAWSURFACE primary2 = nullptr;
    EXPECT_EQ(dd2->CreateSurface(&primary_desc, &primary2, nullptr), DD_OK);

    // Only what this run plays is heard, and it is heard: the output was opened afresh.
    LPDIRECTSOUND ds2 = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds2, nullptr), DS_OK);
    IDirectSoundBuffer* second_sound = sounding(ds2, 500);
    ASSERT_NE(second_sound, nullptr);
    const std::vector<int16_t> heard = tublo_test::listen(50);
    EXPECT_EQ(tublo_test::peak(heard), 500);

    // This run's objects go, then the last run's leftovers: they stay safe to release.
    second_sound->Release();
    ds2->Release();
    if (primary2) primary2->Release();
    plain->Release();
    dd2->Release();
    first_sound->Release();
    ds->Release();
    primary->Release();
    dd->Release();
}

}  // namespace
