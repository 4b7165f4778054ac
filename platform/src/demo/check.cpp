// What a demo carries to check itself by: the digests of the data files and of the world,
// the game's version and settings, each compared with what is here and said plainly.
#include "demo/check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "demo.h"
#include "files/resolve.h"
#include "files/views.h"

namespace tublo::demo {

void hex_digits(uint64_t value, char (&out)[17]) {
    static const char kHex[] = "0123456789abcdef";
    for (int i = 15; i >= 0; --i, value >>= 4) out[i] = kHex[value & 15];
    out[16] = '\0';
}

std::string hex(uint64_t value) {
    char digits[17];
    hex_digits(value, digits);
    return digits;
}

namespace {

// Only a regular file is opened: never a pipe or a device, which could block or never end.
bool is_regular(const std::string& path, uint64_t* size) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return true;
}

// A relative name as the current folder has it: the layer's fopen looks names for reading
// up along the game's search path, and a demo named on the command line is the user's.
std::string from_here(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace

bool file_digest(const std::string& path, uint64_t& digest) {
    if (!is_regular(path, nullptr)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    Fnv1a64 hash;
    char chunk[16 * 1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) hash.add(chunk, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok) digest = hash.value();
    return ok;
}

bool read_demo(const std::string& name, std::string& text, std::string& error) {
    const std::string path = from_here(name);
    uint64_t size = 0;
    std::FILE* f = nullptr;
    if (!is_regular(path, &size)) {
        struct stat st;
        error = "cannot read " + name + ": " +
                (stat(path.c_str(), &st) != 0 ? std::strerror(errno) : "not a regular file");
        return false;
    }
    if (size > kMaxDemoBytes) {
        error = "cannot read " + name + ": larger than 64 MiB";
        return false;
    }
    if (!(f = std::fopen(path.c_str(), "rb"))) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return false;
    }
    text.assign(static_cast<size_t>(size), '\0');
    text.resize(std::fread(&text[0], 1, text.size(), f));
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) error = "cannot read " + name;
    return ok;
}

bool data_file_digest(const char* name, std::string& path, uint64_t& digest) {
    // A file the layer makes up (the level file --levels and --level serve) is what the game
    // reads in place of the one on disk.
    if (const files::ViewBytes* view = files::view_for(name)) {
        const std::optional<std::string> bytes = (*view)();
        if (!bytes) return false;
        Fnv1a64 hash;
        hash.add(bytes->data(), bytes->size());
        digest = hash.value();
        path = std::string("the ") + name + " --levels or --level serves";
        return true;
    }
    auto found = files::resolve_existing(name, files::Entry::kFile);
    if (!found) return false;
    path = *found;
    return file_digest(path, digest);
}

std::vector<std::string> check_recorded_with(const std::vector<Command>& commands) {
    std::vector<std::string> differences;
    for (const Command& c : commands) {
        if (c.op == Op::Demo && c.file != TUBLO_VERSION) {
            differences.push_back("recorded by Tublo " + c.file +
                                  ", played by Tublo " TUBLO_VERSION ": it may not play the same");
        } else if (c.op == Op::File) {
            std::string path;
            uint64_t digest = 0;
            if (!data_file_digest(c.file.c_str(), path, digest))
                differences.push_back("recorded with a " + c.file + " (digest " + hex(c.digest) +
                                      ") that is not here: it will not play the same");
            else if (digest != c.digest)
                differences.push_back("recorded with another " + c.file + " than " +
                                      (path.compare(0, 4, "the ") == 0 ? path : from_here(path)) +
                                      " (digest " + hex(c.digest) + " then, " + hex(digest) +
                                      " here): it will not play the same");
        }
    }
    return differences;
}

std::string check_settings(const Command& settings, const World& world) {
    if (!world.settings) return "";
    char here[128] = "";
    world.settings(here, sizeof here);
    std::string recorded;
    for (const std::string& word : settings.words) recorded += (recorded.empty() ? "" : " ") + word;
    if (recorded == here) return "";
    return "recorded with the settings " + recorded + "; the game here has " + here +
           ": it will not play the same";
}

void DigestCheck::check(const Command& line, uint64_t frames_run, uint64_t world_digest, bool game_over) {
    if (out_of_step_) return;
    auto good = [&] {
        return matched_ ? "frame " + std::to_string(last_good_)
                        : std::string("the start (the demo carries no digest before)");
    };
    if (frames_run < line.frame && game_over) {
        out_of_step_ = true;
        report_ = "out of step: the game ended after frame " + std::to_string(frames_run) +
                  ", but the demo goes on to frame " + std::to_string(line.frame) +
                  "; last frame known good: " + good();
        return;
    }
    ++checked_;
    if (world_digest == line.digest) {
        matched_ = true;
        last_good_ = line.frame;
        return;
    }
    out_of_step_ = true;
    report_ = "out of step by frame " + std::to_string(line.frame) + ": the world's digest is " +
              hex(world_digest) + ", the demo recorded " + hex(line.digest) +
              "; last frame known good: " + good();
}

}  // namespace tublo::demo
