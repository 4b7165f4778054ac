// mciSendCommandA for the `cdaudio` device: MCI_OPEN (by type ID 516 or the name
// "cdaudio"), MCI_STATUS, MCI_SET (time formats MSF, TMSF, milliseconds), MCI_PLAY,
// MCI_STOP, MCI_PAUSE and MCI_CLOSE over the one virtual drive. Each open device has its
// own time format (MSF at first); the drive's disc and playing survive closing the device.
// MCI_WAIT and MCI_NOTIFY are accepted, but nothing waits or notifies.
#include <mmsystem.h>
#include <strings.h>

#include <vector>

#include "notice.h"
#include "mci/devices.h"
#include "mci/drive.h"
#include "trace.h"

namespace tublo::mci {
namespace {

// Answers MCI commands for a CD player by keeping a list of open devices, each just an id and a
// time format, in front of one shared drive. mciSendCommandA passes each message to cd_command,
// which finds the device by id and hands over to the handler for that message, then traces the
// result. Positions and lengths are counted inside as 44100 Hz sample frames; they are converted
// from and to the device's time format only at the edges, by disc_position, position_in and
// span_in. MCI_OPEN has to come first, since the other messages need an id from the list.
struct CdDevice {
    MCIDEVICEID id;
    DWORD time_format;
};

// Allocated once and not freed, so no destructor empties the list at program exit. Pointers into
// it, such as find_cd's result, go stale when a device is added or erased.
std::vector<CdDevice>& cd_devices() {
    static auto* list = new std::vector<CdDevice>;
    return *list;
}

CdDevice* find_cd(MCIDEVICEID id) {
    for (CdDevice& d : cd_devices())
        if (d.id == id) return &d;
    return nullptr;
}

// Seconds and frames are not range-checked, they simply carry over: 0:75:00 counts the same as
// 1:15:00, that is 5625 CD frames.
uint64_t msf_frames(DWORD m, DWORD s, DWORD f) {
    return ((m * 60 + s) * 75 + f) * uint64_t{kSamplesPerCdFrame};
}

// Rounds down to a whole CD frame. For example, 4510 frames give 4510 / 4500 = 1 minute, 60 % 60 =
// 0 seconds and 4510 % 75 = 10 frames.
DWORD to_msf(uint64_t samples) {
    const uint64_t frames = samples / kSamplesPerCdFrame;
    return MCI_MAKE_MSF(frames / (75 * 60), (frames / 75) % 60, frames % 75);
}

// A span of the disc (a length) in the device's time format: tracks have no place in a
// length, so TMSF reports it as MSF.
DWORD span_in(DWORD format, uint64_t samples) {
    // Multiplying before dividing keeps the fraction of a second: 22050 samples give 500 ms, where
    // dividing first would give 0.
    return format == MCI_FORMAT_MILLISECONDS ? static_cast<DWORD>(samples * 1000 / 44100) : to_msf(samples);
}

// The disc must have at least one track, because the last one stands in when track_at finds none;
// cd_status checks this first. In TMSF the time restarts with each track: 2 seconds past the start
// of track 2 reads as 2:00:02:00.
DWORD position_in(DWORD format, const Disc& disc, uint64_t pos) {
    if (format != MCI_FORMAT_TMSF) return span_in(format, pos);
    int track = disc.track_at(pos);
    if (track == 0) track = disc.count();  // the end of the disc: the end of the last track
    const DWORD msf = to_msf(pos - disc.tracks[static_cast<size_t>(track) - 1].start);
    return MCI_MAKE_TMSF(track, MCI_MSF_MINUTE(msf), MCI_MSF_SECOND(msf), MCI_MSF_FRAME(msf));
}

// A position given in the device's time format, as sample frames on the disc.
MCIERROR disc_position(DWORD format, const Disc& disc, DWORD value, uint64_t* pos) {
    // Works in a local so that *pos keeps the caller's default when the value is refused.
    uint64_t p;
    if (format == MCI_FORMAT_TMSF) {
        const int track = MCI_TMSF_TRACK(value);
        if (track < 1 || track > disc.count()) return MCIERR_OUTOFRANGE;
        const TrackFile& t = disc.tracks[static_cast<size_t>(track) - 1];
        const uint64_t offset =
            msf_frames(MCI_TMSF_MINUTE(value), MCI_TMSF_SECOND(value), MCI_TMSF_FRAME(value));
        // An offset equal to the track's length passes, so a program can name the very end of a
        // track. A bare track number also works: the value 3 is track 3 at 0:00:00.
        if (offset > t.frames) return MCIERR_OUTOFRANGE;
        p = t.start + offset;
    } else if (format == MCI_FORMAT_MILLISECONDS) {
        p = uint64_t{value} * 44100 / 1000;
    } else {
        p = msf_frames(MCI_MSF_MINUTE(value), MCI_MSF_SECOND(value), MCI_MSF_FRAME(value));
    }
    if (p > disc.length) return MCIERR_OUTOFRANGE;
    *pos = p;
    return 0;
}

MCIERROR cd_open(DWORD_PTR flags, MCI_OPEN_PARMSA* parms) {
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_OPEN_TYPE)) return MCIERR_DEVICE_TYPE_REQUIRED;
    bool cd;
    // With a type ID the pointer field holds a number, so it must not be read as a string; only
    // its low word is the type.
    if (flags & MCI_OPEN_TYPE_ID) {
        const auto type = static_cast<WORD>(reinterpret_cast<uintptr_t>(parms->lpstrDeviceType));
        if (type < MCI_DEVTYPE_VCR || type > MCI_DEVTYPE_SEQUENCER) return MCIERR_INVALID_DEVICE_NAME;
        cd = type == MCI_DEVTYPE_CD_AUDIO;
    } else {
        if (!parms->lpstrDeviceType) return MCIERR_MISSING_DEVICE_NAME;
        cd = strcasecmp(parms->lpstrDeviceType, "cdaudio") == 0;
        // A known type that isn't a CD gets past here and fails below with
        // MCIERR_CANNOT_LOAD_DRIVER, while an unknown name is an invalid device.
        if (!cd && strcasecmp(parms->lpstrDeviceType, "sequencer") != 0) return MCIERR_INVALID_DEVICE_NAME;
    }
    if (!cd) {
        say_unsupported("mciSendCommandA: devices other than cdaudio");
        return MCIERR_CANNOT_LOAD_DRIVER;
    }
    if (Drive::get().refresh() == DriveContents::kNoDrive) return MCIERR_INVALID_DEVICE_NAME;
    const MCIDEVICEID id = allocate_device_id();
    cd_devices().push_back({id, MCI_FORMAT_MSF});
    parms->wDeviceID = id;
    return 0;
}

MCIERROR cd_status(const CdDevice& dev, DWORD_PTR flags, MCI_STATUS_PARMS* parms) {
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    Drive& drive = Drive::get();
    const Disc& disc = drive.disc();
    const bool loaded = disc.count() > 0;
    DWORD_PTR& out = parms->dwReturn;
    // These items are answered even with no disc loaded. The rest need tracks and get
    // MCIERR_DEVICE_NOT_READY below.
    switch (parms->dwItem) {
        case MCI_STATUS_MEDIA_PRESENT:
            out = loaded;
            return 0;
        case MCI_STATUS_READY:
            out = loaded;
            return 0;
        case MCI_STATUS_TIME_FORMAT:
            out = dev.time_format;
            return 0;
        case MCI_STATUS_MODE:
            out = !loaded ? MCI_MODE_OPEN : drive.playing() ? MCI_MODE_PLAY : MCI_MODE_STOP;
            return 0;
        default:
            break;
    }
    if (!loaded) return MCIERR_DEVICE_NOT_READY;
    const bool of_track = (flags & MCI_TRACK) != 0;
    // Checked whatever the item is, since dwTrack is 1-based and indexes the track list just
    // below.
    if (of_track && (parms->dwTrack < 1 || parms->dwTrack > static_cast<DWORD>(disc.count())))
        return MCIERR_OUTOFRANGE;
    const TrackFile* track = of_track ? &disc.tracks[parms->dwTrack - 1] : nullptr;
    switch (parms->dwItem) {
        case MCI_STATUS_NUMBER_OF_TRACKS:
            out = static_cast<DWORD>(disc.count());
            return 0;
        case MCI_STATUS_LENGTH:
            out = span_in(dev.time_format, track ? track->frames : disc.length);
            return 0;
        case MCI_STATUS_POSITION: {
            // MCI_TRACK wins over MCI_STATUS_START; with neither, the answer is where the drive is
            // now.
            const uint64_t pos = track ? track->start : (flags & MCI_STATUS_START) ? 0 : drive.position();
            out = position_in(dev.time_format, disc, pos);
            return 0;
        }
        case MCI_STATUS_CURRENT_TRACK: {
            const int t = disc.track_at(drive.position());
            out = static_cast<DWORD>(t ? t : disc.count());
            return 0;
        }
        default:
            return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

MCIERROR cd_set(CdDevice& dev, DWORD_PTR flags, MCI_SET_PARMS* parms) {
    // A door flag refuses the whole command, so a time format sent along with it is not applied.
    if (flags & (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED)) {
        say_unsupported("mciSendCommandA: MCI_SET of the door (the virtual drive has none)");
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
    if (!(flags & MCI_SET_TIME_FORMAT)) return MCIERR_MISSING_PARAMETER;
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    const DWORD f = parms->dwTimeFormat;
    if (f != MCI_FORMAT_MSF && f != MCI_FORMAT_TMSF && f != MCI_FORMAT_MILLISECONDS)
        return MCIERR_BAD_TIME_FORMAT;
    dev.time_format = f;
    return 0;
}

MCIERROR cd_play(const CdDevice& dev, DWORD_PTR flags, MCI_PLAY_PARMS* parms) {
    Drive& drive = Drive::get();
    const Disc& disc = drive.disc();
    if (disc.count() == 0) return MCIERR_DEVICE_NOT_READY;
    if ((flags & (MCI_FROM | MCI_TO)) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
    // Without MCI_FROM play starts at the drive's current position, and without MCI_TO it runs to
    // the end of the disc. In TMSF, from 2 to 3 plays just track 2, as a bare 3 means the start of
    // track 3.
    uint64_t from = drive.position();
    uint64_t to = disc.length;
    if (flags & MCI_FROM)
        if (MCIERROR e = disc_position(dev.time_format, disc, parms->dwFrom, &from)) return e;
    if (flags & MCI_TO)
        if (MCIERROR e = disc_position(dev.time_format, disc, parms->dwTo, &to)) return e;
    // Also catches an MCI_TO alone that lies before the current position. Equal ends pass.
    if (from > to) return MCIERR_OUTOFRANGE;
    if (flags & MCI_WAIT) say_unsupported("mciSendCommandA: MCI_PLAY with MCI_WAIT (returns at once)");
    if (flags & MCI_NOTIFY) say_unsupported("mciSendCommandA: MCI_NOTIFY (nothing is posted)");
    return drive.play(from, to);
}

MCIERROR cd_command(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR param) {
    // Handled before the id lookup, because a device being opened has no id yet.
    if (message == MCI_OPEN) return cd_open(flags, reinterpret_cast<MCI_OPEN_PARMSA*>(param));
    CdDevice* dev = find_cd(id);
    if (!dev) return MCIERR_INVALID_DEVICE_ID;
    switch (message) {
        case MCI_STATUS:
            return cd_status(*dev, flags, reinterpret_cast<MCI_STATUS_PARMS*>(param));
        case MCI_SET:
            return cd_set(*dev, flags, reinterpret_cast<MCI_SET_PARMS*>(param));
        case MCI_PLAY:
            return cd_play(*dev, flags, reinterpret_cast<MCI_PLAY_PARMS*>(param));
        case MCI_STOP:
        case MCI_PAUSE:
            if (Drive::get().disc().count() == 0) return MCIERR_DEVICE_NOT_READY;
            Drive::get().stop();
            return 0;
        case MCI_CLOSE: {
            auto& list = cd_devices();
            // The pointer's distance from the start of the list gives the index to erase; dev must
            // not be used afterwards.
            list.erase(list.begin() + (dev - list.data()));
            return 0;
        }
        default:
            say_unsupported(
                "mciSendCommandA: cdaudio messages other than MCI_OPEN, STATUS, SET, PLAY, STOP, PAUSE and "
                "CLOSE");
            return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

// Null for a message not listed here, which mciSendCommandA then traces by number.
const char* message_name(UINT message) {
    switch (message) {
        case MCI_OPEN:
            return "MCI_OPEN";
        case MCI_CLOSE:
            return "MCI_CLOSE";
        case MCI_PLAY:
            return "MCI_PLAY";
        case MCI_SEEK:
            return "MCI_SEEK";
        case MCI_STOP:
            return "MCI_STOP";
        case MCI_PAUSE:
            return "MCI_PAUSE";
        case MCI_SET:
            return "MCI_SET";
        case MCI_STATUS:
            return "MCI_STATUS";
        default:
            return nullptr;
    }
}

}  // namespace

// Unlike MCI_CLOSE, this drops all devices at once and also stops the drive. Ids handed out
// earlier then fail with MCIERR_INVALID_DEVICE_ID.
void close_cd_devices() {
    cd_devices().clear();
    Drive::stop_if_made();
}

}  // namespace tublo::mci

MCIERROR WINAPI mciSendCommandA(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR param) {
    using namespace tublo;
    // An injected failure skips cd_command entirely, so neither the device list nor the drive
    // changes, but the call is still traced.
    const MCIERROR result = injected_failure(tublo::Fault::mciSendCommandA)
                                ? MCIERR_DEVICE_NOT_READY
                                : mci::cd_command(id, message, flags, param);
    if (const char* name = mci::message_name(message))
        tracef("cd %s 0x%X %u", name, static_cast<unsigned>(flags), static_cast<unsigned>(result));
    else
        tracef("cd 0x%X 0x%X %u", message, static_cast<unsigned>(flags), static_cast<unsigned>(result));
    return result;
}
