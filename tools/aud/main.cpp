// tublo-aud: builds, lists and unpacks the game's sound pack tublo.aud.
// Exit codes: 0 done, 1 a file cannot be read or written or a pack is damaged,
// 2 the command line is wrong. Entries are stored as they are (compression type 0).
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "pack.h"

namespace {

// Turns a command line into one of three runs and the outcome into an exit code: main checks the
// argument count and hands over to build, list or extract. Packing takes two passes, the first
// filling an Input per file, the second writing headers and data from those. Both reading commands
// start from aud::walk and work on its Listing, so neither parses header bytes itself. Errors end
// in usage, which yields 2, or fail, which yields 1.
const char kUsage[] =
    "usage: tublo-aud build OUT FILE...     pack FILEs (named by their base names) into OUT\n"
    "       tublo-aud list PACK             per entry: name, size, compression type, header offset\n"
    "       tublo-aud extract PACK NAME OUT write entry NAME of PACK to OUT\n";

int usage(const char* why) {
    std::fprintf(stderr, "tublo-aud: %s\n%s", why, kUsage);
    return 2;
}

int fail(const std::string& msg) {
    std::fprintf(stderr, "tublo-aud: %s\n", msg.c_str());
    return 1;
}

// Keeps what follows the last slash: "snd/a.wav" gives "a.wav". A path ending in a slash gives an
// empty name, which name_problem then refuses.
std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names as the listing shows them: anything not plainly printable as \xNN.
std::string printable(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // Space is escaped too, which keeps a name one word in the listing, and so is the
        // backslash, so a shown \x20 can only stand for an escaped byte.
        if (c > 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

struct Input {
    std::string path;
    aud::EntryHeader header;
};

int build(const std::string& out_path, const std::vector<std::string>& files) {
    // Everything is checked before OUT is touched, so a refused build leaves no pack.
    std::vector<Input> inputs;
    std::set<std::string> names;
    for (const std::string& path : files) {
        if (path == out_path) return fail(path + ": cannot pack the output file into itself");
        Input in{path, {base_name(path), 0, 0}};
        const std::string problem = aud::name_problem(in.header.name);
        if (!problem.empty()) return fail(path + ": " + problem);
        // Names are compared without their folders, so a/hit.wav and b/hit.wav collide. extract
        // stops at the first match and could never reach the second.
        if (!names.insert(in.header.name).second)
            return fail(path + ": a second entry named \"" + in.header.name + "\"");
        std::ifstream f(path, std::ios::binary);
        if (!f) return fail(path + ": cannot open for reading");
        f.seekg(0, std::ios::end);
        const std::streamoff size = f.tellg();
        if (size < 0) return fail(path + ": cannot read its length");
        // 2147483647 bytes still passes and one more is refused, so the narrowing to int32_t below
        // loses nothing.
        if (size > aud::kMaxSize)
            return fail(path + ": " + std::to_string(size) + " bytes is over the 2 GiB a pack entry holds");
        in.header.size = static_cast<int32_t>(size);
        inputs.push_back(in);
    }
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    if (!out) return fail(out_path + ": cannot open for writing");
    for (const Input& in : inputs) {
        uint8_t raw[aud::kHeaderSize];
        aud::encode_header(in.header, raw);
        std::ifstream f(in.path, std::ios::binary);
        if (!out.write(reinterpret_cast<const char*>(raw), sizeof raw)) break;
        // The header just written promises the size measured in the first pass. A file that has
        // shrunk since makes copy_bytes fail, and one that has grown leaves a byte for peek to
        // find; either way the partial pack is removed.
        if (!aud::copy_bytes(f, out, static_cast<uint64_t>(in.header.size)) || f.peek() != EOF) {
            out.close();
            std::remove(out_path.c_str());
            return fail(in.path + ": read failed or the file changed while packing");
        }
    }
    // Closing flushes what is still buffered, so a full disk may show only here, and the stream is
    // tested afterwards. A failed header write leaves the loop for the same test.
    out.close();
    if (!out) {
        std::remove(out_path.c_str());
        return fail(out_path + ": write failed");
    }
    return 0;
}

int damaged(const std::string& pack, const aud::Listing& l) {
    return fail(pack + ": damaged at offset " + std::to_string(l.damage_offset) + ": " + l.problem);
}

int list(const std::string& pack) {
    std::ifstream in(pack, std::ios::binary);
    if (!in) return fail(pack + ": cannot open for reading");
    const aud::Listing l = aud::walk(in);
    for (const aud::Entry& e : l.entries)
        std::printf("%-13s %10d %3u %10llu\n", printable(e.header.name).c_str(), e.header.size,
                    static_cast<unsigned>(e.header.compression), static_cast<unsigned long long>(e.offset));
    // Pushes the good entries out before a damage message goes to stderr, so the two keep their
    // order on a shared terminal.
    std::fflush(stdout);
    return l.damaged ? damaged(pack, l) : 0;
}

int extract(const std::string& pack, const std::string& name, const std::string& out_path) {
    std::ifstream in(pack, std::ios::binary);
    if (!in) return fail(pack + ": cannot open for reading");
    const aud::Listing l = aud::walk(in);
    // The first entry of that name wins, as in the game's loader; one found before a
    // break in the chain is whole, so it is still given out.
    for (const aud::Entry& e : l.entries) {
        if (e.header.name != name) continue;
        std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
        if (!out) return fail(out_path + ": cannot open for writing");
        // A header read that failed inside walk leaves the stream in a failed state, in which
        // seekg would not move it.
        in.clear();
        in.seekg(static_cast<std::streamoff>(e.offset + aud::kHeaderSize));
        if (!aud::copy_bytes(in, out, static_cast<uint64_t>(e.header.size)))
            return fail(pack + ": read failed");
        out.close();
        if (!out) return fail(out_path + ": write failed");
        if (l.damaged)
            std::fprintf(stderr, "tublo-aud: warning: %s is damaged after this entry, at offset %llu\n",
                         pack.c_str(), static_cast<unsigned long long>(l.damage_offset));
        return 0;
    }
    // The wanted entry may lie beyond the break, so damage is reported rather than a missing name.
    if (l.damaged) return damaged(pack, l);
    return fail(pack + ": no entry named \"" + name + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command given");
    const std::string cmd = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (cmd == "build") {
        if (args.size() < 2) return usage("build needs OUT and at least one FILE");
        return build(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (cmd == "list") {
        if (args.size() != 1) return usage("list needs exactly one PACK");
        return list(args[0]);
    }
    if (cmd == "extract") {
        if (args.size() != 3) return usage("extract needs PACK, NAME and OUT");
        return extract(args[0], args[1], args[2]);
    }
    return usage(("unknown command \"" + cmd + "\"").c_str());
}
