// Nearest-colour matching with a small direct-mapped cache (no allocation), and the
// default 3-3-2 table. A 256-colour sheet touches at most 256 colours, so after the first
// pass nearly every lookup of a load or reload is a cache hit.
#include "color_table.h"

#include <array>

namespace tublo::pixels {
namespace {

constexpr uint64_t kDefaultTableId = 1;

struct CacheSlot {
    uint64_t table_id;  // 0: empty
    uint32_t rgb;
    uint8_t index;
};
constexpr int kCacheSlots = 4096;

std::array<CacheSlot, kCacheSlots>& cache() {
    static std::array<CacheSlot, kCacheSlots> slots{};
    return slots;
}

uint64_t& last_table_id() {
    static uint64_t id = kDefaultTableId;
    return id;
}

const std::array<uint32_t, 256>& table_332() {
    static const std::array<uint32_t, 256> colors = [] {
        std::array<uint32_t, 256> c{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = ((i >> 5) & 7) * 255 / 7;
            uint32_t g = ((i >> 2) & 7) * 255 / 7;
            uint32_t b = (i & 3) * 255 / 3;
            c[i] = (r << 16) | (g << 8) | b;
        }
        return c;
    }();
    return colors;
}

uint8_t search(const ColorTable& table, uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int best = 0;
    int best_distance = 1 << 30;
    for (int i = 0; i < table.count; ++i) {
        const uint32_t c = table.colors[i];
        const int dr = int((c >> 16) & 0xFF) - r, dg = int((c >> 8) & 0xFF) - g, db = int(c & 0xFF) - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {  // strictly less: ties keep the lowest index
            best_distance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

ColorTable default_palette() { return ColorTable{table_332().data(), 256, kDefaultTableId}; }

uint64_t new_color_table_id() { return ++last_table_id(); }

uint8_t nearest_index(const ColorTable& table, uint32_t rgb) {
    rgb &= 0x00FFFFFF;
    if (table.count <= 0 || !table.colors) return 0;
    const uint32_t hash = static_cast<uint32_t>((rgb * 2654435761u) ^ (table.id * 40503u)) >> 20;
    CacheSlot& slot = cache()[hash % kCacheSlots];
    if (slot.table_id == table.id && slot.rgb == rgb) return slot.index;
    const uint8_t index = search(table, rgb);
    slot = CacheSlot{table.id, rgb, index};
    return index;
}

}  // namespace tublo::pixels
