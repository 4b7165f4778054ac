// The 32-bit flipping chain. A frame's copies are drawn into the host's frame and written
// down as they are made; which pixels of each row the frame has drawn so far is tracked as a
// covered start of the row, so a keyed copy over pixels not yet drawn (or a copy leaving a
// gap) first fills the rest from the picture the back buffer held (settle_back). A frame
// that covered every pixel itself, or over black or the lost pattern, can be drawn again
// from its copies alone; any other is copied into our memory before it is shown.
#include "chain.h"

#include <cstring>
#include <new>

#include "copy.h"
#include "display.h"
#include "host.h"
#include "pixel_format.h"
#include "present.h"
#include "surface.h"

#ifdef TUBLO_X86_SIMD
#include <emmintrin.h>
#endif

namespace tublo::ddraw {
namespace {

Chain* g_chains = nullptr;         // every live chain, through next_
Chain* g_in_host_frame = nullptr;  // the chain whose back buffer lies in the host's frame

uint32_t pattern_at(int x, int y) { return ((x + y) / 8) % 2 ? 0x00FF00u : 0xFF00FFu; }

// Pixels [from, kWidth) of row y of a page: black or the lost pattern.
void fill_row(uint8_t* row, int y, int from, bool pattern) {
    uint32_t* p = reinterpret_cast<uint32_t*>(row);
    if (!pattern) {
        std::memset(p + from, 0, size_t(Chain::kWidth - from) * 4);
        return;
    }
    for (int x = from; x < Chain::kWidth; ++x) p[x] = pattern_at(x, y);
}

// The least of h covered widths. A tile's rows are 32: eight at a time where the vector
// loops are built.
int least_covered(const int16_t* c, int h) {
    int least = Chain::kWidth;
    int i = 0;
#ifdef TUBLO_X86_SIMD
    if (h >= 8) {
        __m128i m = _mm_set1_epi16(Chain::kWidth);
        for (; i + 8 <= h; i += 8) m = _mm_min_epi16(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)));
        m = _mm_min_epi16(m, _mm_srli_si128(m, 8));
        m = _mm_min_epi16(m, _mm_srli_si128(m, 4));
        m = _mm_min_epi16(m, _mm_srli_si128(m, 2));
        least = static_cast<int16_t>(_mm_cvtsi128_si32(m));
    }
#endif
    for (; i < h; ++i) least = c[i] < least ? c[i] : least;
    return least;
}

// Raises h covered widths to at least `right`; returns how many of them reach the row's end
// that did not before.
int raise_covered(int16_t* c, int h, int right) {
    int reached = 0;
    if (right == Chain::kWidth)
        for (int i = 0; i < h; ++i) reached += c[i] < Chain::kWidth;
    int i = 0;
#ifdef TUBLO_X86_SIMD
    const __m128i r = _mm_set1_epi16(static_cast<int16_t>(right));
    for (; i + 8 <= h; i += 8) {
        __m128i* p = reinterpret_cast<__m128i*>(c + i);
        _mm_storeu_si128(p, _mm_max_epi16(_mm_loadu_si128(p), r));
    }
#endif
    for (; i < h; ++i) c[i] = c[i] < right ? static_cast<int16_t>(right) : c[i];
    return reached;
}

void copy_page(uint8_t* out, std::ptrdiff_t out_pitch, const uint8_t* in, std::ptrdiff_t in_pitch) {
    for (int y = 0; y < Chain::kHeight; ++y, out += out_pitch, in += in_pitch)
        std::memcpy(out, in, size_t(Chain::kPitch));
}

}  // namespace

Chain* Chain::create(const Surface* owner) {
    Chain* chain = new (std::nothrow) Chain(owner);
    if (!chain) return nullptr;
    // Left unwritten (so untouched until needed): nothing reads a buffer before filling it.
    for (auto& buffer : chain->own_) buffer.reset(new (std::nothrow) uint8_t[size_t(kPitch) * kHeight]);
    chain->recipes_.reset(new (std::nothrow) Recipe[kRecipes]);
    for (const auto& buffer : chain->own_)
        if (!buffer) chain->recipes_.reset();
    if (!chain->recipes_) {
        delete chain;
        return nullptr;
    }
    chain->next_ = g_chains;
    g_chains = chain;
    return chain;
}

Chain::~Chain() {
    if (recipes_)
        for (int i = 0; i < kRecipes; ++i) clear_recipe(i);
    if (shown_ >= 0) host::page_leaving(reinterpret_cast<const uint32_t*>(own(shown_)));
    // A frame handed out and never presented is simply dropped by the host.
    if (g_in_host_frame == this) g_in_host_frame = nullptr;
    for (Chain** c = &g_chains; *c; c = &(*c)->next_)
        if (*c == this) {
            *c = next_;
            break;
        }
}

// ---- Our own memory and the recipes ------------------------------------------------------------

// A buffer about to be written: the host must first stop showing it where it lies.
uint8_t* Chain::writable(int i) {
    if (i == shown_) {
        host::page_leaving(reinterpret_cast<const uint32_t*>(own(i)));
        shown_ = -1;
    }
    return own(i);
}

bool Chain::buffer_busy(int i) const {
    const auto holds = [i](const Picture& p) { return p.kind == Picture::Kind::Stored && p.index == i; };
    return i == back_own_ || holds(front_) || holds(base_);
}

// At most two buffers hold pictures at once (front and base, or front and an own back
// buffer, which then holds base's picture too), and a third is needed only while one of
// them is being made: a free one always exists. One the host does not show is preferred.
int Chain::free_buffer() const {
    int pick = -1;
    for (int i = 0; i < kBuffers; ++i) {
        if (buffer_busy(i)) continue;
        if (i != shown_) return i;
        pick = i;
    }
    return pick;
}

int Chain::free_recipe() const {
    for (int i = 0; i < kRecipes; ++i) {
        const auto holds = [i](const Picture& p) { return p.kind == Picture::Kind::Recipe && p.index == i; };
        if (i != recording_ && !holds(front_) && !holds(base_)) return i;
    }
    return -1;
}

void Chain::clear_recipe(int i) {
    Recipe& r = recipes_[i];
    for (int k = 0; k < r.count; ++k) r.steps[k].source->drop_recipe_use();
    r.count = 0;
    r.fill = Fill::None;
}

// The frame being drawn can no longer be drawn again from its copies.
void Chain::spoil_recording() {
    recipe_ok_ = false;
    if (recording_ >= 0) clear_recipe(recording_);
}

void Chain::replay(const Recipe& r, uint8_t* out, std::ptrdiff_t pitch) const {
    if (r.fill != Fill::None)
        for (int y = 0; y < kHeight; ++y) fill_row(out + y * pitch, y, 0, r.fill == Fill::Pattern);
    for (int k = 0; k < r.count; ++k) {
        const Step& s = r.steps[k];
        copy_pixels(out + s.y * pitch + s.x * 4, pitch, s.in, s.in_pitch, s.w, s.h, 4, s.keyed, s.key);
    }
}

void Chain::draw_picture(const Picture& p, uint8_t* out, std::ptrdiff_t pitch) const {
    switch (p.kind) {
        case Picture::Kind::Recipe:
            replay(recipes_[p.index], out, pitch);
            break;
        case Picture::Kind::Stored:
            copy_page(out, pitch, own(p.index), kPitch);
            break;
        default:
            for (int y = 0; y < kHeight; ++y) fill_row(out + y * pitch, y, 0, p.kind == Picture::Kind::Pattern);
            break;
    }
}

// Puts the picture into a buffer of ours (where it already is, if it is in one).
int Chain::store(Picture& p) {
    if (p.kind == Picture::Kind::Stored) return p.index;
    const int i = free_buffer();
    draw_picture(p, writable(i), kPitch);
    release(p);
    p = {Picture::Kind::Stored, i};
    return i;
}

void Chain::release(Picture& p) {
    if (p.kind == Picture::Kind::Recipe) clear_recipe(p.index);
    p = {};
}

// ---- The back buffer -----------------------------------------------------------------------------

// Only the current primary's chain draws in the host's frame (a chain an earlier run left
// alive keeps to its own memory), and only where the host keeps what is written there.
bool Chain::may_use_host_frame() const { return primary_surface() == owner_ && host::draws_in_frame(); }

// The frame's first use of the back buffer: the host's frame if it gives one as wide as our
// rows (nothing drawn in it yet), else our own memory with the earlier picture in it.
void Chain::start_back() {
    if (back_) return;
    recording_ = free_recipe();
    recipe_ok_ = true;
    if (may_use_host_frame()) {
        if (g_in_host_frame) leave_host_frame();
        const host::FrameBuffer frame = host::frame_buffer();
        if (frame.pixels && frame.pitch == kPitch) {
            back_ = reinterpret_cast<uint8_t*>(frame.pixels);
            back_in_host_ = true;
            g_in_host_frame = this;
            std::memset(covered_, 0, sizeof covered_);
            rows_left_ = kHeight;
            return;
        }
    }
    back_own_ = store(base_);
    base_ = {};
    back_ = writable(back_own_);
    rows_left_ = 0;
    spoil_recording();  // our own memory is shown from itself: no recipe needed
}

// Fills whatever of the back buffer this frame has not drawn from its earlier picture.
void Chain::settle_back() {
    start_back();
    if (rows_left_ > 0) {
        const bool reproducible = base_.kind == Picture::Kind::Zero || base_.kind == Picture::Kind::Pattern;
        if (reproducible)
            recipes_[recording_].fill = base_.kind == Picture::Kind::Zero ? Fill::Zero : Fill::Pattern;
        else
            spoil_recording();
        const uint8_t* from = reproducible ? nullptr : own(store(base_));
        for (int y = 0; y < kHeight; ++y) {
            const int x = covered_[y];
            if (x >= kWidth) continue;
            uint8_t* row = back_ + y * kPitch;
            if (from)
                std::memcpy(row + x * 4, from + y * kPitch + x * 4, size_t(kWidth - x) * 4);
            else
                fill_row(row, y, x, base_.kind == Picture::Kind::Pattern);
        }
        rows_left_ = 0;
    }
    release(base_);
}

void Chain::move_back_out_of_host() {
    settle_back();
    const int i = free_buffer();
    copy_page(writable(i), kPitch, back_, kPitch);
    back_ = own(i);
    back_own_ = i;
    back_in_host_ = false;
    g_in_host_frame = nullptr;
    spoil_recording();
}

uint8_t* Chain::draw_back(int x, int y, int w, int h, bool keyed, Surface* source, const uint8_t* in,
                          std::ptrdiff_t in_pitch, uint32_t key) {
    start_back();
    if (!source) {
        settle_back();
        spoil_recording();
        return back_;
    }
    if (rows_left_ > 0) {
        // An opaque copy must start inside each row's covered part, a keyed one lie wholly
        // in it (it keeps what is under its key); else the rest is settled first.
        if (least_covered(covered_ + y, h) < (keyed ? x + w : x))
            settle_back();
        else if (!keyed)
            rows_left_ -= raise_covered(covered_ + y, h, x + w);
    }
    if (recipe_ok_) {
        Recipe& r = recipes_[recording_];
        if (r.count == Recipe::kMaxSteps) {
            spoil_recording();
        } else {
            r.steps[r.count++] = {source,
                                  in,
                                  in_pitch,
                                  static_cast<int16_t>(x),
                                  static_cast<int16_t>(y),
                                  static_cast<int16_t>(w),
                                  static_cast<int16_t>(h),
                                  key,
                                  keyed};
            source->use_in_recipe();
        }
    }
    return back_;
}

uint8_t* Chain::pixels(Page page, bool write) {
    if (page == Page::Back) {
        settle_back();
        if (write && back_in_host_) move_back_out_of_host();
        if (write) spoil_recording();
        return back_;
    }
    const int i = store(front_);
    return write ? writable(i) : own(i);
}

// ---- Flip and Restore ----------------------------------------------------------------------------

// Shows one of our buffers: the host takes the page where it lies, or it is copied into the
// host's frame (top bytes cleared).
void Chain::present_own(int i) {
    if (host::shows_pages()) {
        host::present_page(reinterpret_cast<const uint32_t*>(own(i)), kPitch);
        shown_ = i;
        return;
    }
    leave_host_frame();
    const host::FrameBuffer frame = host::frame_buffer();
    if (frame.pixels) convert_to_xrgb(own(i), kPitch, kWidth, kHeight, 32, nullptr, frame.pixels, frame.pitch);
    host::present();
    shown_ = -1;
}

// A flip with nothing drawn since the last: the front page's picture goes to the host as it is.
void Chain::show_front() {
    if (may_use_host_frame()) {
        leave_host_frame();
        const host::FrameBuffer frame = host::frame_buffer();
        if (frame.pixels) draw_picture(front_, reinterpret_cast<uint8_t*>(frame.pixels), frame.pitch);
        host::present();
        shown_ = -1;
        return;
    }
    present_own(store(front_));
}

void Chain::flip() {
    if (!back_) {
        // The back buffer still holds the picture it had: the pages trade pictures as they are.
        std::swap(front_, base_);
        show_front();
        return;
    }
    settle_back();
    Picture shown;
    if (back_in_host_) {
        if (recipe_ok_) {
            shown = {Picture::Kind::Recipe, recording_};
        } else {
            const int i = free_buffer();
            copy_page(writable(i), kPitch, back_, kPitch);
            shown = {Picture::Kind::Stored, i};
        }
        g_in_host_frame = nullptr;
        host::present();
        shown_ = -1;
    } else {
        shown = {Picture::Kind::Stored, back_own_};
        spoil_recording();
        present_own(back_own_);
    }
    recording_ = -1;
    base_ = front_;
    front_ = shown;
    back_ = nullptr;
    back_in_host_ = false;
    back_own_ = -1;
}

void Chain::restore(bool front, bool back) {
    // A page in memory keeps that memory (a program may still hold a pointer into it).
    if (front && front_.kind == Picture::Kind::Stored) {
        uint8_t* out = writable(front_.index);
        for (int y = 0; y < kHeight; ++y) fill_row(out + y * kPitch, y, 0, true);
    } else if (front) {
        release(front_);
        front_ = {Picture::Kind::Pattern, -1};
    }
    if (!back) return;
    release(base_);
    base_ = {Picture::Kind::Pattern, -1};
    if (!back_) return;
    for (int y = 0; y < kHeight; ++y) fill_row(back_ + y * kPitch, y, 0, true);
    rows_left_ = 0;
    base_ = {};
    if (back_in_host_) {
        clear_recipe(recording_);
        recipes_[recording_].fill = Fill::Pattern;
        recipe_ok_ = true;
    }
}

// ---- Every chain ---------------------------------------------------------------------------------

void Chain::sources_changing() {
    for (Chain* c = g_chains; c; c = c->next_) {
        if (c->front_.kind == Picture::Kind::Recipe) c->store(c->front_);
        if (c->base_.kind == Picture::Kind::Recipe) c->store(c->base_);
        if (c->recording_ >= 0) c->spoil_recording();
    }
}

void Chain::leave_host_frame() {
    if (g_in_host_frame) g_in_host_frame->move_back_out_of_host();
}

}  // namespace tublo::ddraw
