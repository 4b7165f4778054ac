// The pixels of a flipping chain (the primary and its back buffer). Where the host allows
// it, every frame is drawn straight into the host's frame, the one buffer it shows, still
// warm in the caches from the frame before: at 32 bits the back buffer's own pixels, at 8,
// 16 and 24 its picture, copied from 32-bit copies of the sheets, with nothing converted at
// Flip. A page's picture is otherwise kept as the list of copies that made it and drawn
// afresh into the layer's own memory only when something reads it. Private to ddraw/: the
// surfaces call it for every use of a page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tublo::ddraw {

class Surface;

class Chain {
public:
    static constexpr int kWidth = 640, kHeight = 480;
    static constexpr std::ptrdiff_t kHostPitch = kWidth * 4;  // the host's frame we draw in
    enum class Page { Front, Back };

    // Made by CreateSurface for a primary with a back buffer (`owner`, which deletes it) at
    // `bpp`; null when memory runs out. Both pages start as zeros.
    static Chain* create(const Surface* owner, int bpp);
    ~Chain();
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    // A page's whole picture in memory of the layer's (at 32 bits the back buffer's may be
    // the host's frame, for a read), for a call that reads it (write false: a BltFast from
    // the page) or may change it (Lock, GetDC, a BltFast into the front page). Valid until
    // the chain next flips or restores.
    uint8_t* pixels(Page page, bool write);
    // Before a BltFast of w x h pixels at (left, top) of `source` to (x, y) in the back
    // buffer, keyed or not: the copy is written down so the picture can be drawn again.
    // `source` is null for a page (never written down). Returns the memory the caller copies
    // into, valid as pixels() is, or null when the chain has drawn the copy itself.
    uint8_t* draw_back(int x, int y, int w, int h, bool keyed, Surface* source, int left, int top);
    // Shows the back buffer's picture through the host; the pages trade pictures.
    void flip();
    // The pages named hold the lost-surface pattern of these two pixel values (Restore).
    void restore(bool front, bool back, uint32_t first, uint32_t second);

    // A surface that kept pictures copy from is about to change or go: every chain draws
    // the pictures that use it into its own memory first.
    static void sources_changing();
    // The host's frame is about to go (the window) or to be handed to someone else: a back
    // buffer drawn in it moves into the layer's own memory.
    static void leave_host_frame();

private:
    // A copy of a frame's drawing, as BltFast made it.
    struct Step {
        Surface* source;
        const uint8_t* in;
        std::ptrdiff_t in_pitch;
        int16_t x, y, w, h;
        uint32_t key;
        bool keyed;
    };
    enum class Fill : uint8_t { None, Zero, Pattern };
    // A picture as the copies that made it, after an optional fill of the whole page.
    struct Recipe {
        static constexpr int kMaxSteps = 2048;
        Fill fill = Fill::None;
        int count = 0;
        Step steps[kMaxSteps];
    };
    // What a page shows, wherever it is not in memory: zeros, the lost pattern, a recipe
    // (index into recipes_) or one of the layer's own buffers (index into own_).
    struct Picture {
        enum class Kind : uint8_t { None, Zero, Pattern, Recipe, Stored };
        Kind kind = Kind::None;
        int index = -1;
    };
    static constexpr int kBuffers = 3;  // the most pictures that are ever in our memory at once
    static constexpr int kRecipes = 3;  // front, the back's earlier picture, the frame being drawn

    Chain(const Surface* owner, int bpp);

    uint8_t* own(int i) const { return own_[i].get(); }
    uint8_t* writable(int i);
    bool buffer_busy(int i) const;
    int free_buffer() const;
    int free_recipe() const;
    void clear_recipe(int i);
    void spoil_recording();
    uint32_t pattern_value(int x, int y) const;
    uint32_t colour_of(uint32_t value) const;
    void fill_row(uint8_t* row, int y, int from, bool pattern) const;
    void fill_host_row(uint8_t* row, int y, int from, bool pattern) const;
    void replay_steps(const Recipe& r, uint8_t* out) const;
    void draw_picture(const Picture& p, uint8_t* out) const;
    int store(Picture& p);
    void release(Picture& p);
    uint64_t palette_id() const;
    const uint32_t* palette_colours() const;
    bool may_use_host_frame() const;
    void start_back();
    void settle_host();
    void to_own();
    int back_with_steps();
    void present_own(int i);
    void show_front();

    const Surface* owner_;
    const int bpp_;
    const int bytes_;
    const std::ptrdiff_t pitch_;  // of a page in our memory
    Chain* next_ = nullptr;       // the list of live chains
    std::unique_ptr<uint8_t[]> own_[kBuffers];
    std::unique_ptr<Recipe[]> recipes_;
    Picture front_{Picture::Kind::Zero, -1};
    Picture base_{Picture::Kind::Zero, -1};  // the back buffer's picture before this frame
    int shown_ = -1;                         // the own buffer the host shows where it lies
    uint32_t pattern_[2] = {0, 0};           // the lost pattern's two pixel values

    // The back buffer of the frame being drawn: in the host's frame (at 32 bits its pixels,
    // at other depths its picture, the pixels being base_ and the recipe), or whole in
    // own_[back_own_]; neither until the frame's first use of it.
    uint8_t* host_ = nullptr;
    int back_own_ = -1;
    uint64_t host_palette_ = 0;  // the palette the picture in the host's frame was drawn with
    // In the host's frame, pixels [0, covered_[y]) of each row y are drawn this frame, the
    // rest still base_'s; rows_left_ rows are not covered to their end.
    int16_t covered_[kHeight] = {};
    int rows_left_ = 0;
    int recording_ = -1;       // the recipe of the frame being drawn
    bool complete_ = false;    // it holds every change to the back buffer since base_
    bool standalone_ = false;  // and draws the picture without base_
};

}  // namespace tublo::ddraw
