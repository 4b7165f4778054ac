// The DirectSound subset Tublo uses: one device, a primary buffer, static secondary
// buffers that play once or loop, with volume, pan, frequency, status and Lock/Unlock.
// Everything is mixed by the layer into the host's 44.1 kHz stereo output.
#pragma once
#include <windows.h>
#include <mmsystem.h>

struct IDirectSound;
struct IDirectSoundBuffer;
typedef IDirectSound* LPDIRECTSOUND;
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

// A primary buffer is described with dwBufferBytes 0 and a null lpwfxFormat, while a secondary one
// needs both. Set dwSize with sizeof, as the pointer makes the record 20 bytes on a 32-bit target
// and 24 on a 64-bit one.
typedef struct _DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
} DSBUFFERDESC, *LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

// Buffer capabilities
#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
#define DSBCAPS_CTRL3D 0x00000010
// Frequency, pan and volume control are each asked for at creation; the three together are 0x20 |
// 0x40 | 0x80 = 0xE0. A setter whose bit was left out answers DSERR_CONTROLUNAVAIL in DirectSound.
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000

// Cooperative levels
#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
// The levels are numbers, not bits: 3 is also 1 | 2, so compare with == and don't combine them.
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

// Play, status and lock flags
#define DSBPLAY_LOOPING 0x00000001
#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
// A looping buffer reports playing as well, 1 | 4 = 5. This bit differs from DSBPLAY_LOOPING (1),
// which is passed to Play.
#define DSBSTATUS_LOOPING 0x00000004
#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

// Ranges
#define DSBVOLUME_MIN (-10000)
// Volume is in hundredths of a decibel below the recorded level, so it can't amplify: -600 is -6
// dB, about half the amplitude.
#define DSBVOLUME_MAX 0
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
// Zero lies outside the 100 to 200000 range and means the rate given in the buffer's format.
#define DSBFREQUENCY_ORIGINAL 0
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 200000
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

// Result codes
#define _FACDS 0x878
#define MAKE_DSHRESULT(code) MAKE_HRESULT(1, _FACDS, code)
#define DS_OK S_OK
#define DSERR_ALLOCATED MAKE_DSHRESULT(10)
#define DSERR_CONTROLUNAVAIL MAKE_DSHRESULT(30)
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL MAKE_DSHRESULT(50)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED MAKE_DSHRESULT(70)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT MAKE_DSHRESULT(100)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER MAKE_DSHRESULT(120)
#define DSERR_ALREADYINITIALIZED MAKE_DSHRESULT(130)
// CLASS_E_NOAGGREGATION is defined further down; that works because a macro is expanded where it
// is used.
#define DSERR_NOAGGREGATION CLASS_E_NOAGGREGATION
#define DSERR_BUFFERLOST MAKE_DSHRESULT(150)
#define DSERR_OTHERAPPHASPRIO MAKE_DSHRESULT(160)
#define DSERR_UNINITIALIZED MAKE_DSHRESULT(170)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)

// ---- Interfaces ---------------------------------------------------------------------------
struct IDirectSoundBuffer : IUnknown {
    // Both cursors are byte offsets into the buffer, not samples or milliseconds.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD lpdwCurrentPlayCursor,
                                                         LPDWORD lpdwCurrentWriteCursor) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD lpdwFrequency) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPan(LPLONG lplPan) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD lpdwStatus) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVolume(LPLONG lplVolume) = 0;
    // The buffer is treated as a ring, so a range past its end comes back in two pieces. Locking
    // 300 bytes at offset 900 of a 1000-byte buffer gives 100 bytes at the first pointer and 200
    // at the second, which is the buffer's start. A range that doesn't wrap leaves the second
    // pointer null.
    virtual HRESULT STDMETHODCALLTYPE Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1,
                                           LPDWORD pdwAudioBytes1, LPVOID* ppvAudioPtr2,
                                           LPDWORD pdwAudioBytes2, DWORD dwFlags) = 0;
    // Starts from the current position. To hear a sound again from its beginning, call
    // SetCurrentPosition(0) first.
    virtual HRESULT STDMETHODCALLTYPE Play(DWORD dwReserved1, DWORD dwPriority, DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD dwNewPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX pcfxFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFrequency(DWORD dwFrequency) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPan(LONG lPan) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVolume(LONG lVolume) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    // Takes back both pointers from Lock, with the number of bytes really written to each piece.
    virtual HRESULT STDMETHODCALLTYPE Unlock(LPVOID pvAudioPtr1, DWORD dwAudioBytes1, LPVOID pvAudioPtr2,
                                             DWORD dwAudioBytes2) = 0;

protected:
    ~IDirectSoundBuffer() = default;
};

struct IDirectSound : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC pcDSBufferDesc,
                                                        LPDIRECTSOUNDBUFFER* ppDSBuffer,
                                                        LPUNKNOWN pUnkOuter) = 0;
    // Belongs right after DirectSoundCreate, before buffers are played; changing the primary
    // buffer's format needs at least DSSCL_PRIORITY.
    virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD dwLevel) = 0;

protected:
    ~IDirectSound() = default;
};

HRESULT WINAPI DirectSoundCreate(LPGUID pcGuidDevice, LPDIRECTSOUND* ppDS, LPUNKNOWN pUnkOuter);
