// The cdaudio device driven the way the game drives it (open by type id, time format, play
// from a track, close) and status queries through a device of the caller's own. Shared by
// the layer's CD tests and the game's CD music tests; each call that must work is checked.
#pragma once
#include <gtest/gtest.h>
#include <mmsystem.h>

#include <cstdint>

namespace cdtest {

constexpr uint32_t kCdFrame = 588;  // samples per 1/75 s

inline MCIERROR open_cd(MCIDEVICEID* id) {
    MCI_OPEN_PARMSA p{};
    p.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
    const MCIERROR r =
        mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<DWORD_PTR>(&p));
    *id = p.wDeviceID;
    return r;
}

inline MCIDEVICEID open_cd() {
    MCIDEVICEID id = 0;
    EXPECT_EQ(open_cd(&id), 0u);
    return id;
}

inline MCIERROR close_cd(MCIDEVICEID id) { return mciSendCommandA(id, MCI_CLOSE, 0, 0); }

inline MCIERROR status(MCIDEVICEID id, DWORD item, DWORD_PTR* out, DWORD track = 0) {
    MCI_STATUS_PARMS p{};
    p.dwItem = item;
    p.dwTrack = track;
    const DWORD flags = MCI_STATUS_ITEM | MCI_WAIT | (track ? MCI_TRACK : 0);
    const MCIERROR r = mciSendCommandA(id, MCI_STATUS, flags, reinterpret_cast<DWORD_PTR>(&p));
    *out = p.dwReturn;
    return r;
}

inline DWORD_PTR status(MCIDEVICEID id, DWORD item, DWORD track = 0) {
    DWORD_PTR out = 0xDEAD;
    EXPECT_EQ(status(id, item, &out, track), 0u) << "item " << item << " track " << track;
    return out;
}

inline MCIERROR set_format(MCIDEVICEID id, DWORD format) {
    MCI_SET_PARMS p{};
    p.dwTimeFormat = format;
    return mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&p));
}

inline MCIERROR play(MCIDEVICEID id, DWORD flags, DWORD from, DWORD to = 0) {
    MCI_PLAY_PARMS p{};
    p.dwFrom = from;
    p.dwTo = to;
    return mciSendCommandA(id, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&p));
}

// The game's PlayCD: open, time format TMSF, play from the track, close.
inline MCIERROR play_track(int track) {
    const MCIDEVICEID id = open_cd();
    EXPECT_EQ(set_format(id, MCI_FORMAT_TMSF), 0u);
    const MCIERROR r = play(id, MCI_FROM, MCI_MAKE_TMSF(track, 0, 0, 0));
    EXPECT_EQ(close_cd(id), 0u);
    return r;
}

// The game's StopCD.
inline void stop_cd() {
    const MCIDEVICEID id = open_cd();
    EXPECT_EQ(mciSendCommandA(id, MCI_STOP, 0, 0), 0u);
    EXPECT_EQ(close_cd(id), 0u);
}

// One status item of a device opened for it alone, as ReadCD asks.
inline DWORD_PTR status_now(DWORD item, DWORD track = 0) {
    const MCIDEVICEID id = open_cd();
    const DWORD_PTR out = status(id, item, track);
    EXPECT_EQ(close_cd(id), 0u);
    return out;
}

}  // namespace cdtest
