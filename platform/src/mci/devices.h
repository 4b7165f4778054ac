// What the MCI entry points share: device IDs (one numbering for the devices opened by
// command strings and by command messages, from 1, as Windows hands them out) and the
// reply text of a command string. Called on the game's thread only.
#pragma once
#include <mmsystem.h>

namespace tublo::mci {

// A fresh device ID for a device being opened; IDs are never reused within a run.
MCIDEVICEID allocate_device_id();

// ---- Resetting (the layer's reset, layer.h) -------------------------------------------------
void close_string_devices();  // command_string.cpp: as "close all"
void close_cd_devices();      // cdaudio.cpp: every cdaudio device, and the drive stopped
// Both, and device IDs from 1 again.
void close_every_device();

// The caller's return buffer for mciSendStringA (may be absent).
class Reply {
public:
    Reply(LPSTR buffer, UINT length) : buffer_(buffer), length_(length) {
        if (buffer_ && length_) buffer_[0] = '\0';
    }
    // Copies `text` in; MCIERR_PARAM_OVERFLOW when it does not fit with its terminator.
    MCIERROR set(const char* text);
    MCIERROR set_number(unsigned long value);

private:
    LPSTR buffer_;
    UINT length_;
};

}  // namespace tublo::mci
