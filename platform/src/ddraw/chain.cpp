// The flipping chain. A frame's copies are drawn into the host's frame and written down as
// they are made; which pixels of each row the frame has drawn so far is tracked as a covered
// start of the row, so a keyed copy over pixels not yet drawn (or a copy leaving a gap) first
// fills the rest from the picture the back buffer held (settle_host). At 8, 16 and 24 bits
// the back buffer's own pixels are that earlier picture with the frame's copies on top,
// drawn into our memory whenever something needs them. A frame that covered every pixel
// itself, or over zeros or the lost pattern, can be drawn again from its copies alone.
#include "chain.h"

#include <cstring>
#include <new>

#include "copy.h"
#include "display.h"
#include "pixels/color_table.h"
#include "host.h"
#include "palette.h"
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

// A sheet's 32-bit copy marks the pixels under its colour key with a top byte of 0xFF.
constexpr uint32_t kKeyFlag = 0xFF000000u;

// The least of h covered widths. A tile's rows are 32: eight at a time where the vector
// loops are built.
int least_covered(const int16_t* c, int h) {
    int least = Chain::kWidth;
    int i = 0;
#ifdef TUBLO_X86_SIMD
    if (h >= 8) {
        __m128i m = _mm_set1_epi16(Chain::kWidth);
        for (; i + 8 <= h; i += 8)
            m = _mm_min_epi16(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)));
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

}  // namespace

Chain::Chain(const Surface* owner, int bpp)
    : owner_(owner),
      bpp_(bpp),
      bytes_(bpp / 8),
      pitch_((kWidth * std::ptrdiff_t(bpp / 8) + 3) & ~std::ptrdiff_t(3)) {}

Chain* Chain::create(const Surface* owner, int bpp) {
    Chain* chain = new (std::nothrow) Chain(owner, bpp);
    if (!chain) return nullptr;
    // Left unwritten (so untouched until needed): nothing reads a buffer before filling it.
    for (auto& buffer : chain->own_)
        buffer.reset(new (std::nothrow) uint8_t[size_t(chain->pitch_) * kHeight]);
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

// ---- Our own memory, colours and the recipes -----------------------------------------------------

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
    complete_ = standalone_ = false;
    if (recording_ >= 0) clear_recipe(recording_);
}

uint64_t Chain::palette_id() const {
    return owner_->palette() ? owner_->palette()->table().id : pixels::default_palette().id;
}

const uint32_t* Chain::palette_colours() const {
    return owner_->palette() ? owner_->palette()->table().colors : pixels::default_palette().colors;
}

uint32_t Chain::pattern_value(int x, int y) const { return pattern_[((x + y) / 8) % 2]; }

// A pixel value of the chain's depth as the host shows it (at 32 bits, as it is).
uint32_t Chain::colour_of(uint32_t value) const {
    switch (bpp_) {
        case 8:
            return palette_colours()[value & 0xFF];
        case 16:
            return rgb_from_565(value);
        default:
            return value;
    }
}

// Pixels [from, kWidth) of row y of a page in our memory: zeros or the lost pattern.
void Chain::fill_row(uint8_t* row, int y, int from, bool pattern) const {
    if (!pattern) {
        std::memset(row + from * bytes_, 0, size_t(kWidth - from) * bytes_);
        return;
    }
    for (int x = from; x < kWidth; ++x) store_value(row + x * bytes_, bytes_, pattern_value(x, y));
}

// The same pixels of row y of the host's frame, as the host shows them.
void Chain::fill_host_row(uint8_t* row, int y, int from, bool pattern) const {
    uint32_t* p = reinterpret_cast<uint32_t*>(row);
    for (int x = from; x < kWidth; ++x) p[x] = colour_of(pattern ? pattern_value(x, y) : 0);
}

void Chain::replay_steps(const Recipe& r, uint8_t* out) const {
    for (int k = 0; k < r.count; ++k) {
        const Step& s = r.steps[k];
        copy_pixels(out + s.y * pitch_ + s.x * bytes_, pitch_, s.in, s.in_pitch, s.w, s.h, bytes_, s.keyed,
                    s.key, key_mask(bpp_));
    }
}

// A picture into a page of our memory.
void Chain::draw_picture(const Picture& p, uint8_t* out) const {
    const Recipe* r = p.kind == Picture::Kind::Recipe ? &recipes_[p.index] : nullptr;
    if (p.kind == Picture::Kind::Stored) {
        std::memcpy(out, own(p.index), size_t(pitch_) * kHeight);
        return;
    }
    const Fill fill = r ? r->fill : p.kind == Picture::Kind::Pattern ? Fill::Pattern : Fill::Zero;
    if (fill != Fill::None)
        for (int y = 0; y < kHeight; ++y) fill_row(out + y * pitch_, y, 0, fill == Fill::Pattern);
    if (r) replay_steps(*r, out);
}

// Puts the picture into a buffer of ours (where it already is, if it is in one).
int Chain::store(Picture& p) {
    if (p.kind == Picture::Kind::Stored) return p.index;
    const int i = free_buffer();
    draw_picture(p, writable(i));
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

// The frame's first use of the back buffer: the host's frame if it gives one of 32-bit rows
// with nothing between them (nothing drawn in it yet), else our own memory with the earlier
// picture in it.
void Chain::start_back() {
    if (host_ || back_own_ >= 0) return;
    recording_ = free_recipe();
    complete_ = standalone_ = true;
    if (may_use_host_frame()) {
        if (g_in_host_frame) leave_host_frame();
        const host::FrameBuffer frame = host::frame_buffer();
        if (frame.pixels && frame.pitch == kHostPitch) {
            host_ = reinterpret_cast<uint8_t*>(frame.pixels);
            g_in_host_frame = this;
            host_palette_ = palette_id();
            std::memset(covered_, 0, sizeof covered_);
            rows_left_ = kHeight;
            return;
        }
    }
    to_own();
}

// Fills whatever of the host's frame this frame has not drawn from the earlier picture.
void Chain::settle_host() {
    if (!host_ || rows_left_ == 0) return;
    const bool plain = base_.kind == Picture::Kind::Zero || base_.kind == Picture::Kind::Pattern;
    const bool pattern = base_.kind == Picture::Kind::Pattern;
    if (plain)
        recipes_[recording_].fill = pattern ? Fill::Pattern : Fill::Zero;
    else
        standalone_ = false;
    const uint8_t* from = plain ? nullptr : own(store(base_));
    for (int y = 0; y < kHeight; ++y) {
        const int x = covered_[y];
        if (x >= kWidth) continue;
        uint8_t* row = host_ + y * kHostPitch;
        if (!from)
            fill_host_row(row, y, x, pattern);
        else if (bpp_ == 32)
            std::memcpy(row + x * 4, from + y * pitch_ + x * 4, size_t(kWidth - x) * 4);
        else
            convert_to_xrgb(from + y * pitch_ + x * bytes_, pitch_, kWidth - x, 1, bpp_, palette_colours(),
                            reinterpret_cast<uint32_t*>(row) + x, kHostPitch);
    }
    rows_left_ = 0;
    // At 32 bits the host's frame now holds the whole picture; elsewhere the pixels are still
    // the earlier picture and the copies.
    if (bpp_ == 32) release(base_);
}

// base_ with the frame's copies drawn over it, in a buffer of ours.
int Chain::back_with_steps() {
    const int i = store(base_);
    base_ = {};
    replay_steps(recipes_[recording_], writable(i));
    return i;
}

// The back buffer, whole, into our own memory, where the rest of the frame is drawn.
void Chain::to_own() {
    if (back_own_ >= 0) return;
    if (!host_) {
        back_own_ = store(base_);
        base_ = {};
        writable(back_own_);
    } else if (bpp_ == 32) {
        settle_host();
        back_own_ = free_buffer();
        std::memcpy(writable(back_own_), host_, size_t(pitch_) * kHeight);
    } else {
        back_own_ = back_with_steps();
    }
    if (g_in_host_frame == this) g_in_host_frame = nullptr;
    host_ = nullptr;
    spoil_recording();  // our own memory is shown from itself: no recipe needed
}

uint8_t* Chain::draw_back(int x, int y, int w, int h, bool keyed, Surface* source, int left, int top) {
    start_back();
    // A copy from a page cannot be drawn again later; at 8, 16 and 24 bits the pixels are
    // then needed in memory.
    if (host_ && !source) {
        if (bpp_ == 32) {
            settle_host();
            spoil_recording();
            return host_;
        }
        to_own();
    }
    if (!host_) return own(back_own_);

    if (rows_left_ > 0) {
        // An opaque copy must start inside each row's covered part, a keyed one lie wholly
        // in it (it keeps what is under its key); else the rest is settled first.
        if (least_covered(covered_ + y, h) < (keyed ? x + w : x))
            settle_host();
        else if (!keyed)
            rows_left_ -= raise_covered(covered_ + y, h, x + w);
    }
    if (complete_) {
        Recipe& r = recipes_[recording_];
        if (r.count < Recipe::kMaxSteps) {
            r.steps[r.count++] = {source,
                                  source->pixel_at(left, top),
                                  source->pitch(),
                                  static_cast<int16_t>(x),
                                  static_cast<int16_t>(y),
                                  static_cast<int16_t>(w),
                                  static_cast<int16_t>(h),
                                  source->key_value(),
                                  keyed};
            source->use_in_recipe();
        } else if (bpp_ == 32) {
            spoil_recording();
        } else {
            to_own();
            return own(back_own_);
        }
    }
    if (bpp_ == 32) return host_;
    // The copy goes into the host's frame from the sheet's 32-bit copy, key marked.
    const pixels::ColorTable palette{palette_colours(), 256, palette_id()};
    const uint32_t* colours = source->expanded(palette) + std::ptrdiff_t(top) * source->width() + left;
    copy_pixels(host_ + y * kHostPitch + x * 4, kHostPitch, reinterpret_cast<const uint8_t*>(colours),
                std::ptrdiff_t(source->width()) * 4, w, h, 4, keyed, kKeyFlag, kKeyFlag);
    return nullptr;
}

uint8_t* Chain::pixels(Page page, bool write) {
    if (page == Page::Back) {
        start_back();
        if (host_ && (write || bpp_ != 32)) to_own();
        if (host_) {
            settle_host();
            return host_;
        }
        return own(back_own_);
    }
    const int i = store(front_);
    return write ? writable(i) : own(i);
}

// ---- Flip and Restore ----------------------------------------------------------------------------

// Shows one of our buffers: a 32-bit page the host takes where it lies, or it is converted
// into the host's frame.
void Chain::present_own(int i) {
    if (bpp_ == 32 && host::shows_pages()) {
        host::present_page(reinterpret_cast<const uint32_t*>(own(i)), pitch_);
        shown_ = i;
        return;
    }
    leave_host_frame();
    const host::FrameBuffer frame = host::frame_buffer();
    if (frame.pixels)
        convert_to_xrgb(own(i), pitch_, kWidth, kHeight, bpp_, palette_colours(), frame.pixels, frame.pitch);
    host::present();
    shown_ = -1;
}

// A flip with nothing drawn since the last: the front page's picture goes to the host as it is.
void Chain::show_front() {
    if (bpp_ == 32 && may_use_host_frame()) {
        leave_host_frame();
        const host::FrameBuffer frame = host::frame_buffer();
        if (frame.pixels && frame.pitch == kHostPitch) {
            draw_picture(front_, reinterpret_cast<uint8_t*>(frame.pixels));
            host::present();
            shown_ = -1;
            return;
        }
    }
    present_own(store(front_));
}

void Chain::flip() {
    if (!host_ && back_own_ < 0) {
        // The back buffer still holds the picture it had: the pages trade pictures as they are.
        std::swap(front_, base_);
        show_front();
        return;
    }
    // Colours drawn in the host's frame under another palette than the one in force now:
    // the picture is converted afresh.
    if (host_ && bpp_ == 8 && palette_id() != host_palette_) to_own();
    Picture shown;
    if (host_) {
        settle_host();
        if (complete_ && standalone_) {
            shown = {Picture::Kind::Recipe, recording_};
            recording_ = -1;
        } else if (bpp_ == 32) {
            shown = {Picture::Kind::Stored, free_buffer()};
            std::memcpy(writable(shown.index), host_, size_t(pitch_) * kHeight);
        } else {
            shown = {Picture::Kind::Stored, back_with_steps()};
        }
        release(base_);
        g_in_host_frame = nullptr;
        host_ = nullptr;
        host::present();
        shown_ = -1;
    } else {
        shown = {Picture::Kind::Stored, back_own_};
        present_own(back_own_);
        back_own_ = -1;
    }
    if (recording_ >= 0) clear_recipe(recording_);
    recording_ = -1;
    base_ = front_;
    front_ = shown;
}

void Chain::restore(bool front, bool back, uint32_t first, uint32_t second) {
    pattern_[0] = first;
    pattern_[1] = second;
    // A page in memory keeps that memory (a program may still hold a pointer into it).
    if (front && front_.kind == Picture::Kind::Stored) {
        uint8_t* out = writable(front_.index);
        for (int y = 0; y < kHeight; ++y) fill_row(out + y * pitch_, y, 0, true);
    } else if (front) {
        release(front_);
        front_ = {Picture::Kind::Pattern, -1};
    }
    if (!back) return;
    release(base_);
    base_ = {Picture::Kind::Pattern, -1};
    if (back_own_ >= 0) {
        uint8_t* out = writable(back_own_);
        for (int y = 0; y < kHeight; ++y) fill_row(out + y * pitch_, y, 0, true);
        base_ = {};
    } else if (host_) {
        // The frame starts again over the pattern.
        clear_recipe(recording_);
        complete_ = standalone_ = true;
        std::memset(covered_, 0, sizeof covered_);
        rows_left_ = kHeight;
        host_palette_ = palette_id();
    }
}

// ---- Every chain ---------------------------------------------------------------------------------

void Chain::sources_changing() {
    for (Chain* c = g_chains; c; c = c->next_) {
        if (c->front_.kind == Picture::Kind::Recipe) c->store(c->front_);
        if (c->base_.kind == Picture::Kind::Recipe) c->store(c->base_);
        if (c->recording_ < 0) continue;
        if (c->host_ && c->bpp_ != 32)
            c->to_own();
        else
            c->spoil_recording();
    }
}

void Chain::leave_host_frame() {
    if (g_in_host_frame) g_in_host_frame->to_own();
}

}  // namespace tublo::ddraw
