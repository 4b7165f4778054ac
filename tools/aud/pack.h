// The sound pack "tublo.aud": a bare chain of entries, each an 18-byte header (13-byte
// NUL-padded name, signed 32-bit little-endian size, 1-byte compression type) followed
// by `size` bytes of data. No file header, count or end marker. Used by the tublo-aud
// tool and its tests; the reader only ever holds one 18-byte header in memory.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace aud {

constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kNameField = 13;
constexpr std::size_t kMaxName = 12;  // the 13th byte is left for the NUL
constexpr int64_t kMaxSize = 0x7FFFFFFF;

struct EntryHeader {
    std::string name;  // up to the first NUL, or all 13 bytes when there is none
    int32_t size = 0;
    uint8_t compression = 0;
};

// The header's 18 bytes. The caller has checked the name (name_problem) and the size.
void encode_header(const EntryHeader& h, uint8_t out[kHeaderSize]);
EntryHeader decode_header(const uint8_t in[kHeaderSize]);

// Why `name` cannot be an entry name ("" when it can): empty, or longer than 12.
std::string name_problem(const std::string& name);

struct Entry {
    EntryHeader header;
    uint64_t offset = 0;  // of the entry header; the data starts kHeaderSize later
};

// The result of walking a pack: the good entries in order and, if the chain breaks,
// where and why. A pack that ends exactly after an entry's data is whole.
struct Listing {
    std::vector<Entry> entries;
    bool damaged = false;
    uint64_t damage_offset = 0;  // offset of the entry header that breaks the chain
    std::string problem;         // what is wrong with it, for messages
};

// Walks the pack in `in` (a binary stream open for reading, positioned anywhere) from
// its first byte. Reads headers only and never trusts a size beyond the stream's end.
Listing walk(std::istream& in);

// Copies `count` bytes from `in` to `out` in blocks; false if either side fails first.
bool copy_bytes(std::istream& in, std::ostream& out, uint64_t count);

}  // namespace aud
