// tublo-level: checks, draws, makes and plays level files. The game's own code does the
// reading and the playing (the game and the headless host are linked in), so what the tool
// says is what the game does. See README.md.
//   tublo-level check [--quick] FILE
//   tublo-level render FILE [--level N] -o PNG
//   tublo-level new --width W -o FILE
//   tublo-level play FILE [--level N] [-- TUBLO-OPTION...]
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "check.h"
#include "headless.h"
#include "layer.h"
#include "new_file.h"
#include "png_file.h"
#include "render.h"

namespace {

// Runs one of four commands on a level file. main takes the command name, read_words turns the
// remaining arguments into a Words, and check, render, make_new or play works from that and
// returns the exit status. The first two run the game's code inside this process, so main resets
// the headless host and the layer before calling them; make_new only writes text, and play
// replaces the process with tublo. Failures are told on stderr and end with 2, which leaves 1 to
// mean that check found problems.
const char kUsage[] =
    "usage: tublo-level check [--quick] FILE\n"
    "       tublo-level render FILE [--level N] -o PNG\n"
    "       tublo-level new --width W -o FILE\n"
    "       tublo-level play FILE [--level N] [-- TUBLO-OPTION...]\n"
    "       tublo-level --version | --help\n"
    "  check   every problem of the level file as the game loads it, one a line as\n"
    "          FILE:LINE:COLUMN: message; exit 0 clean, 1 problems, 2 unreadable.\n"
    "          --quick leaves out playing each level to its right end\n"
    "  render  level N (default 0) as one PNG picture, drawn with the game's sheets\n"
    "  new     a level file of one empty level W columns wide (21 to 100), with ground\n"
    "  play    starts tublo on the level file at level N (default 0)\n";

// Gives back the exit status as well as printing, so main can return the call directly. The usage
// text goes to stderr here, but to stdout for --help.
int usage_error(const std::string& reason) {
    std::fprintf(stderr, "tublo-level: %s\n%s", reason.c_str(), kUsage);
    return 2;
}

// The whole file, or nothing (having said why) when it cannot be read.
std::optional<std::string> read_file(const std::string& path) {
    // The type is tested before opening, because opening a pipe could block and a folder has no
    // bytes to read. stat follows symbolic links, so a link to a regular file is accepted.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "tublo-level: cannot read %s: %s\n", path.c_str(),
                     S_ISDIR(st.st_mode) ? "a folder" : std::strerror(errno));
        return std::nullopt;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "tublo-level: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
    // fread gives 0 both at the end of the file and on an error, so only ferror tells a short read
    // from a whole one, and it must be asked before fclose. An empty file is a success with an
    // empty string.
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        std::fprintf(stderr, "tublo-level: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    return bytes;
}

// A whole number from `low` to `high` in decimal digits, or nothing.
std::optional<int> whole_number(const std::string& text, int low, int high) {
    // Three digits are enough for the largest limit used, 100, and keep value at 999 or less, so
    // the sum below cannot overflow. Leading zeros pass: "021" gives 21.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// The words after the command: FILE, and the options each command takes.
struct Words {
    // An empty file or out and a width of -1 mean "not given"; read_words tests for them once all
    // words are read. A level left out is simply level 0.
    std::string file, out;
    int level = 0, width = -1;
    bool quick = false;
    std::vector<std::string> rest;  // after "--" (play)
};

// Takes each option only for the commands that know it; elsewhere the same word falls through to
// the unknown option error. `error` must come in empty, since the last test takes any text in it
// as a failure.
std::optional<Words> read_words(const std::string& command, int argc, char** argv, std::string* error) {
    Words w;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the word after the option and moves i onto it, so the loop's own ++i then steps
        // past it. The word is taken whatever it looks like: "--level -1" reaches whole_number,
        // which refuses the '-'.
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                *error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // This has to come before the test for unknown options. Everything after "--" is kept
        // unread for tublo, even words that are options here.
        if (arg == "--" && command == "play") {
            w.rest.assign(argv + i + 1, argv + argc);
            break;
        } else if (arg == "--quick" && command == "check") {
            w.quick = true;
        } else if (arg == "--level" && (command == "render" || command == "play")) {
            const std::optional<std::string> v = value("--level");
            if (!v) return std::nullopt;
            const std::optional<int> n = whole_number(*v, 0, 9);
            if (!n) {
                *error = "--level: '" + *v + "' is not a level number from 0 to 9";
                return std::nullopt;
            }
            w.level = *n;
        } else if (arg == "--width" && command == "new") {
            const std::optional<std::string> v = value("--width");
            if (!v) return std::nullopt;
            const std::optional<int> n = whole_number(*v, level_tool::kNarrowest, level_tool::kWidest);
            if (!n) {
                *error = "--width: '" + *v + "' is not a whole number from 21 to 100";
                return std::nullopt;
            }
            w.width = *n;
        } else if (arg == "-o" && (command == "render" || command == "new")) {
            const std::optional<std::string> v = value("-o");
            if (!v) return std::nullopt;
            w.out = *v;
        } else if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option " + arg + " for " + command;
            return std::nullopt;
        } else if (w.file.empty() && command != "new") {
            // A lone "-" also lands here, as the option test wants more than one character; it is
            // then an ordinary file name, not standard input.
            w.file = arg;
        } else {
            *error = "one file only: '" + arg + "'";
            return std::nullopt;
        }
    }
    const bool needs_out = command == "render" || command == "new";
    if (command != "new" && w.file.empty())
        *error = command + " needs a level file";
    else if (needs_out && w.out.empty())
        *error = command + " needs -o FILE";
    else if (command == "new" && w.width < 0)
        *error = "new needs --width W";
    // Catches the missing words found just above; the errors inside the loop have already
    // returned.
    if (!error->empty()) return std::nullopt;
    return w;
}

// The status is 0 with no problems, 1 with some, and 2 when the file cannot be read or the checker
// and the game disagree.
int check(const Words& w) {
    const std::optional<std::string> file = read_file(w.file);
    if (!file) return 2;
    const level_tool::CheckResult result = level_tool::check_levels(*file, !w.quick);
    // A disagreement comes before the problems and hides them: a list made by rules that differ
    // from the game's could mislead.
    if (!result.disagreement.empty()) {
        std::fprintf(stderr, "tublo-level: %s: %s; the checker no longer matches the game\n", w.file.c_str(),
                     result.disagreement.c_str());
        return 2;
    }
    for (const std::string& line : level_tool::located(w.file, *file, result.problems))
        std::printf("%s\n", line.c_str());
    return result.problems.empty() ? 0 : 1;
}

int render(const Words& w) {
    const std::optional<std::string> file = read_file(w.file);
    if (!file) return 2;
    level_tool::Picture picture;
    std::string why;
    if (!level_tool::render_level(*file, w.level, &picture, &why)) {
        std::fprintf(stderr, "tublo-level: %s: %s\n", w.file.c_str(), why.c_str());
        return 2;
    }
    // write_png has already said on stderr what went wrong, so only the status is left to give.
    return level_tool::write_png(w.out, picture) ? 0 : 2;
}

int make_new(const Words& w) {
    // A level file is work: an existing one is never written over.
    struct stat st;
    // lstat looks at the name itself, so even a symbolic link with no target counts as already
    // there.
    if (lstat(w.out.c_str(), &st) == 0) {
        std::fprintf(stderr, "tublo-level: %s is already there; not written over\n", w.out.c_str());
        return 2;
    }
    // The x makes fopen fail when the file exists, which covers one that appears after the lstat
    // above.
    std::FILE* f = std::fopen(w.out.c_str(), "wbx");
    const std::string text = level_tool::new_level_file(w.width);
    // The order matters: a null f must not reach fwrite, and fclose comes last because buffered
    // bytes may be written only then, so a full disk can first show there.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "tublo-level: cannot write %s: %s\n", w.out.c_str(), std::strerror(errno));
        return 2;
    }
    return 0;
}

// Starts tublo: the one beside this program (as installed), else the first on the PATH.
int play(const Words& w) {
    std::error_code ec;
    // An absolute path names the same file whatever folder tublo works in.
    const std::string file = std::filesystem::absolute(w.file, ec).string();
    std::vector<std::string> words = {"tublo", "--levels", file, "--level", std::to_string(w.level)};
    words.insert(words.end(), w.rest.begin(), w.rest.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `words`, so `words` must not change from here to the
    // exec calls. The list ends with a null pointer, as exec requires.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string beside = (self.parent_path() / "tublo").string();
    // A successful exec never returns. If this one fails, control goes on to the search of the
    // PATH below, and reaching the message after that means both ways failed.
    if (!ec && access(beside.c_str(), X_OK) == 0) execv(beside.c_str(), argv.data());
    execvp("tublo", argv.data());
    std::fprintf(stderr, "tublo-level: cannot start tublo: %s\n", std::strerror(errno));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("tublo-level %s\n", TUBLO_VERSION);
        return 0;
    }
    if (command != "check" && command != "render" && command != "new" && command != "play")
        return usage_error(command.empty() ? "no command" : "unknown command " + command);
    std::string error;
    // --help and --version are answered before this, so they work without a file.
    const std::optional<Words> words = read_words(command, argc, argv, &error);
    if (!words) return usage_error(error);

    if (command == "new") return make_new(*words);
    if (command == "play") return play(*words);
    // The game's code runs on a fresh headless host, silent, with no window.
    headless::reset();
    // check and render both load levels through the game's code, which keeps its world in global
    // tables, so this must come before either call.
    tublo::reset_layer();
    headless::set_audio_capture(false);
    return command == "check" ? check(*words) : render(*words);
}
