// Reads tublo's own options (see command_line.h). Options are GNU style: `--name VALUE`
// or `--name=VALUE`; `--` ends them. Nothing here opens a window or a file.
#include "win32/command_line.h"

#include <sys/stat.h>

namespace tublo::win32 {

// Turns the program's argument words into one StartOptions value, beside the help text that
// describes the same options. The parser walks the words once from left to right: plain words are
// gathered for the game, while each option is split into name and value, checked and stored. The
// first bad option ends the walk with an Error result, and an option that only asks for output
// ends it with its own action. Rules that involve two options wait until the walk is over, so they
// mostly don't depend on word order.
const char kUsage[] =
    "usage: tublo [--data DIR] [--levels FILE] [--level N] [--window | --fullscreen]\n"
    "             [--scale N] [--no-autopause] [--record FILE [--every N] | --playdemo FILE]\n"
    "             [--print-settings] [--version] [--help]\n"
    "  --data DIR       read the game's files from DIR\n"
    "  --levels FILE    play the levels of FILE instead of levels.dat\n"
    "  --level N        start at level N (0 to 9): the title shows it, SPACE plays it and\n"
    "                   the levels after it follow\n"
    "  --window         start in a window (Alt+Enter switches)\n"
    "  --fullscreen     start full screen (the default)\n"
    "  --scale N        the window is N times 640x480 (1 to 16); implies --window unless\n"
    "                   --fullscreen is given\n"
    "  --no-autopause   keep playing when the window loses the focus (P and Pause\n"
    "                   still pause)\n"
    "  --record FILE    record the game as a demo in FILE, from start-up to exit\n"
    "  --every N        with --record: a digest of the world every N frames (default 600;\n"
    "                   0: only at the end), so tublo-replay names where a replay parts\n"
    "  --playdemo FILE  play the demo in FILE in the window (ESC stops it)\n"
    "  --print-settings print the desktop settings file (tublo-desktop.ini) with every\n"
    "                   default, and exit\n"
    "  --version        print the version and exit\n"
    "  --help           print this help and exit\n";

namespace {

void append_word(std::string& line, const std::string& word) {
    // The blank goes in only between words, so the line never starts with one. Adding `a` and then
    // `b c` gives `a "b c"`.
    if (!line.empty()) line += ' ';
    if (word.find_first_of(" \t") != std::string::npos)
        line += '"' + word + '"';
    else
        line += word;
}

// stat follows symbolic links, so a link to a folder passes. A path that can't be examined counts
// as no folder.
bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A whole number from lo to hi, written in decimal digits only (at most seven of them).
bool parse_whole(const std::string& text, int lo, int hi, int* out) {
    // The length limit keeps the sum below within an int: seven digits reach 9999999 at most.
    // Leading zeros count towards the seven.
    if (text.empty() || text.size() > 7) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // `*out` is written only after this check, so a refused text leaves the caller's value as it
    // was.
    if (value < lo || value > hi) return false;
    *out = value;
    return true;
}

// Starts from fresh options, so nothing read before the mistake reaches the caller.
StartOptions error(const std::string& reason) {
    StartOptions o;
    o.action = StartOptions::Action::Error;
    o.error = reason;
    return o;
}

}  // namespace

StartOptions parse_command_line(int argc, const char* const* argv) {
    StartOptions o;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        // A word with a single dash, such as `-x`, is not an option here and goes to the game, as
        // does everything after `--`.
        if (options_end || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            append_word(o.game_command, arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        // Only the first `=` splits, so `--data=a=b` has the value `a=b`.
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        bool takes_value = name == "--data" || name == "--scale" || name == "--levels" || name == "--level" ||
                           name == "--record" || name == "--playdemo" || name == "--every";
        if (!takes_value && has_value) return error(name + " takes no value");
        // The next word is taken whatever it looks like: `--record --level` names a file
        // `--level`. With `--record=` the value counts as given but empty, and the option's own
        // check refuses it.
        if (takes_value && !has_value) {
            if (i + 1 >= argc) return error(name + " needs a value");
            value = argv[++i] ? argv[i] : "";
        }
        // Returning here skips the later words and the checks after the loop, but a mistake in an
        // earlier word has already won.
        if (name == "--version") {
            o.action = StartOptions::Action::Version;
            return o;
        } else if (name == "--help") {
            o.action = StartOptions::Action::Help;
            return o;
        } else if (name == "--print-settings") {
            o.action = StartOptions::Action::PrintSettings;
            return o;
        } else if (name == "--data") {
            if (value.empty() || !is_folder(value)) return error("--data: '" + value + "' is not a folder");
            o.data_dir = value;
        } else if (name == "--levels") {
            if (value.empty() || !is_file(value)) return error("--levels: '" + value + "' is not a file");
            o.levels = value;
        } else if (name == "--level") {
            // A header names its level with one digit.
            if (value.size() != 1 || value[0] < '0' || value[0] > '9')
                return error("--level: '" + value + "' is not a level number from 0 to 9");
            o.level = value[0] - '0';
        } else if (name == "--scale") {
            // The lower bound of 1 keeps 0 free to mean that no scale was given.
            if (!parse_whole(value, 1, kMaxScale, &o.scale))
                return error("--scale: '" + value + "' is not a whole number from 1 to 16");
        } else if (name == "--no-autopause") {
            o.autopause = false;
        } else if (name == "--record" || name == "--playdemo") {
            if (value.empty()) return error(name + " needs a file name");
            (name == "--record" ? o.record : o.playdemo) = value;
        } else if (name == "--every") {
            if (!parse_whole(value, 0, kMaxEvery, &o.every))
                return error("--every: '" + value + "' is not a whole number of frames from 0 to 1000000");
        } else if (name == "--window" || name == "--fullscreen") {
            auto mode = name == "--window" ? StartOptions::Mode::Window : StartOptions::Mode::Fullscreen;
            // Repeating the same mode is accepted; only the opposite one is refused.
            if (o.mode != StartOptions::Mode::Default && o.mode != mode)
                return error("--window and --fullscreen cannot both be given");
            o.mode = mode;
        } else {
            return error("unknown option " + name);
        }
    }
    // Decided after the loop so that `--scale 2 --fullscreen` stays full screen in either order.
    if (o.scale && o.mode == StartOptions::Mode::Default) o.mode = StartOptions::Mode::Window;
    if (!o.record.empty() && !o.playdemo.empty())
        return error("--record and --playdemo cannot both be given");
    // The unset value is -1, so even `--every 0` counts as given and needs a recording.
    if (o.every >= 0 && o.record.empty()) return error("--every needs --record");
    return o;
}

}  // namespace tublo::win32
