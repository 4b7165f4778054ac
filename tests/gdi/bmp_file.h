// Writes small uncompressed BMP files for the GDI tests: 1, 4 or 8 bits with a colour
// table, or 24 bits; rows bottom-up as paint programs store them. The temporary file goes when the
// object does.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace tublo_test {

class BmpFile {
public:
    // `pixels` are indices (bpp <= 8, with `table` as 0x00RRGGBB) or 0x00RRGGBB (bpp 24), top-down.
    BmpFile(int w, int h, int bpp, const std::vector<uint32_t>& table, const std::vector<uint32_t>& pixels) {
        const int stride = ((w * bpp + 31) / 32) * 4;
        const uint32_t offset = 14 + 40 + uint32_t(table.size()) * 4;
        std::vector<uint8_t> b;
        auto u16 = [&](uint32_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        b.push_back('B');
        b.push_back('M');
        u32(offset + uint32_t(stride * h));
        u32(0);
        u32(offset);
        u32(40);
        u32(uint32_t(w));
        u32(uint32_t(h));
        u16(1);
        u16(uint32_t(bpp));
        u32(0);
        u32(uint32_t(stride * h));
        u32(2835);
        u32(2835);
        u32(uint32_t(table.size()));
        u32(0);
        for (uint32_t c : table) u32(c & 0xFFFFFF);  // B, G, R, 0 in memory
        for (int y = h - 1; y >= 0; --y) {
            const size_t start = b.size();
            uint32_t bits = 0;
            int pending = 0;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = pixels[size_t(y) * w + x];
                if (bpp == 24) {
                    b.push_back(uint8_t(p));
                    b.push_back(uint8_t(p >> 8));
                    b.push_back(uint8_t(p >> 16));
                    continue;
                }
                bits = (bits << bpp) | p;  // leftmost pixel in the highest bits
                if ((pending += bpp) == 8) {
                    b.push_back(uint8_t(bits));
                    bits = 0;
                    pending = 0;
                }
            }
            if (pending) b.push_back(uint8_t(bits << (8 - pending)));
            while (b.size() - start < size_t(stride)) b.push_back(0);
        }
        char name[] = "/tmp/tublo-gdi-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            if (write(fd, b.data(), b.size()) != ssize_t(b.size())) path_.clear();
            close(fd);
        }
    }
    ~BmpFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    BmpFile(const BmpFile&) = delete;
    BmpFile& operator=(const BmpFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace tublo_test
