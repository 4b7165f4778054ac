// DirectSoundCreate and IDirectSound: one device per call over the layer's mixer, which is
// opened with the first device. Releasing a device does not release its buffers (their
// handles stay safe to call) but they fall silent and refuse to play from then on.
#include <cstring>
#include <new>

#include "dsound/objects.h"
#include "host.h"
#include "trace.h"

namespace tublo {

namespace dsound {

HRESULT check_format(const WAVEFORMATEX* f) {
    if (!f) return DSERR_INVALIDPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
    if (f->nChannels < 1 || f->nChannels > 2) return DSERR_INVALIDPARAM;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return DSERR_INVALIDPARAM;
    if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return DSERR_INVALIDPARAM;
    return DS_OK;
}

SoundDevice::~SoundDevice() {
    for (SoundBuffer* b : buffers_) b->detach_from_device();
    mixer::release();
}

void SoundDevice::forget(SoundBuffer* buffer) {
    if (buffer == primary_) primary_ = nullptr;
    for (size_t i = 0; i < buffers_.size(); ++i) {
        if (buffers_[i] == buffer) {
            buffers_.erase(buffers_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

HRESULT SoundDevice::QueryInterface(REFIID, LPVOID* ppvObj) {
    if (ppvObj) *ppvObj = nullptr;
    say_unsupported("IDirectSound::QueryInterface");
    return E_NOINTERFACE;
}

ULONG SoundDevice::AddRef() { return ++refs_; }

ULONG SoundDevice::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT SoundDevice::SetCooperativeLevel(HWND hwnd, DWORD level) {
    if (injected_failure(tublo::Fault::DSSetCooperativeLevel)) return DSERR_ALLOCATED;
    if (!hwnd || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    level_ = level;
    return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) {
    if (injected_failure(tublo::Fault::CreateSoundBuffer)) return DSERR_OUTOFMEMORY;
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    // 20 bytes is the description's size on 32-bit Windows, where the game's constant
    // comes from; our own layout may be larger because of pointer alignment.
    if (!desc || (desc->dwSize != 20 && desc->dwSize != sizeof(DSBUFFERDESC))) return DSERR_INVALIDPARAM;

    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat || (desc->dwFlags & DSBCAPS_CTRLFREQUENCY))
            return DSERR_INVALIDPARAM;
        if (primary_) {  // there is one primary buffer; asking again shares it
            primary_->AddRef();
            *out = primary_;
            return DS_OK;
        }
        primary_ = new (std::nothrow) SoundBuffer(this, desc->dwFlags, -1, 0, nullptr);
        if (!primary_) return DSERR_OUTOFMEMORY;
        buffers_.push_back(primary_);
        *out = primary_;
        return DS_OK;
    }

    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    const HRESULT hr = check_format(desc->lpwfxFormat);
    if (FAILED(hr)) return hr;
    SoundBuffer* buffer = nullptr;
    try {
        buffer = new SoundBuffer(this, desc->dwFlags, next_id_, desc->dwBufferBytes, desc->lpwfxFormat);
        buffers_.push_back(buffer);
    } catch (const std::bad_alloc&) {
        if (buffer) buffer->Release();
        return DSERR_OUTOFMEMORY;
    }
    tracef("ds create %d %u", next_id_, static_cast<unsigned>(desc->dwBufferBytes));
    ++next_id_;
    *out = buffer;
    return DS_OK;
}

}  // namespace dsound
}  // namespace tublo

HRESULT WINAPI DirectSoundCreate(LPGUID device, LPDIRECTSOUND* out, LPUNKNOWN outer) {
    using namespace tublo;
    if (out) *out = nullptr;
    if (injected_failure(tublo::Fault::DirectSoundCreate)) return DSERR_NODRIVER;
    if (!out) return DSERR_INVALIDPARAM;
    if (outer) return DSERR_NOAGGREGATION;
    if (device) {
        say_unsupported("DirectSoundCreate: only the default device (NULL) exists");
        return DSERR_NODRIVER;
    }
    if (!mixer::acquire()) return DSERR_NODRIVER;
    auto* created = new (std::nothrow) dsound::SoundDevice;
    if (!created) {
        mixer::release();
        return DSERR_OUTOFMEMORY;
    }
    *out = created;
    return DS_OK;
}
