// The runner's `state` command: the world state (world_state.h) as a JSON file.
#include <cstdio>

#include "outputs.h"
#include "world_state.h"

namespace replay {
namespace {

// Streams the state JSON to a file through a callback: write_state opens the file, put_to_file
// writes each piece and keeps the result in this struct, and write_state adds a line feed and
// judges the outcome after closing.
struct FileOut {
    std::FILE* f;
    bool ok;
};

void put_to_file(const char* text, size_t size, void* user) {
    auto* out = static_cast<FileOut*>(user);
    // The old ok is kept in the test, so one short write marks the whole file as failed.
    out->ok = std::fwrite(text, 1, size, out->f) == size && out->ok;
}

}  // namespace

bool write_state(const std::string& path, uint64_t frame) {
    FileOut out{std::fopen(path.c_str(), "wb"), true};
    if (!out.f) {
        std::fprintf(stderr, "tublo-replay: cannot write %s\n", path.c_str());
        return false;
    }
    world::write_state_json(put_to_file, &out, frame, true);
    put_to_file("\n", 1, &out);
    bool ok = std::fclose(out.f) == 0 && out.ok;
    if (!ok) std::fprintf(stderr, "tublo-replay: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace replay
