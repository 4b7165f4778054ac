// Little-endian fields for the files the tests write (BMP, WAV, sound packs, icons): as a
// string to append, or put into a byte vector at an offset (growing it as needed).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tublo_test {

inline std::string le16(uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

inline void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    if (v.size() < at + 2) v.resize(at + 2);
    v[at] = uint8_t(x), v[at + 1] = uint8_t(x >> 8);
}
inline void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    put16(v, at, x & 0xFFFF);
    put16(v, at + 2, x >> 16);
}

}  // namespace tublo_test
