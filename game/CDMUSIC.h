// CD audio music through MCI command messages: count and measure the disc's tracks, play
// from one track to the end of the disc, stop. No device stays open between calls: each
// routine opens the CD device, sends its commands and closes it; the drive plays on.
#pragma once
#include <windows.h>
#include <mmsystem.h>

extern MCI_OPEN_PARMSA m_MCIOpen;     // shared by the three routines; wDeviceID of the last open
extern MCI_STATUS_PARMS m_MCIStatus;  // ReadCD's queries
extern short m_nNumberOfTracks;       // tracks counted by the last ReadCD, at most 10
extern short m_nTrackLength[100];     // seconds of track t at index t - 1

// Number of tracks on the disc (at most 10), 0 without a drive or disc. Called by PlayerInit
// and on the M key before PlayCD, to tell whether a disc with tracks is there.
int ReadCD();
// Plays from the start of track nTrack (low 8 bits) to the end of the disc; returns at once.
// Called by PlayerInit and on the M key with config.cdtrack.
void PlayCD(int nTrack);
// Stops the drive, whoever started it. Called on the N key and by FiniObjects at shutdown.
void StopCD();
