// Unit tests of the pack format code: header coding and the walker on small in-memory
// packs, whole and damaged.
#include <gtest/gtest.h>

#include <sstream>

#include "pack.h"

namespace {

// Keeps the bytes by length, since the padding NULs would end a plain C string. `size` is
// independent of the data that follows, so a caller can claim -5 or 10 bytes and build a damaged
// pack.
std::string header(const std::string& name, int32_t size, uint8_t type = 0) {
    uint8_t raw[aud::kHeaderSize];
    aud::encode_header({name, size, type}, raw);
    return std::string(reinterpret_cast<char*>(raw), sizeof raw);
}

// The size in the header is the true data length, so "12345" makes an entry of 18 + 5 = 23 bytes.
std::string entry(const std::string& name, const std::string& data) {
    return header(name, static_cast<int32_t>(data.size())) + data;
}

TEST(PackHeader, EncodesNamePaddingAndLittleEndianSize) {
    const std::string h = header("ow.wav", 0x01020304, 7);
    ASSERT_EQ(h.size(), 18u);
    // The explicit length keeps the NULs of the literal: 6 characters and 7 NULs fill the 13-byte
    // field.
    EXPECT_EQ(h.substr(0, 13), std::string("ow.wav\0\0\0\0\0\0\0", 13));
    EXPECT_EQ(h.substr(13), std::string("\x04\x03\x02\x01\x07", 5));
    const aud::EntryHeader back = aud::decode_header(reinterpret_cast<const uint8_t*>(h.data()));
    EXPECT_EQ(back.name, "ow.wav");
    EXPECT_EQ(back.size, 0x01020304);
    EXPECT_EQ(back.compression, 7);
}

TEST(PackHeader, NameFieldWithoutNulIsThirteenCharacters) {
    // With 13 letters there is no NUL to stop at, so decoding must end at the field's width; four
    // 0xFF bytes read as the signed size -1.
    std::string h = "ABCDEFGHIJKLM" + std::string("\xFF\xFF\xFF\xFF\x00", 5);
    const aud::EntryHeader d = aud::decode_header(reinterpret_cast<const uint8_t*>(h.data()));
    EXPECT_EQ(d.name, "ABCDEFGHIJKLM");
    EXPECT_EQ(d.size, -1);
}

TEST(PackHeader, NameRules) {
    // An empty result means the name is fine. 12 characters pass and 13 do not, although
    // decode_header accepts a full field.
    EXPECT_EQ(aud::name_problem("twelve_c.wav"), "");
    EXPECT_NE(aud::name_problem("thirteen.wavx").find("thirteen.wavx"), std::string::npos);
    EXPECT_NE(aud::name_problem(""), "");
}

struct WalkCase {
    const char* what;
    std::string pack;
    std::vector<std::string> names;  // the good entries
    bool damaged;
    uint64_t damage_offset;
};

TEST(PackWalk, WholeAndDamagedPacks) {
    const std::string a = entry("a.wav", "12345"), zero = entry("z.wav", "");
    // The damage offset is where the bad entry's header starts, not where the bytes run out: `a`
    // fills bytes 0 to 22, so damage in the next entry is at 23. Entries before it stay listed.
    const std::vector<WalkCase> cases = {
        {"empty pack", "", {}, false, 0},
        {"two entries", a + entry("b.wav", "xy"), {"a.wav", "b.wav"}, false, 0},
        {"empty entry then another", zero + a, {"z.wav", "a.wav"}, false, 0},
        {"header cut short", a + header("b.wav", 1).substr(0, 10), {"a.wav"}, true, a.size()},
        {"lone partial header", "ow", {}, true, 0},
        {"negative size", a + header("b.wav", -5) + "data", {"a.wav"}, true, a.size()},
        {"size past the end", a + header("b.wav", 10) + "123456789", {"a.wav"}, true, a.size()},
        {"largest size", header("b.wav", 0x7FFFFFFF) + "x", {}, true, 0},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.pack);
        const aud::Listing l = aud::walk(in);
        std::vector<std::string> names;
        for (const aud::Entry& e : l.entries) names.push_back(e.header.name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(l.damaged, c.damaged) << l.problem;
        // For a whole pack the offset in the table is only a filler and is not compared.
        if (c.damaged) {
            EXPECT_EQ(l.damage_offset, c.damage_offset);
        }
    }
}

// Each offset is the one before plus 18 header bytes and the data: 0 + 18 + 5 = 23, then 23 + 18 +
// 0 = 41.
TEST(PackWalk, OffsetsFollowTheChain) {
    const std::string pack = entry("a.wav", "12345") + entry("b.wav", "") + entry("c.wav", "xyz");
    std::istringstream in(pack);
    const aud::Listing l = aud::walk(in);
    ASSERT_EQ(l.entries.size(), 3u);
    EXPECT_EQ(l.entries[0].offset, 0u);
    EXPECT_EQ(l.entries[1].offset, 23u);
    EXPECT_EQ(l.entries[2].offset, 41u);
    EXPECT_EQ(l.entries[2].header.size, 3);
}

}  // namespace
