// mciSendStringA: the MCI command-string interpreter. Commands open, play, stop, pause,
// resume, seek, close, status and set, for the `sequencer` device (time format
// milliseconds); keywords and names without regard to case, "quoted" arguments, wait and
// notify accepted (neither waits nor notifies: the game's clock must keep running).
// Other MCI devices and commands are refused with their MCIERR_* codes.
#include <mmsystem.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "notice.h"
#include "mci/devices.h"
#include "mci/sequencer.h"
#include "trace.h"

namespace tublo::mci {
namespace {

// One word of a command, pointing into the caller's string (no copy: the game sends
// commands from its frame code).
struct Token {
    // Not null-terminated: the text runs on into the rest of the command, so it may only be read
    // together with `length`. It stays valid as long as the caller's string does.
    const char* text = nullptr;
    size_t length = 0;

    // The length test comes first, so a prefix is not a match: "ending" (6) against "end" (3) is
    // false before any letters are compared.
    bool is(const char* word) const {
        return std::strlen(word) == length && strncasecmp(text, word, length) == 0;
    }
    std::string str() const { return std::string(text, length); }
};

// Tokens sit in a fixed array inside Command, so parsing allocates nothing; a 25th word fails with
// MCIERR_PARAM_OVERFLOW.
constexpr int kMaxTokens = 24;

struct Command {
    Token tokens[kMaxTokens];
    int count = 0;
};

// Appends to `cmd`, whose count is not reset here, so it must be passed a fresh Command. After an
// error the tokens found so far are still in it.
MCIERROR tokenize(const char* s, Command* cmd) {
    const char* p = s;
    while (true) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (!*p) break;
        if (cmd->count == kMaxTokens) return MCIERR_PARAM_OVERFLOW;
        Token& t = cmd->tokens[cmd->count++];
        // A quote is special only as the first character of a word: `"my song.mid"` is one token
        // without its quotes, while `a"b c"` splits at the space and keeps them. An empty pair of
        // quotes gives a token of length 0, which still counts.
        if (*p == '"') {
            const char* close = std::strchr(p + 1, '"');
            if (!close) return MCIERR_NO_CLOSING_QUOTE;
            t.text = p + 1;
            t.length = static_cast<size_t>(close - p - 1);
            p = close + 1;
        } else {
            t.text = p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
            t.length = static_cast<size_t>(p - t.text);
        }
    }
    return cmd->count ? 0 : MCIERR_MISSING_COMMAND_STRING;
}

// Accepts plain decimal digits only, so a sign or a decimal point makes it false. `value` is
// written only on success.
bool parse_number(const Token& t, uint32_t* value) {
    // The largest 32-bit value, 4294967295, has ten digits. The limit also keeps the sum far
    // inside 64 bits, so it cannot wrap before the range check.
    if (t.length == 0 || t.length > 10) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < t.length; ++i) {
        if (t.text[i] < '0' || t.text[i] > '9') return false;
        v = v * 10 + static_cast<unsigned>(t.text[i] - '0');
    }
    // Ten digits can still be too many: 4294967296 passes the length test and is refused here.
    if (v > 0xFFFFFFFFu) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

// Holds a bare pointer with no destructor, so dropping an entry does not close its sequence;
// Sequence::close has to be called first.
struct Device {
    MCIDEVICEID id;
    std::string name;  // the alias, or the element or device name it was opened by
    Sequence* sequence;
};

std::vector<Device>& devices() {
    static auto* list = new std::vector<Device>;  // outlives every caller, as the devices do
    return *list;
}

// The result points into the vector, so it holds only until the next open or close changes the
// list.
Device* find_device(const std::string& name) {
    for (Device& d : devices())
        if (strcasecmp(d.name.c_str(), name.c_str()) == 0) return &d;
    return nullptr;
}
Device* find_device(const Token& name) {
    for (Device& d : devices())
        if (name.is(d.name.c_str())) return &d;
    return nullptr;
}

// Device types MCI knows of; only the sequencer is served through command strings here.
const char* const kKnownTypes[] = {"sequencer",    "cdaudio",   "waveaudio", "avivideo", "mpegvideo",
                                   "videodisc",    "vcr",       "overlay",   "scanner",  "dat",
                                   "digitalvideo", "animation", "other"};

bool is_known_type(const std::string& name) {
    for (const char* t : kKnownTypes)
        if (strcasecmp(t, name.c_str()) == 0) return true;
    return false;
}

// The device type for a file named without one, by its extension, as Windows' table does.
const char* type_for_extension(const std::string& element) {
    // The last dot counts wherever it stands. In "music.d/song" the extension comes out as
    // "d/song", which matches nothing, and the result is null just as for a name with no dot.
    const size_t dot = element.find_last_of('.');
    if (dot == std::string::npos) return nullptr;
    const char* ext = element.c_str() + dot + 1;
    for (const char* midi : {"mid", "midi", "rmi", "kar"})
        if (strcasecmp(ext, midi) == 0) return "sequencer";
    if (strcasecmp(ext, "wav") == 0) return "waveaudio";
    if (strcasecmp(ext, "avi") == 0) return "avivideo";
    return nullptr;
}

// The keywords every command takes: "wait" and "notify". True when `t` was one.
bool common_flag(const Token& t, bool* wait, bool* notify, MCIERROR* error) {
    // A repeated flag still returns true and reports the duplicate through `error`, so callers
    // have to look at `error` after a true result as well.
    bool* flag = t.is("wait") ? wait : t.is("notify") ? notify : nullptr;
    if (!flag) return false;
    if (*flag) *error = MCIERR_DUPLICATE_FLAGS;
    *flag = true;
    return true;
}

void note_flags(bool wait, bool notify) {
    if (wait) say_unsupported("mciSendStringA: \"wait\" (the command returns at once)");
    if (notify) say_unsupported("mciSendStringA: \"notify\" (no MM_MCINOTIFY is posted)");
}

// Works in three steps: read the options, settle the device type and element, then open and
// register. Anything refused in the first two returns before a sequence exists, so there is
// nothing to undo.
MCIERROR do_open(const Command& c, Reply& reply) {
    if (c.count < 2) return MCIERR_MISSING_DEVICE_NAME;
    const Token* type = nullptr;
    const Token* alias = nullptr;
    bool wait = false, notify = false, shareable = false;
    for (int i = 2; i < c.count; ++i) {
        const Token& t = c.tokens[i];
        MCIERROR error = 0;
        if (t.is("type") || t.is("alias")) {
            const Token*& slot = t.is("type") ? type : alias;
            if (i + 1 >= c.count) return MCIERR_MISSING_STRING_ARGUMENT;
            if (slot) return MCIERR_DUPLICATE_FLAGS;
            // Taking the next token here skips it in the loop, so the argument is never read as a
            // keyword: "alias wait" names the device "wait".
            slot = &c.tokens[++i];
        } else if (t.is("shareable")) {
            if (shareable) return MCIERR_DUPLICATE_FLAGS;
            shareable = true;
        } else if (!common_flag(t, &wait, &notify, &error)) {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        if (error) return error;
    }
    note_flags(wait, notify);

    // "open file type device", "open device!file", "open device" or "open file.ext".
    const std::string first = c.tokens[1].str();
    std::string device, element;
    const size_t bang = first.find('!');
    // An explicit type wins, and the whole first argument is then the element, even if it contains
    // '!'. Without one, "sequencer!a.mid" splits into device "sequencer" and element "a.mid".
    if (type) {
        device = type->str();
        element = first;
    } else if (bang != std::string::npos) {
        device = first.substr(0, bang);
        element = first.substr(bang + 1);
    } else if (is_known_type(first)) {
        // `element` stays empty in this form, which later passes a null file name to
        // Sequence::open.
        device = first;
    } else if (const char* by_extension = type_for_extension(first)) {
        device = by_extension;
        element = first;
    } else {
        return MCIERR_EXTENSION_NOT_FOUND;
    }
    if (!is_known_type(device)) return MCIERR_INVALID_DEVICE_NAME;
    if (strcasecmp(device.c_str(), "sequencer") != 0) {
        say_unsupported("mciSendStringA: devices other than the sequencer");
        return MCIERR_CANNOT_LOAD_DRIVER;
    }

    // The name later commands must use: "open a.mid alias bgm" registers "bgm", "open a.mid"
    // registers "a.mid", and "open sequencer" registers "sequencer".
    const std::string name = alias ? alias->str() : element.empty() ? device : element;
    // Names must be unique because lookups return the first match. The error depends on whether
    // the clash came from an alias or from the element or device name.
    if (find_device(name)) return alias ? MCIERR_DUPLICATE_ALIAS : MCIERR_DEVICE_OPEN;
    Sequence* sequence = nullptr;
    if (MCIERROR error = Sequence::open(element.empty() ? nullptr : element.c_str(), &sequence)) return error;
    // Taken only after the sequence has opened, so a failed open uses up no ID.
    const MCIDEVICEID id = allocate_device_id();
    devices().push_back({id, name, sequence});
    return reply.set_number(id);
}

// The keywords after "<command> <device>" for play, seek, stop, pause, resume and close:
// "from <n>" and "to <n>|start|end" where the command takes them, wait and notify always.
struct Positions {
    // `to_start` and `to_end` are set only along with `has_to`; when either is set, `to` keeps its
    // 0 and is not the target.
    bool has_from = false, has_to = false, to_start = false, to_end = false;
    uint32_t from = 0, to = 0;
};

// A position keyword the command does not allow falls through to the common flags and is refused
// there, so "seek bgm from 5" gives MCIERR_UNRECOGNIZED_KEYWORD.
MCIERROR parse_positions(const Command& c, bool allow_from, bool allow_to, Positions* pos) {
    bool wait = false, notify = false;
    for (int i = 2; i < c.count; ++i) {
        const Token& t = c.tokens[i];
        MCIERROR error = 0;
        if ((t.is("from") && allow_from) || (t.is("to") && allow_to)) {
            const bool from = t.is("from");
            bool& has = from ? pos->has_from : pos->has_to;
            if (has) return MCIERR_DUPLICATE_FLAGS;
            if (i + 1 >= c.count) return MCIERR_MISSING_PARAMETER;
            const Token& value = c.tokens[++i];
            has = true;
            // The words "start" and "end" are understood after "to" only; "from start" goes on to
            // the number parser and gives MCIERR_BAD_INTEGER.
            if (!from && value.is("start")) {
                pos->to_start = true;
            } else if (!from && value.is("end")) {
                pos->to_end = true;
            } else if (!parse_number(value, from ? &pos->from : &pos->to)) {
                return MCIERR_BAD_INTEGER;
            }
        } else if (!common_flag(t, &wait, &notify, &error)) {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        if (error) return error;
    }
    note_flags(wait, notify);
    return 0;
}

MCIERROR do_close(const Command& c) {
    if (c.count < 2) return MCIERR_MISSING_DEVICE_NAME;
    Positions none;
    // The keywords are checked before anything is closed, so a malformed close leaves every device
    // open.
    if (MCIERROR error = parse_positions(c, false, false, &none)) return error;
    auto& list = devices();
    // Tested before the names, so "all" always means the whole list, and it succeeds even when
    // nothing is open.
    if (c.tokens[1].is("all")) {
        close_string_devices();
        return 0;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (c.tokens[1].is(list[i].name.c_str())) {
            // Must come before the erase, which drops the list's pointer to the sequence.
            // Returning straight after also means the shifted indices are never used.
            Sequence::close(list[i].sequence);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return 0;
        }
    }
    return MCIERR_INVALID_DEVICE_NAME;
}

// "status <device> <item>": the item may be several words.
MCIERROR do_status(const Device& d, const Command& c, Reply& reply) {
    Sequence& s = *d.sequence;
    int i = 2;
    // Matches a run of words starting at token `i` and moves `i` past them only when all match, so
    // a failed try leaves the next one at the same place. For "status bgm media present wait", `i`
    // goes from 2 to 4 and the loop below starts at "wait".
    auto words = [&](std::initializer_list<const char*> item) {
        int k = i;
        for (const char* w : item)
            if (k >= c.count || !c.tokens[k++].is(w)) return false;
        i = k;
        return true;
    };
    const char* text = nullptr;
    unsigned long number = 0;
    bool is_number = false;
    if (words({"mode"})) {
        text = !s.has_file() ? "not ready" : s.playing() ? "playing" : "stopped";
    } else if (words({"length"})) {
        number = s.length_ms(), is_number = true;
    } else if (words({"position"})) {
        number = s.position_ms(), is_number = true;
    } else if (words({"ready"})) {
        text = s.has_file() ? "true" : "false";
    } else if (words({"media", "present"})) {
        text = s.has_file() ? "true" : "false";
    } else if (words({"time", "format"})) {
        text = "milliseconds";
    } else if (words({"number", "of", "tracks"}) || words({"current", "track"})) {
        number = 1, is_number = true;
    } else if (i >= c.count) {
        return MCIERR_MISSING_PARAMETER;
    } else {
        return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    bool wait = false, notify = false;
    for (; i < c.count; ++i) {
        MCIERROR error = 0;
        if (!common_flag(c.tokens[i], &wait, &notify, &error)) return MCIERR_UNRECOGNIZED_KEYWORD;
        if (error) return error;
    }
    // `text` is set in each branch that leaves `is_number` false, so it is never null when used
    // here.
    return is_number ? reply.set_number(number) : reply.set(text);
}

// Milliseconds are the only format, so there is nothing to store: the command is checked and
// accepted. "set bgm time format ms" is exactly five tokens, the least that can pass.
MCIERROR do_set(const Command& c) {
    if (c.count >= 5 && c.tokens[2].is("time") && c.tokens[3].is("format")) {
        if (!c.tokens[4].is("milliseconds") && !c.tokens[4].is("ms")) return MCIERR_BAD_TIME_FORMAT;
        for (int i = 5; i < c.count; ++i)
            if (!c.tokens[i].is("wait") && !c.tokens[i].is("notify")) return MCIERR_UNRECOGNIZED_KEYWORD;
        return 0;
    }
    return c.count < 3 ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
}

// Commands MCI has that this layer does not carry out.
bool is_unsupported_command(const Token& t) {
    for (const char* name :
         {"capability", "info", "sysinfo", "cue", "record", "save", "load", "window", "where", "put", "break",
          "delete", "setaudio", "signal", "step", "update", "freeze"})
        if (t.is(name)) return true;
    return false;
}

// Open and close go first because they do not fit the common path: open names a device that is not
// in the list yet, and close accepts "all". The other verbs need a device that is already open.
MCIERROR execute(const char* command, Reply& reply) {
    if (!command) return MCIERR_MISSING_COMMAND_STRING;
    Command c;
    if (MCIERROR error = tokenize(command, &c)) return error;
    const Token& verb = c.tokens[0];
    if (verb.is("open")) return do_open(c, reply);
    if (verb.is("close")) return do_close(c);

    // The verb is judged before the device, so an unknown verb is reported as such even when no
    // device is named.
    const bool known = verb.is("play") || verb.is("stop") || verb.is("pause") || verb.is("resume") ||
                       verb.is("seek") || verb.is("status") || verb.is("set");
    if (!known) {
        if (!is_unsupported_command(verb)) return MCIERR_UNRECOGNIZED_COMMAND;
        say_unsupported(
            "mciSendStringA: commands other than open, play, stop, pause, resume, seek, close, status and "
            "set");
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
    if (c.count < 2) return MCIERR_MISSING_DEVICE_NAME;
    if (c.tokens[1].is("all")) return MCIERR_CANNOT_USE_ALL;
    // The pointer stays good to the end of the function, since nothing below adds to or removes
    // from the list.
    Device* d = find_device(c.tokens[1]);
    if (!d) return MCIERR_INVALID_DEVICE_NAME;
    if (verb.is("status")) return do_status(*d, c, reply);
    if (verb.is("set")) return do_set(c);

    Positions pos;
    const bool play = verb.is("play");
    const bool seek = verb.is("seek");
    if (MCIERROR error = parse_positions(c, play, play || seek, &pos)) return error;
    Sequence& s = *d->sequence;
    // Without a "to" this is 0 and means nothing by itself; play is told so through `has_to`, and
    // seek refuses the command.
    const uint32_t to = pos.to_end ? s.length_ms() : pos.to_start ? 0 : pos.to;
    if (play) return s.play(pos.has_from, pos.from, pos.has_to, to);
    // Resume is a play with neither bound given, the same call as a bare "play".
    if (verb.is("resume")) return s.play(false, 0, false, 0);
    if (seek) return pos.has_to ? s.seek(to) : MCIERR_MISSING_PARAMETER;
    return s.stop();  // stop and pause: the sequencer keeps its place either way
}

}  // namespace

// Each sequence is closed before the list is cleared, because clearing only discards the pointers.
void close_string_devices() {
    for (Device& d : devices()) Sequence::close(d.sequence);
    devices().clear();
}

}  // namespace tublo::mci

MCIERROR WINAPI mciSendStringA(LPCSTR command, LPSTR ret, UINT ret_length, HWND) {
    using namespace tublo;
    // Built before the command runs, so the caller's buffer already holds an empty string if the
    // command fails or has no answer.
    mci::Reply reply(ret, ret_length);
    const MCIERROR result =
        injected_failure(tublo::Fault::mciSendStringA) ? MCIERR_HARDWARE : mci::execute(command, reply);
    tracef("mci \"%s\" %u", c_escape(command).c_str(), static_cast<unsigned>(result));
    return result;
}
