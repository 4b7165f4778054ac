// Sound pack header coding and the bounds-checked pack walker (see pack.h).
#include "pack.h"

#include <istream>
#include <ostream>

namespace aud {

// Converts entry headers to and from their 18 bytes and moves pack data through streams. A writer
// calls name_problem, then encode_header, then copy_bytes for the data. A reader calls walk, which
// runs decode_header at each link of the chain, and then seeks to an entry's offset plus 18 for
// copy_bytes. The compression byte is carried along but never interpreted here.
void encode_header(const EntryHeader& h, uint8_t out[kHeaderSize]) {
    for (std::size_t i = 0; i < kNameField; ++i)
        out[i] = i < h.name.size() ? static_cast<uint8_t>(h.name[i]) : 0;
    const uint32_t size = static_cast<uint32_t>(h.size);
    for (int i = 0; i < 4; ++i) out[kNameField + i] = static_cast<uint8_t>(size >> (8 * i));
    out[kNameField + 4] = h.compression;
}

EntryHeader decode_header(const uint8_t in[kHeaderSize]) {
    EntryHeader h;
    // A field with no NUL stops at 13, one character more than name_problem accepts for a new
    // entry.
    std::size_t len = 0;
    while (len < kNameField && in[len] != 0) ++len;
    h.name.assign(reinterpret_cast<const char*>(in), len);
    uint32_t size = 0;
    // Lowest byte first: 2C 01 00 00 gives 0x12C, or 300. FF FF FF FF becomes -1, which walk
    // refuses.
    for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(in[kNameField + i]) << (8 * i);
    h.size = static_cast<int32_t>(size);
    h.compression = in[kNameField + 4];
    return h;
}

std::string name_problem(const std::string& name) {
    if (name.empty()) return "an entry name cannot be empty";
    if (name.find('\0') != std::string::npos) return "an entry name cannot hold a NUL byte";
    if (name.size() > kMaxName)
        return "name \"" + name + "\" is " + std::to_string(name.size()) + " characters, at most " +
               std::to_string(kMaxName) + " fit";
    return "";
}

Listing walk(std::istream& in) {
    Listing out;
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) {
        out.damaged = true;
        out.problem = "cannot tell the pack's length";
        return out;
    }
    const uint64_t length = static_cast<uint64_t>(end);
    uint64_t pos = 0;
    while (pos < length) {
        auto fail = [&](const std::string& why) {
            out.damaged = true;
            out.damage_offset = pos;
            out.problem = why;
        };
        const uint64_t left = length - pos;
        if (left < kHeaderSize) {
            fail("entry header cut short (" + std::to_string(left) + " of 18 bytes)");
            break;
        }
        uint8_t raw[kHeaderSize];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(raw), kHeaderSize)) {
            fail("cannot read the entry header");
            break;
        }
        Entry e{decode_header(raw), pos};
        if (e.header.size < 0) {
            fail("entry \"" + e.header.name + "\" has a negative size " + std::to_string(e.header.size));
            break;
        }
        const uint64_t size = static_cast<uint64_t>(e.header.size);
        // Compared with the bytes left after this header, which cannot wrap since left is at least
        // 18. With 100 left, a size of 90 exceeds 82 and runs 8 bytes past the end.
        if (size > left - kHeaderSize) {
            fail("entry \"" + e.header.name + "\" of " + std::to_string(size) + " bytes runs " +
                 std::to_string(size - (left - kHeaderSize)) + " bytes past the end of the pack");
            break;
        }
        out.entries.push_back(e);
        // Moves on by at least 18 even for an empty entry, and never past length, so the loop
        // ends.
        pos += kHeaderSize + size;
    }
    return out;
}

bool copy_bytes(std::istream& in, std::ostream& out, uint64_t count) {
    char block[1 << 16];
    while (count > 0) {
        // 70000 bytes go as 65536 and then 4464. A short read fails without writing its block,
        // though earlier blocks are already out.
        const std::streamsize n = static_cast<std::streamsize>(count < sizeof block ? count : sizeof block);
        if (!in.read(block, n) || !out.write(block, n)) return false;
        count -= static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace aud
