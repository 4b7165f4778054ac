// Standard MIDI File reader: walks every chunk and event with bounds checks, collecting the
// tempo changes and the last event's tick. Unknown chunks are skipped as the format asks;
// a track without its end-of-track event ends at its chunk's end.
#include "mci/smf.h"

#include <algorithm>
#include <limits>

namespace tublo::mci {
namespace {

constexpr uint32_t kDefaultTempo = 500000;  // 120 beats per minute
constexpr uint32_t kMaxTick = 0x7FFFFFFF;

uint32_t be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// A variable-length quantity of at most four bytes.
bool read_vlq(const uint8_t*& p, const uint8_t* end, uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const uint8_t b = *p++;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// Milliseconds as the 32-bit count MCI reports. A slow tempo stretches a file far past 2^32
// ms (16.7 s a quarter at one tick a quarter puts the largest tick at 3.6e13 ms); such a
// time stays at the count's largest value.
uint32_t whole_ms(double ms) {
    constexpr double kMostMs = std::numeric_limits<uint32_t>::max();
    return ms >= kMostMs ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(ms);
}

}  // namespace

bool MidiTiming::parse_track(const uint8_t* p, const uint8_t* end) {
    uint32_t tick = 0;
    uint8_t running = 0;
    while (p < end) {
        uint32_t delta;
        if (!read_vlq(p, end, &delta)) return false;
        tick = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(tick) + delta, kMaxTick));
        if (p >= end) return false;
        uint8_t status = *p;
        if (status & 0x80) {
            ++p;
        } else if (running) {
            status = running;  // running status: the data byte belongs to the last message
        } else {
            return false;
        }
        if (status < 0xF0) {
            running = status;
            const int data_bytes = (status & 0xE0) == 0xC0 ? 1 : 2;  // program change, channel pressure
            if (end - p < data_bytes) return false;
            for (int i = 0; i < data_bytes; ++i)
                if (p[i] & 0x80) return false;
            p += data_bytes;
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            uint32_t length;
            if (!read_vlq(p, end, &length) || length > static_cast<size_t>(end - p)) return false;
            p += length;
        } else if (status == 0xFF) {
            running = 0;
            if (p >= end) return false;
            const uint8_t type = *p++;
            uint32_t length;
            if (!read_vlq(p, end, &length) || length > static_cast<size_t>(end - p)) return false;
            if (type == 0x51 && length == 3) {
                const uint32_t tempo = (p[0] << 16) | (p[1] << 8) | p[2];
                if (tempo > 0) tempos_.push_back({tick, tempo});
            }
            p += length;
            if (type == 0x2F) {  // end of track: its tick counts towards the length
                end_tick_ = std::max(end_tick_, tick);
                break;
            }
        } else {
            return false;  // system common and real-time bytes have no place in a file
        }
        end_tick_ = std::max(end_tick_, tick);
    }
    return true;
}

bool MidiTiming::parse(const uint8_t* data, size_t size) {
    *this = MidiTiming();
    if (!data || size < 14 || be32(data) != 0x4D546864) return false;  // "MThd"
    const uint32_t header_length = be32(data + 4);
    if (header_length < 6 || header_length > size - 8) return false;
    const unsigned format = (data[8] << 8) | data[9];
    const unsigned tracks = (data[10] << 8) | data[11];
    division_ = static_cast<uint16_t>((data[12] << 8) | data[13]);
    if (format > 2 || tracks == 0 || division_ == 0) return false;
    if ((division_ & 0x8000) && (division_ & 0xFF) == 0) return false;

    const uint8_t* p = data + 8 + header_length;
    const uint8_t* end = data + size;
    unsigned found = 0;
    while (found < tracks && end - p >= 8) {
        const uint32_t type = be32(p);
        const uint32_t length = be32(p + 4);
        p += 8;
        if (length > static_cast<size_t>(end - p)) return false;
        if (type == 0x4D54726B) {  // "MTrk"
            if (!parse_track(p, p + length)) return false;
            ++found;
        }
        p += length;
    }
    if (found == 0) return false;

    std::stable_sort(tempos_.begin(), tempos_.end(),
                     [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    if (tempos_.empty() || tempos_.front().tick != 0) tempos_.insert(tempos_.begin(), {0, kDefaultTempo});
    return true;
}

double MidiTiming::ms_per_tick(uint32_t usec_per_quarter) const {
    if (division_ & 0x8000) {
        // SMPTE: frames per second in the high byte (negative; 29 stands for 29.97), ticks per frame below.
        const int fps = -static_cast<int8_t>(division_ >> 8);
        const double frames_per_second = fps == 29 ? 29.97 : fps;
        return 1000.0 / (frames_per_second * (division_ & 0xFF));
    }
    return usec_per_quarter / 1000.0 / division_;
}

uint32_t MidiTiming::ms_at(uint32_t tick) const {
    double ms = 0;
    for (size_t i = 0; i < tempos_.size(); ++i) {
        const uint32_t from = tempos_[i].tick;
        const uint32_t to = i + 1 < tempos_.size() ? tempos_[i + 1].tick : kMaxTick;
        const double rate = ms_per_tick(tempos_[i].usec_per_quarter);
        if (tick <= to) return whole_ms(ms + (tick - from) * rate);
        ms += (to - from) * rate;
    }
    return whole_ms(ms);
}

uint32_t MidiTiming::tick_at(uint32_t ms) const {
    double at = 0;
    for (size_t i = 0; i < tempos_.size(); ++i) {
        const uint32_t from = tempos_[i].tick;
        const bool last = i + 1 == tempos_.size();
        const double rate = ms_per_tick(tempos_[i].usec_per_quarter);
        const double span = last ? 0 : (tempos_[i + 1].tick - from) * rate;
        if (last || ms <= at + span) {
            const double ticks = from + (ms - at) / rate;
            return ticks >= kMaxTick ? kMaxTick : static_cast<uint32_t>(ticks);
        }
        at += span;
    }
    return 0;
}

}  // namespace tublo::mci
