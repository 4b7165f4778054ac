// The DirectSound objects behind the game's handles: the device (IDirectSound) and its
// buffers (IDirectSoundBuffer), the primary one included. Private to platform/src/dsound;
// the game only sees the interface pointers. Everything runs on the game's thread except
// the mixing of each buffer's Voice, which the mixer lock guards.
#pragma once
#include <dsound.h>

#include <vector>

#include "audio/mixer.h"
#include "notice.h"

namespace tublo::dsound {

class SoundDevice;

class SoundBuffer final : public IDirectSoundBuffer {
public:
    // A primary buffer (format null) or a secondary one holding `bytes` bytes of silence in
    // `format` (already validated). Secondary buffers join the mixer at once.
    SoundBuffer(SoundDevice* device, DWORD flags, int id, DWORD bytes, const WAVEFORMATEX* format);

    // Called by the device's final Release: the buffer stays a valid object but is no
    // longer mixed and refuses to play.
    void detach_from_device();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* ppvObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD write) override;
    HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD frequency) override;
    HRESULT STDMETHODCALLTYPE GetPan(LPLONG pan) override;
    HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override;
    HRESULT STDMETHODCALLTYPE GetVolume(LPLONG volume) override;
    HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2,
                                   LPDWORD bytes2, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) override;
    HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT STDMETHODCALLTYPE SetFrequency(DWORD frequency) override;
    HRESULT STDMETHODCALLTYPE SetPan(LONG pan) override;
    HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) override;

private:
    ~SoundBuffer();
    bool primary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }
    bool owns(const void* ptr, DWORD bytes) const;
    void apply_gains();  // with the mixer lock held
    DWORD write_cursor(DWORD play) const;

    ULONG refs_ = 1;
    SoundDevice* device_;
    DWORD flags_;
    int id_;
    WAVEFORMATEX format_{};
    std::vector<uint8_t> data_;
    mixer::Voice voice_;
    bool mixed_ = false;  // registered with the mixer
    bool primary_playing_ = false;
    LONG volume_ = 0;
    LONG pan_ = 0;
    DWORD frequency_ = 0;  // 0: the format's own rate
};

class SoundDevice final : public IDirectSound {
public:
    SoundDevice() = default;

    // The level set by SetCooperativeLevel (0 before); the primary buffer consults it.
    DWORD cooperative_level() const { return level_; }
    // Called by a buffer's final Release.
    void forget(SoundBuffer* buffer);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* ppvObj) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                                LPUNKNOWN outer) override;
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD level) override;

private:
    ~SoundDevice();

    ULONG refs_ = 1;
    DWORD level_ = 0;
    int next_id_ = 0;  // secondary buffers are numbered from 0 in creation order
    SoundBuffer* primary_ = nullptr;
    std::vector<SoundBuffer*> buffers_;
};

// Checks a secondary buffer's format: DS_OK, DSERR_INVALIDPARAM or DSERR_BADFORMAT.
// Reads only the 16 bytes of a PCM record (the game passes a PCMWAVEFORMAT).
HRESULT check_format(const WAVEFORMATEX* format);

}  // namespace tublo::dsound
