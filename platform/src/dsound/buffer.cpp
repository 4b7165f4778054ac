// IDirectSoundBuffer: static secondary buffers mixed by the layer, and the primary buffer,
// which stands for the mixer's output (never locked; its volume and pan scale the mix).
// Lock hands out the buffer's own memory by the ring-buffer rule; the mixer reads that
// memory while playing, as DirectSound's does, so a game writes only where it does not play.
#include <cstring>

#include "dsound/objects.h"
#include "trace.h"

namespace tublo::dsound {

SoundBuffer::SoundBuffer(SoundDevice* device, DWORD flags, int id, DWORD bytes, const WAVEFORMATEX* format)
    : device_(device), flags_(flags), id_(id) {
    if (primary()) {
        format_.wFormatTag = WAVE_FORMAT_PCM;
        format_.nChannels = 2;
        format_.nSamplesPerSec = mixer::kOutputRate;
        format_.wBitsPerSample = 16;
        format_.nBlockAlign = 4;
        format_.nAvgBytesPerSec = 4 * mixer::kOutputRate;
        return;
    }
    std::memcpy(&format_, format, sizeof(PCMWAVEFORMAT));
    format_.cbSize = 0;
    // A fresh buffer holds silence: 0x80 is the zero level of unsigned 8-bit samples.
    data_.assign(bytes, format_.wBitsPerSample == 8 ? 0x80 : 0x00);
    voice_.data = data_.data();
    voice_.frames = bytes / format_.nBlockAlign;
    voice_.channels = format_.nChannels;
    voice_.bits = format_.wBitsPerSample;
    voice_.rate = format_.nSamplesPerSec;
    voice_.music = voice_.frames >= uint64_t(mixer::kMusicSeconds) * format_.nSamplesPerSec;
    mixer::add_voice(&voice_);
    mixed_ = true;
}

SoundBuffer::~SoundBuffer() {
    if (mixed_) mixer::remove_voice(&voice_);
}

void SoundBuffer::detach_from_device() {
    if (mixed_) {
        mixer::remove_voice(&voice_);
        mixed_ = false;
    }
    voice_.playing = false;  // no longer read by the mixer
    primary_playing_ = false;
    device_ = nullptr;
}

HRESULT SoundBuffer::QueryInterface(REFIID, LPVOID* ppvObj) {
    if (ppvObj) *ppvObj = nullptr;
    say_unsupported("IDirectSoundBuffer::QueryInterface");
    return E_NOINTERFACE;
}

ULONG SoundBuffer::AddRef() { return ++refs_; }

ULONG SoundBuffer::Release() {
    const ULONG left = --refs_;
    if (left == 0) {
        if (device_) device_->forget(this);
        delete this;
    }
    return left;
}

DWORD SoundBuffer::write_cursor(DWORD play) const {
    if (!voice_.playing) return play;
    // While playing, the write cursor runs about 10 ms ahead of the play cursor: the part
    // between them is already committed to the output.
    const DWORD ahead = (format_.nSamplesPerSec / 100) * format_.nBlockAlign;
    return static_cast<DWORD>((static_cast<uint64_t>(play) + ahead) % data_.size());
}

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
    if (!play && !write) return DSERR_INVALIDPARAM;
    DWORD p = 0;
    DWORD w = 0;
    if (!primary()) {
        mixer::Lock lock;
        p = static_cast<DWORD>(voice_.position >> 32) * format_.nBlockAlign;
        w = write_cursor(p);
    }
    if (play) *play = p;
    if (write) *write = w;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(LPDWORD frequency) {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (primary() || !(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    *frequency = frequency_ ? frequency_ : format_.nSamplesPerSec;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LPLONG pan) {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    *pan = pan_;
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LPLONG volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = volume_;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status) {
    if (!status) return DSERR_INVALIDPARAM;
    if (primary()) {
        *status = primary_playing_ ? (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : 0;
        return DS_OK;
    }
    mixer::Lock lock;
    *status = voice_.playing ? (DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2,
                          LPDWORD bytes2, DWORD flags) {
    if (injected_failure(tublo::Fault::DSLock)) return DSERR_BUFFERLOST;
    if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
    if (primary()) {
        if (device_ && device_->cooperative_level() < DSSCL_WRITEPRIMARY) return DSERR_PRIOLEVELNEEDED;
        say_unsupported("IDirectSoundBuffer::Lock: writing the primary buffer");
        return DSERR_INVALIDCALL;
    }
    const DWORD size = static_cast<DWORD>(data_.size());
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        GetCurrentPosition(nullptr, &offset);
    }
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // Ring-buffer rule: what runs past the end continues from the start.
    const DWORD first = bytes < size - offset ? bytes : size - offset;
    *ptr1 = data_.data() + offset;
    *bytes1 = first;
    if (ptr2) *ptr2 = bytes > first ? data_.data() : nullptr;
    if (bytes2) *bytes2 = ptr2 ? bytes - first : 0;
    return DS_OK;
}

bool SoundBuffer::owns(const void* ptr, DWORD bytes) const {
    const uint8_t* p = static_cast<const uint8_t*>(ptr);
    const uint8_t* begin = data_.data();
    return p >= begin && p <= begin + data_.size() && bytes <= static_cast<size_t>(begin + data_.size() - p);
}

HRESULT SoundBuffer::Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) {
    if (injected_failure(tublo::Fault::DSUnlock)) return DSERR_INVALIDCALL;
    if (primary()) return DSERR_INVALIDCALL;
    // Only regions that Lock could have handed out are accepted back.
    if (!ptr1 || !owns(ptr1, bytes1)) return DSERR_INVALIDPARAM;
    if (ptr2 ? !owns(ptr2, bytes2) : bytes2 != 0) return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
    if (!device_) return DSERR_INVALIDCALL;  // its device is gone
    if (primary()) {
        // The primary buffer plays only looping; the output runs anyway.
        if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        primary_playing_ = true;
        return DS_OK;
    }
    {
        mixer::Lock lock;
        voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
        voice_.playing = true;
    }
    tracef("ds play %d", id_);
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    if (primary()) {
        primary_playing_ = false;
        return DS_OK;
    }
    {
        mixer::Lock lock;
        voice_.playing = false;
    }
    tracef("ds stop %d", id_);
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
    if (primary()) return DSERR_INVALIDCALL;
    if (position >= data_.size()) return DSERR_INVALIDPARAM;
    mixer::Lock lock;
    voice_.position = static_cast<uint64_t>(position / format_.nBlockAlign) << 32;
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX format) {
    if (!primary()) return DSERR_INVALIDCALL;  // a secondary buffer's format is fixed
    if (device_ && device_->cooperative_level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    const HRESULT hr = check_format(format);
    if (FAILED(hr)) return hr;
    // The mixer always outputs 44.1 kHz 16-bit stereo; the host converts for the device.
    say_unsupported(
        "IDirectSoundBuffer::SetFormat: formats other than 44100 Hz 16-bit stereo (the format is kept)");
    return DS_OK;
}

void SoundBuffer::apply_gains() {
    float left, right;
    mixer::voice_gains(volume_, pan_, &left, &right);
    if (primary()) {
        mixer::set_master_gain(left, right);
        return;
    }
    mixer::Lock lock;
    voice_.gain_left = left;
    voice_.gain_right = right;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume_ = volume;
    apply_gains();
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    pan_ = pan;
    apply_gains();
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
    if (primary() || !(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    frequency_ = frequency;
    mixer::Lock lock;
    voice_.rate = frequency ? frequency : format_.nSamplesPerSec;
    return DS_OK;
}

}  // namespace tublo::dsound
