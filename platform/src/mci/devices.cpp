// Device IDs and command-string replies shared by the MCI entry points, and the error
// texts of mciGetErrorStringA (our own wording of what each code means).
#include "mci/devices.h"

#include <cstdio>
#include <cstring>

namespace tublo::mci {

namespace {

MCIDEVICEID g_next_id = 1;

}  // namespace

// Returns the value before the increment, so the first device gets 1 and 0 is not handed out at
// the start of a run.
MCIDEVICEID allocate_device_id() { return g_next_id++; }

// Both kinds of device are closed before the numbering restarts; otherwise a new device could
// receive an ID that an open one still holds.
void close_every_device() {
    close_string_devices();
    close_cd_devices();
    g_next_id = 1;
}

// A missing or zero-length buffer counts as success, since the caller did not ask for the answer.
// Text that does not fit is not cut short: nothing is copied, and the buffer keeps what it held.
MCIERROR Reply::set(const char* text) {
    if (!buffer_ || !length_) return 0;
    const size_t n = std::strlen(text);
    // The terminator counts too: "playing" has 7 characters, so a length of 7 fails and 8 is
    // enough.
    if (n + 1 > length_) return MCIERR_PARAM_OVERFLOW;
    std::memcpy(buffer_, text, n + 1);
    return 0;
}

MCIERROR Reply::set_number(unsigned long value) {
    // The largest 64-bit value has 20 digits, so with its terminator it fits in 24 bytes and is
    // never truncated.
    char text[24];
    std::snprintf(text, sizeof text, "%lu", value);
    return set(text);
}

}  // namespace tublo::mci

namespace {

struct ErrorText {
    MCIERROR code;
    const char* text;
};

// Searched from the top by code, so the order does not matter as long as each code appears once. A
// code without an entry here makes mciGetErrorStringA return FALSE.
const ErrorText kErrorTexts[] = {
    {MMSYSERR_NOERROR, "The command completed."},
    {MCIERR_INVALID_DEVICE_ID, "The device ID is not that of an open device."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "The command has a keyword this device does not know."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The command is not one that MCI knows."},
    {MCIERR_HARDWARE, "The device cannot work: there is no sound output."},
    {MCIERR_INVALID_DEVICE_NAME, "No device of that name is open or known."},
    {MCIERR_DEVICE_OPEN, "A device of that name is already open; use an alias."},
    {MCIERR_CANNOT_LOAD_DRIVER, "There is no driver for that device type."},
    {MCIERR_MISSING_COMMAND_STRING, "The command string is empty."},
    {MCIERR_PARAM_OVERFLOW, "The answer does not fit in the return buffer."},
    {MCIERR_MISSING_STRING_ARGUMENT, "A keyword is missing its text argument."},
    {MCIERR_BAD_INTEGER, "A number in the command is malformed."},
    {MCIERR_MISSING_PARAMETER, "The command lacks a required parameter."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The device does not support this command."},
    {MCIERR_FILE_NOT_FOUND, "The file does not exist."},
    {MCIERR_DEVICE_NOT_READY, "The device is not ready: there is no disc."},
    {MCIERR_CANNOT_USE_ALL, "\"all\" cannot be used with this command."},
    {MCIERR_EXTENSION_NOT_FOUND, "No device plays files with that extension."},
    {MCIERR_OUTOFRANGE, "The position is outside the media."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "The device type must be given."},
    {MCIERR_DUPLICATE_ALIAS, "That alias is already in use."},
    {MCIERR_BAD_CONSTANT, "A value in the command is not one the device knows."},
    {MCIERR_MISSING_DEVICE_NAME, "The command names no device."},
    {MCIERR_BAD_TIME_FORMAT, "The device does not support that time format."},
    {MCIERR_NO_CLOSING_QUOTE, "A quoted argument has no closing quote."},
    {MCIERR_DUPLICATE_FLAGS, "A keyword is given twice."},
    {MCIERR_INVALID_FILE, "The file is not one this device can play."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command needs a parameter record."},
    {MCIERR_FILENAME_REQUIRED, "The device has no file open."},
    {MCIERR_SEQ_PORT_INUSE, "The MIDI output is in use by another sequencer."},
    {MCIERR_SEQ_NOMIDIPRESENT, "There is no MIDI synthesiser: no SoundFont is installed."},
};

}  // namespace

BOOL WINAPI mciGetErrorStringA(MCIERROR error, LPSTR text, UINT length) {
    if (!text || length == 0) return FALSE;
    for (const ErrorText& e : kErrorTexts) {
        if (e.code == error) {
            // Unlike a command's reply, a long text is cut to fit and still terminated: with a
            // length of 5, "The command completed." becomes "The ".
            std::snprintf(text, length, "%s", e.text);
            return TRUE;
        }
    }
    // An unknown code leaves an empty string rather than old contents; the length was checked
    // above, so there is room for the terminator.
    text[0] = '\0';
    return FALSE;
}
