// CD audio music through MCI command messages. Each routine opens the CD audio device by its
// type id, sends its commands and closes it again; the drive keeps playing after the close,
// so a later StopCD (with a device opened afresh) is what silences it.
#include <windows.h>
#include <mmsystem.h>

#include "CDMUSIC.h"

MCI_OPEN_PARMSA m_MCIOpen;  // narrow: the neutral name widens with UNICODE
MCI_STATUS_PARMS m_MCIStatus;
short m_nNumberOfTracks;
short m_nTrackLength[100];

// Opens the CD device; its new ID is left in m_MCIOpen.wDeviceID. 0 on success.
static MCIERROR OpenCD() {
    m_MCIOpen.lpstrDeviceType = (LPCSTR)(DWORD_PTR)MCI_DEVTYPE_CD_AUDIO;
    return mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, (DWORD_PTR)&m_MCIOpen);
}

static void CloseCD() { mciSendCommandA(m_MCIOpen.wDeviceID, MCI_CLOSE, 0, 0); }

int ReadCD() {
    m_nNumberOfTracks = 0;
    if (OpenCD() != 0) return 0;

    m_MCIStatus.dwItem = MCI_STATUS_NUMBER_OF_TRACKS;
    if (mciSendCommandA(m_MCIOpen.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                        (DWORD_PTR)&m_MCIStatus) != 0) {
        CloseCD();
        return 0;
    }
    // Only ten tracks are ever measured, although the table has room for 100.
    m_nNumberOfTracks = (short)m_MCIStatus.dwReturn;
    if (m_nNumberOfTracks > 10) m_nNumberOfTracks = 10;

    // Lengths come in the default MSF format, minutes in the low byte; frames are dropped.
    for (int t = 1; t <= m_nNumberOfTracks; t++) {
        m_MCIStatus.dwItem = MCI_STATUS_LENGTH;
        m_MCIStatus.dwTrack = (DWORD)t;
        mciSendCommandA(m_MCIOpen.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT,
                        (DWORD_PTR)&m_MCIStatus);
        DWORD msf = (DWORD)m_MCIStatus.dwReturn;
        m_nTrackLength[t - 1] = (short)(MCI_MSF_MINUTE(msf) * 60 + MCI_MSF_SECOND(msf));
    }

    CloseCD();
    return m_nNumberOfTracks;
}

void PlayCD(int nTrack) {
    if (OpenCD() != 0) return;

    MCI_SET_PARMS mciSetParms = {};
    mciSetParms.dwTimeFormat = MCI_FORMAT_TMSF;
    if (mciSendCommandA(m_MCIOpen.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, (DWORD_PTR)&mciSetParms) != 0) {
        CloseCD();
        return;
    }

    // MCI_FROM alone: from the start of the track to the end of the disc, without waiting.
    MCI_PLAY_PARMS mciPlayParms = {};
    mciPlayParms.dwCallback = 0;
    mciPlayParms.dwFrom = MCI_MAKE_TMSF(nTrack, 0, 0, 0);
    mciSendCommandA(m_MCIOpen.wDeviceID, MCI_PLAY, MCI_FROM, (DWORD_PTR)&mciPlayParms);

    CloseCD();
}

void StopCD() {
    if (OpenCD() != 0) return;

    MCI_GENERIC_PARMS mciGenericParms = {};
    mciSendCommandA(m_MCIOpen.wDeviceID, MCI_STOP, 0, (DWORD_PTR)&mciGenericParms);

    CloseCD();
}
