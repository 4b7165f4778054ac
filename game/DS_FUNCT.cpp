// The sound layer: the DirectSound device, four slots of static buffers, and the two loaders
// that fill a slot from a WAV file or from an entry of the sound pack "tublo.aud". Headers
// are taken as the canonical 44-byte PCM layout without checks; samples are read from the
// file straight into the locked buffer. Slot numbers outside 0-3 touch nothing.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdio>
#include <cstring>

#include "DS_FUNCT.h"
#include "tublo.h"

// ---- Sound objects ---------------------------------------------------------------------------
LPDIRECTSOUND lpDS;                             // the device, NULL until DS_Init
LPDIRECTSOUNDBUFFER lpDSBPrimary;               // the primary buffer; only kept alive
LPDIRECTSOUNDBUFFER lpDSBSounds[DS_NUMSOUNDS];  // the slots, NULL while empty

// The most entry headers a pack walk reads before it counts the name as not found. A pack
// holds a handful of sounds; without a limit a file of zero bytes, which reads as empty
// entries one after another (a huge sparse file, or a link to /dev/zero), would hold
// start-up in the walk for minutes or for ever.
#define DS_MAXPACKENTRIES 4096

// A slot that exists and holds a buffer.
static bool DS_Loaded(int num) { return num >= 0 && num < DS_NUMSOUNDS && lpDSBSounds[num] != NULL; }

// ---- Device ------------------------------------------------------------------------------

bool DS_Init() {
    if (DirectSoundCreate(NULL, &lpDS, NULL) != DS_OK) return false;
    // On failure the device stays in lpDS for DS_Fini to release.
    if (lpDS->SetCooperativeLevel(main_window_handle, DSSCL_NORMAL) != DS_OK) return false;

    // The primary buffer is never given a format or played; a failure here is not fatal.
    DSBUFFERDESC dsbd;
    memset(&dsbd, 0, sizeof(dsbd));
    dsbd.dwSize = sizeof(DSBUFFERDESC);
    dsbd.dwFlags = DSBCAPS_PRIMARYBUFFER;
    lpDS->CreateSoundBuffer(&dsbd, &lpDSBPrimary, NULL);

    return true;
}

bool DS_Fini() {
    // Buffers go before the device that made them.
    for (int num = 0; num < DS_NUMSOUNDS; num++) {
        if (lpDSBSounds[num] != NULL) {
            DS_Stop(num);
            lpDSBSounds[num]->Release();
            lpDSBSounds[num] = NULL;
        }
    }
    if (lpDSBPrimary != NULL) {
        lpDSBPrimary->Release();
        lpDSBPrimary = NULL;
    }
    if (lpDS != NULL) {
        lpDS->Release();
        lpDS = NULL;
    }
    return true;
}

// ---- Slots ---------------------------------------------------------------------------------

bool DS_Play(int num) {
    if (!DS_Loaded(num)) return false;
    // Rewinding first makes a second trigger cut the running sound and start it over.
    if (lpDSBSounds[num]->SetCurrentPosition(0) != DS_OK) return false;
    if (lpDSBSounds[num]->Play(0, 0, 0) != DS_OK) return false;
    return true;
}

bool DS_Stop(int num) {
    if (!DS_Loaded(num)) return false;
    lpDSBSounds[num]->Stop();
    lpDSBSounds[num]->SetCurrentPosition(0);
    return true;
}

bool DS_SetVolume(int num, int vol) {
    if (!DS_Loaded(num)) return false;
    // Percent to hundredths of a decibel of attenuation: 0 % is -30 dB, not silence.
    return lpDSBSounds[num]->SetVolume((100 - vol) * -30) == DS_OK;
}

bool DS_SetFreq(int num, int freq) {
    if (!DS_Loaded(num)) return false;
    return lpDSBSounds[num]->SetFrequency((DWORD)freq) == DS_OK;
}

bool DS_SetPan(int num, int pan) {
    if (!DS_Loaded(num)) return false;
    return lpDSBSounds[num]->SetPan(pan) == DS_OK;
}

int DS_Status(int num) {
    if (!DS_Loaded(num)) return -1;
    // A status query that fails has no status to report: -1, as for an empty slot.
    DWORD status = 0;
    if (lpDSBSounds[num]->GetStatus(&status) != DS_OK) return -1;
    return (int)status;
}

void DebugMessage(const char* msg) { MessageBoxA(main_window_handle, msg, "Debug Message", MB_OK); }

// ---- Loaders -------------------------------------------------------------------------------

// Reads the WAV image at fp's position (44-byte header, then the samples) into a new buffer
// in slot num. Closes fp on every way out.
static bool DS_LoadWAVImage(FILE* fp, int num) {
    Waveheader header;
    const Waveheader* wh = &header;
    if (fread(&header, sizeof(header), 1, fp) != 1) {
        fclose(fp);
        return false;
    }

    // The format tag and BytesPerSec of the file are not trusted: always PCM, rate recomputed.
    // (A WAVEFORMATEX with cbSize 0 is the 16-byte PCM record plus its unused tail.)
    WAVEFORMATEX pcmwf;
    memset(&pcmwf, 0, sizeof(pcmwf));
    pcmwf.wFormatTag = WAVE_FORMAT_PCM;
    pcmwf.nChannels = wh->wChnls;
    pcmwf.nSamplesPerSec = wh->dwSRate;
    pcmwf.nBlockAlign = wh->wBlkAlign;
    pcmwf.nAvgBytesPerSec = (DWORD)wh->wBlkAlign * wh->dwSRate;
    pcmwf.wBitsPerSample = wh->BitsPerSample;

    DSBUFFERDESC dsbdesc;
    memset(&dsbdesc, 0, sizeof(dsbdesc));
    dsbdesc.dwSize = sizeof(DSBUFFERDESC);
    dsbdesc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                      DSBCAPS_GETCURRENTPOSITION2;
    dsbdesc.dwBufferBytes = wh->dwDSize;
    dsbdesc.lpwfxFormat = &pcmwf;

    if (lpDS->CreateSoundBuffer(&dsbdesc, &lpDSBSounds[num], NULL) != DS_OK) {
        fclose(fp);
        return false;
    }

    LPVOID lpvAudio1 = NULL, lpvAudio2 = NULL;
    DWORD dwBytes1 = 0, dwBytes2 = 0;
    if (lpDSBSounds[num]->Lock(0, wh->dwDSize, &lpvAudio1, &dwBytes1, &lpvAudio2, &dwBytes2,
                               DSBLOCK_FROMWRITECURSOR) != DS_OK) {
        fclose(fp);
        return false;
    }

    // One block read per region, straight into the buffer. A short read still hands the
    // regions back, so the slot is left unlocked with what was copied.
    bool filled = (dwBytes1 == 0 || fread(lpvAudio1, dwBytes1, 1, fp) == 1) &&
                  (dwBytes2 == 0 || fread(lpvAudio2, dwBytes2, 1, fp) == 1);
    if (lpDSBSounds[num]->Unlock(lpvAudio1, dwBytes1, lpvAudio2, dwBytes2) != DS_OK) filled = false;

    fclose(fp);
    return filled;
}

bool DS_LoadWAV(const char* filename, int num) {
    if (num < 0 || num >= DS_NUMSOUNDS) return false;

    FILE* fp = fopen(filename, "rb");
    if (fp == NULL) return false;
    return DS_LoadWAVImage(fp, num);
}

bool DS_LoadWAVRcs(const char* rc, int num) {
    if (num < 0 || num >= DS_NUMSOUNDS) return false;

    FILE* fp = fopen("tublo.aud", "rb");
    if (fp == NULL) return false;

    // The pack is a bare chain of entries: walk it from the start, skipping by each size.
    Rcs_Info rcs;
    char name[sizeof(rcs.name) + 1];  // a 13-character name has no NUL of its own
    for (int entries = 0;; entries++) {
        if (entries == DS_MAXPACKENTRIES || fread(&rcs, sizeof(rcs), 1, fp) != 1) {
            fclose(fp);
            return false;
        }
        memcpy(name, rcs.name, sizeof(rcs.name));
        name[sizeof(rcs.name)] = '\0';
        if (strcmp(name, rc) == 0) break;
        if (rcs.size < 0 || fseek(fp, rcs.size, SEEK_CUR) != 0) {
            fclose(fp);
            return false;
        }
    }

    // How much is read is the WAV header's business, not the entry's size.
    return DS_LoadWAVImage(fp, num);
}
