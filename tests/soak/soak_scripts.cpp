// Writes the soak's replay scripts from a seed: random play (keys held for random spans,
// changed frame steps and stalls, never ESC) for a number of frames, and the same play with
// every display surface lost every few frames. Usage:
//   soak_scripts play SEED FRAMES OUT        random play, ending with `state OUT.json`
//   soak_scripts storm SEED FRAMES OUT_DIR   calm.txt and storm.txt (losses but in the last
//                                            frames), each ending with a state and a shot
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Keys a player can hold in play, on the title screen and on the closing message; no ESC.
const char* const kKeys[] = {"SPACE", "LEFT", "RIGHT", "UP", "DOWN", "R", "M", "N", "1", "2", "3"};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];

struct Writer {
    std::mt19937 rng;
    std::string text;
    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    // One span: a new set of keys held (walking right most of the time, R rarely), then 1 to 40 frames.
    // Returns the frames written.
    int span(bool with_clock_changes) {
        text += "release all\n";
        std::string press;
        for (int k = 0; k < kKeyCount; ++k) {
            const std::string key = kKeys[k];
            int chance = key == "RIGHT" ? 70 : key == "SPACE" || key == "UP" ? 35 : key == "R" ? 0 : 8;
            if (below(100) < chance) press += " " + key;
        }
        if (below(1000) < 3) press += " R";
        if (!press.empty()) text += "press" + press + "\n";
        if (with_clock_changes) {
            int r = below(100);
            if (r < 4) text += "step " + std::to_string(below(60)) + "\n";
            if (r >= 4 && r < 8) text += "step 16\n";
            if (r == 9) text += "wait " + std::to_string(100 + below(3000)) + "\n";
        }
        int n = 1 + below(40);
        text += "frames " + std::to_string(n) + "\n";
        return n;
    }
};

bool write(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: soak_scripts play|storm SEED FRAMES OUT\n");
        return 2;
    }
    const std::string mode = argv[1], out = argv[4];
    const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const long frames = std::strtol(argv[3], nullptr, 10);

    if (mode == "play") {
        Writer w{std::mt19937(seed), "# random play, seed " + std::to_string(seed) + "\n"};
        for (long done = 0; done < frames;) done += w.span(true);
        w.text += "release all\nstate " + out + ".json\n";
        return write(out + ".txt", w.text) ? 0 : 1;
    }
    if (mode == "storm") {
        // Both scripts hold the same keys for the same frames; the storm's losses fall
        // between spans, every 1 to 40 frames, and stop 30 frames before the end.
        Writer calm{std::mt19937(seed), "# the storm's play without losses\n"};
        Writer storm{std::mt19937(seed), "# a display loss every few frames\n"};
        for (long done = 0; done < frames;) {
            done += calm.span(false);
            if (done < frames - 30) storm.text += "lose\n";
            storm.span(false);
        }
        for (Writer* w : {&calm, &storm}) w->text += "release all\nframes 5\n";
        calm.text += "state " + out + "/calm.json\nshot " + out + "/calm.png\n";
        storm.text += "state " + out + "/storm.json\nshot " + out + "/storm.png\n";
        return write(out + "/calm.txt", calm.text) && write(out + "/storm.txt", storm.text) ? 0 : 1;
    }
    std::fprintf(stderr, "soak_scripts: unknown mode %s\n", mode.c_str());
    return 2;
}
