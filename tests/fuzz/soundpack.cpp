// libFuzzer target: the input is the sound pack tublo.aud, whose three effects DS_LoadWAVRcs
// loads as the game does (ow.wav, gun.wav, sgun.wav into slots 0-2); they are played and
// mixed together. An effect's sample size far past the end of the pack is cut first
// (fuzz_support.h); finding the effects for that walks the pack as the loader does.
#include <cstring>
#include <vector>

#include "DS_FUNCT.h"
#include "fuzz_support.h"

namespace {

// The WAV header of the entry DS_LoadWAVRcs finds for `name`, or null (no such entry within
// the loader's 4096, or a header cut short), and the bytes after it.
uint8_t* wav_header_of(uint8_t* data, size_t size, const char* name, size_t* after) {
    size_t at = 0;
    for (int entries = 0; entries < 4096 && size - at >= 18; ++entries) {
        char field[14] = {};
        std::memcpy(field, data + at, 13);
        int32_t length;
        std::memcpy(&length, data + at + 13, 4);
        at += 18;
        if (std::strcmp(field, name) == 0) {
            if (size - at < 44) return nullptr;
            *after = size - at - 44;
            return data + at;
        }
        if (length < 0 || static_cast<size_t>(length) > size - at) return nullptr;
        at += static_cast<size_t>(length);
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> pack(data, data + size);
    for (const char* name : {"ow.wav", "gun.wav", "sgun.wav"}) {
        size_t after = 0;
        if (uint8_t* header = wav_header_of(pack.data(), size, name, &after))
            fuzz::cut_declared_size(header, after);
    }
    fuzz::write_file("tublo.aud", pack.data(), size);
    fuzz::SoundSession session;
    DS_LoadWAVRcs("ow.wav", 0);
    DS_LoadWAVRcs("gun.wav", 1);
    DS_LoadWAVRcs("sgun.wav", 2);
    session.play_and_mix({0, 1, 2});
    return 0;
}
