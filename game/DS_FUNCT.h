// The game's sound layer: one DirectSound device for the game window and four numbered
// sound slots, each a static buffer holding one whole sound (0 hurt, 1 gun, 2 shotgun,
// 3 music WAV), filled from the sound pack "tublo.aud" or a WAV file. Slot numbers outside
// 0-3 touch nothing and fail. Also the game's "Debug Message" box.
#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>

#define DS_NUMSOUNDS 4

// ---- Sound objects (empty until DS_Init / the loaders; cleared by DS_Fini) ---------------
extern LPDIRECTSOUND lpDS;                             // the device
extern LPDIRECTSOUNDBUFFER lpDSBPrimary;               // its primary buffer; never played
extern LPDIRECTSOUNDBUFFER lpDSBSounds[DS_NUMSOUNDS];  // the sound slots

// ---- File records (little-endian, no padding) ---------------------------------------------
#pragma pack(push, 1)
// The canonical 44-byte header of a PCM WAV file; nothing in it is checked.
struct Waveheader {
    BYTE RIFF[4];
    DWORD dwSize;
    BYTE WAVE[4];
    BYTE fmt_[4];
    DWORD dw16;
    WORD wOne_0;  // format tag; ignored, the sound is always PCM
    WORD wChnls;
    DWORD dwSRate;
    DWORD BytesPerSec;  // ignored, recomputed from wBlkAlign * dwSRate
    WORD wBlkAlign;
    WORD BitsPerSample;
    BYTE DATA[4];
    DWORD dwDSize;  // bytes of samples after the header: buffer size and bytes read
};
// One entry header of the sound pack; `size` bytes of data (a WAV image) follow it.
struct Rcs_Info {
    char name[13];  // up to the first NUL; 13 characters when there is none
    int32_t size;
    BYTE compressiontype;  // not examined
};
#pragma pack(pop)
static_assert(sizeof(Waveheader) == 44, "WAV header is 44 bytes");
static_assert(sizeof(Rcs_Info) == 18, "pack entry header is 18 bytes");

// ---- Device -------------------------------------------------------------------------------
// Creates the device, normal cooperative level for main_window_handle, the primary buffer.
// Called by DO_Init when config.useds is on; its result becomes DS_InitOK.
bool DS_Init();
// Stops and releases every slot, the primary buffer, then the device; always true. Called by
// FiniObjects at shutdown in every case (a second call does nothing).
bool DS_Fini();

// ---- Slots (called only while DS_InitOK; an empty slot or a bad number fails) -----------
bool DS_Play(int num);                // plays once from the first sample (game events, music start)
bool DS_Stop(int num);                // stops and rewinds; true for any loaded slot
bool DS_SetVolume(int num, int vol);  // vol in percent: 100 full, 0 is -30 dB; not clamped
bool DS_SetFreq(int num, int freq);   // passed to the buffer unchanged
bool DS_SetPan(int num, int pan);     // passed to the buffer unchanged
int DS_Status(int num);               // the buffer's status word; -1 for an empty slot or a bad number

// ---- Loaders (called by DO_Init once each, after DS_Init succeeded) ----------------------
// Loads the WAV file `filename` into slot num ("tublo.wav" into 3 when config.usewav).
bool DS_LoadWAV(const char* filename, int num);
// Loads the pack entry named rc (exact case) of "tublo.aud" into slot num (ow/gun/sgun.wav).
bool DS_LoadWAVRcs(const char* rc, int num);

// Shows msg in a modal "Debug Message" box owned by the game window. Called by DO_Init
// when level 0 cannot be loaded.
void DebugMessage(const char* msg);
