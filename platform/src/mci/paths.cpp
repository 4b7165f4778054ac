// The sequencer's SoundFont search over the system's standard folders (see paths.h for the
// folders and their order), and the gain each SoundFont plays at; it looks only at folder
// listings, file types and names, never opens a SoundFont itself.
#include "mci/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "mci/fluid_library.h"

namespace tublo::mci {
namespace {

bool is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Asking FluidSynth loads it: the search runs only when a sequencer opens.
bool usable_soundfont(const std::string& path) {
    const FluidSynth* fl = fluidsynth();
    return fl && is_file(path) && fl->fluid_is_soundfont(path.c_str());
}

// The .sf2 files of one folder, sorted by name.
std::vector<std::string> soundfonts_in(const char* folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder)) {
        while (const dirent* e = readdir(dir)) {
            const size_t n = std::strlen(e->d_name);
            if (n > 4 && strcasecmp(e->d_name + n - 4, ".sf2") == 0) names.push_back(e->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

double soundfont_gain(const std::string& path) {
    // Measured with the shipped TUBLO.MID: its peak at gain 0.22 is -6.5 dBFS with
    // FluidR3_GM and -13.9 dBFS with TimGM6mb.
    constexpr struct {
        const char* name;
        double gain;
    } kKnown[] = {{"FluidR3_GM.sf2", 0.233}, {"TimGM6mb.sf2", 0.546}};
    constexpr double kOther = 0.36;  // within about 4 dB of either
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    const std::string name = (ec ? std::filesystem::path(path) : real).filename().string();
    for (const auto& k : kKnown)
        if (strcasecmp(name.c_str(), k.name) == 0) return k.gain;
    return kOther;
}

std::string find_soundfont() {
    if (const char* chosen = std::getenv("TUBLO_SOUNDFONT"); chosen && *chosen)
        return usable_soundfont(chosen) ? chosen : std::string();
    static const char* const folders[] = {"/usr/share/sounds/sf2", "/usr/share/soundfonts"};
    static const char* const preferred[] = {"FluidR3_GM.sf2", "default-GM.sf2", "TimGM6mb.sf2"};
    for (const char* folder : folders) {
        const std::string base = std::string(folder) + "/";
        for (const char* name : preferred)
            if (usable_soundfont(base + name)) return base + name;
        for (const std::string& name : soundfonts_in(folder))
            if (usable_soundfont(base + name)) return base + name;
    }
    return std::string();
}

}  // namespace tublo::mci
