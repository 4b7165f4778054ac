// The pixels of a 32-bit flipping chain (a primary and its back buffer). Where the host
// allows it, every frame is drawn straight into the host's frame, the one buffer it shows,
// still warm in the caches from the frame before; the picture a page held before is kept as
// the list of copies that made it and drawn afresh into the layer's own memory only when
// something reads it. Private to ddraw/: the surfaces call it for every use of a page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tublo::ddraw {

class Surface;

class Chain {
public:
    static constexpr int kWidth = 640, kHeight = 480;
    static constexpr std::ptrdiff_t kPitch = kWidth * 4;
    enum class Page { Front, Back };

    // Made by CreateSurface for a 32-bit primary with a back buffer (`owner`, which deletes
    // it); null when memory runs out. Both pages start black.
    static Chain* create(const Surface* owner);
    ~Chain();
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    // A page's whole picture in memory, for a call that reads it (write false: a BltFast
    // from the page) or may change it (Lock, GetDC, a BltFast into the front page). A
    // changed back buffer moves out of the host's frame, so no pointer a program keeps can
    // outlive the window. Valid until the chain next flips or restores.
    uint8_t* pixels(Page page, bool write);
    // The back buffer's memory for a BltFast of w x h pixels to (x, y), copied from another
    // surface's pixels at `in` (rows `in_pitch` bytes apart), keyed with `key` or not; the
    // copy is written down so the picture can be drawn again. `source` is null when the
    // copy comes from a page (it is never written down). Valid as pixels() is.
    uint8_t* draw_back(int x, int y, int w, int h, bool keyed, Surface* source, const uint8_t* in,
                       std::ptrdiff_t in_pitch, uint32_t key);
    // Shows the back buffer's picture through the host; the pages trade pictures.
    void flip();
    // The pages named hold the lost-surface pattern (Restore).
    void restore(bool front, bool back);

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
    // What a page shows, wherever it is not in memory: black, the lost pattern, a recipe
    // (index into recipes_) or one of the layer's own buffers (index into own_).
    struct Picture {
        enum class Kind : uint8_t { None, Zero, Pattern, Recipe, Stored };
        Kind kind = Kind::None;
        int index = -1;
    };
    static constexpr int kBuffers = 3;  // the most pictures that are ever in our memory at once
    static constexpr int kRecipes = 3;  // front, the back's earlier picture, the frame being drawn

    explicit Chain(const Surface* owner) : owner_(owner) {}

    uint8_t* own(int i) const { return own_[i].get(); }
    uint8_t* writable(int i);
    bool buffer_busy(int i) const;
    int free_buffer() const;
    int free_recipe() const;
    void clear_recipe(int i);
    void spoil_recording();
    void draw_picture(const Picture& p, uint8_t* out, std::ptrdiff_t pitch) const;
    void replay(const Recipe& r, uint8_t* out, std::ptrdiff_t pitch) const;
    int store(Picture& p);
    void release(Picture& p);
    bool may_use_host_frame() const;
    void start_back();
    void settle_back();
    void move_back_out_of_host();
    void present_own(int i);
    void show_front();

    const Surface* owner_;
    Chain* next_ = nullptr;  // the list of live chains
    std::unique_ptr<uint8_t[]> own_[kBuffers];
    std::unique_ptr<Recipe[]> recipes_;
    Picture front_{Picture::Kind::Zero, -1};
    Picture base_{Picture::Kind::Zero, -1};  // the back buffer's picture before this frame
    int shown_ = -1;                         // the own buffer the host shows where it lies

    // The back buffer of the frame being drawn: in the host's frame, or in own_[back_own_]
    // (then whole from the start). Null until the frame's first use of it.
    uint8_t* back_ = nullptr;
    bool back_in_host_ = false;
    int back_own_ = -1;
    // In the host's frame, pixels [0, covered_[y]) of each row y are drawn this frame, the
    // rest still base_'s; rows_left_ rows are not covered to their end.
    int16_t covered_[kHeight] = {};
    int rows_left_ = 0;
    int recording_ = -1;      // the recipe of the frame being drawn
    bool recipe_ok_ = false;  // and whether it can draw the frame again
};

}  // namespace tublo::ddraw
