// Runs the real game for a test (see real_game.h). The game is the test's child, so the test
// may read its memory; xdotool and import are run through the shell with quoted words.
#include "real_game.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "png_reader.h"
#include "run_program.h"

namespace tublo_test {
namespace {

// Drives one game process from fork to exit. start() runs the program in the temporary folder,
// polls until its window id holds steady, attaches a GameWatch and gives the window the focus,
// because the keys sent through xdotool carry no window and go wherever the focus is. pid_,
// window_ and held_ carry the state between calls, and stop(), which the destructor runs, uses
// them to release the keys and to end and reap the child.
const char kTitle[] = "Tublo v0.1 BETA";

// What the command printed on stdout, its last line break dropped.
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

void xdotool(const std::string& words) { run_shell("xdotool " + words + " >/dev/null 2>&1"); }

}  // namespace

void sleep_ms(double ms) {
    timespec t;
    t.tv_sec = static_cast<time_t>(ms / 1000);
    // The part below a whole second, in nanoseconds: 1500 ms gives tv_sec 1 and tv_nsec 500000000.
    t.tv_nsec = static_cast<long>((ms - static_cast<double>(t.tv_sec) * 1000) * 1e6);
    // A signal cuts nanosleep short and leaves the remaining time in t, so the next turn sleeps
    // only the rest.
    while (nanosleep(&t, &t) != 0) {
    }
}

std::string RealGame::missing_tools() {
    std::string missing;
    for (const char* tool : {"xdotool", "xwininfo", "import", "nm"})
        if (run_shell(std::string("command -v ") + tool + " >/dev/null 2>&1") != 0)
            missing += std::string(" ") + tool;
    return missing;
}

RealGame::RealGame() {
    const char* program = std::getenv("TUBLO_PROGRAM");
    program_ = program ? program : "";
}

RealGame::~RealGame() { stop(); }

std::string RealGame::find_window() const {
    // The last of the shown windows of that name: SDL may replace its first one while it
    // sets up the renderer.
    const std::string ids = output_of("xdotool search --onlyvisible --name " +
                                      shell_quote(std::string("^") + kTitle + "$") + " 2>/dev/null");
    // xdotool prints one id a line: "12\n34" gives "34", while a single id or an empty answer has
    // no line break and is returned whole.
    const size_t last = ids.find_last_of('\n');
    return last == std::string::npos ? ids : ids.substr(last + 1);
}

std::string RealGame::start(const std::vector<std::string>& args, const std::string& audio_driver) {
    if (program_.empty() || access(program_.c_str(), X_OK) != 0) return "no program in TUBLO_PROGRAM";
    std::vector<std::string> words = {program_};
    words.insert(words.end(), args.begin(), args.end());
    const std::string log = folder_.file("tublo.log"), audio = audio_file();
    pid_ = fork();
    if (pid_ < 0) return "cannot fork";
    if (pid_ == 0) {
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // stderr joins stdout in the log file, so log() returns both.
        if (std::freopen(log.c_str(), "w", stdout)) dup2(fileno(stdout), 2);
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // copied from the test.
        if (chdir(folder_.path().c_str()) != 0) _exit(127);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", audio_driver.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_.path() / "player-config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_.path() / "player-data").c_str(), 1);
        execv(argv[0], argv.data());
        // Reached only when execv fails; the parent then finds the child ended in its wait loop
        // and returns the log.
        _exit(127);
    }
    // The window, the same one twice half a second apart: the game has settled on it.
    const double until = monotonic_ms() + 60000;
    std::string seen;
    while (monotonic_ms() < until) {
        int status;
        // WNOHANG makes this a poll. A child found ended is reaped here, so pid_ is cleared to
        // keep stop() from signalling a number the system may have given to another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return "the game ended before its window showed: " + this->log();
        }
        const std::string window = find_window();
        if (!window.empty() && window == seen) {
            window_ = window;
            break;
        }
        seen = window;
        sleep_ms(500);
    }
    if (window_.empty()) return "no window titled '" + std::string(kTitle) + "' within 60 seconds";
    watch_ = std::make_unique<GameWatch>(pid_, program_);
    if (!watch_->ok()) return watch_->error();
    focus_game();
    return "";
}

bool RealGame::start_playing() {
    GameSample s;
    const double until = monotonic_ms() + 30000;
    while (monotonic_ms() < until) {
        // Pressed again in each round, since a key sent before the game is ready for it may be
        // lost; wait_for gives each press up to two seconds.
        key("space");
        if (wait_for([](const GameSample& g) { return g.game_state == 2 && g.timer.EndTime != 0; }, 2, &s))
            return true;
    }
    return false;
}

void RealGame::key_down(const std::string& key) {
    xdotool("keydown " + shell_quote(key));
    // Remembered so that stop() can release it if the test never does; otherwise the key would
    // stay down on the display after the game has gone.
    held_.push_back(key);
}

void RealGame::key_up(const std::string& key) {
    xdotool("keyup " + shell_quote(key));
    for (size_t i = 0; i < held_.size(); ++i)
        if (held_[i] == key) held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i--));
}

void RealGame::key(const std::string& key) { xdotool("key " + shell_quote(key)); }

void RealGame::focus_away() {
    const std::string root = output_of("xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'");
    xdotool("windowfocus " + shell_quote(root));
}

void RealGame::focus_game() {
    // --sync waits until the window really has the focus, so a key sent next does not go
    // elsewhere.
    if (!window_.empty()) xdotool("windowfocus --sync " + shell_quote(window_));
}

bool RealGame::window_geometry(int* x, int* y, int* width, int* height) const {
    if (window_.empty()) return false;
    const std::string info = output_of("xwininfo -id " + shell_quote(window_) + " 2>/dev/null");
    const auto field = [&](const char* name, int* out) {
        // Finds the label and reads the number after it; atoi skips the spaces between, so "Width:
        // 640" gives 640.
        const size_t at = info.find(name);
        if (at == std::string::npos) return false;
        *out = std::atoi(info.c_str() + at + std::strlen(name));
        return true;
    };
    // Stops at the first label not found, so on false some of the outputs may already be set.
    return field("Absolute upper-left X:", x) && field("Absolute upper-left Y:", y) &&
           field("Width:", width) && field("Height:", height);
}

std::vector<uint32_t> RealGame::screenshot(int* width, int* height) const {
    const std::string file = folder_.file("screen.png");
    if (run_shell("import -window root " + shell_quote(file) + " 2>/dev/null") != 0) return {};
    return read_png(file, width, height);
}

std::string RealGame::log() const { return read_text(folder_.file("tublo.log")); }

void RealGame::stop() {
    while (!held_.empty()) key_up(held_.back());
    // Dropped while pid_ still names the child it was made for.
    watch_.reset();
    if (pid_ <= 0) return;
    // A close as the desktop asks at logout: SDL makes SIGTERM a quit request.
    kill(pid_, SIGCONT);
    // The SIGCONT before it wakes a game that was stopped, which could not act on SIGTERM until
    // continued.
    kill(pid_, SIGTERM);
    const double until = monotonic_ms() + 20000;
    int status;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (monotonic_ms() > until) {
            kill(pid_, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends, and it reaps the child.
            waitpid(pid_, &status, 0);
            break;
        }
        sleep_ms(20);
    }
    // Makes a second stop() return early.
    pid_ = -1;
}

}  // namespace tublo_test
