// libFuzzer target: the input is a WAV file, loaded by DS_LoadWAV into the music slot as
// the game loads tublo.wav, then played at changed rate, volume and pan and mixed. A sample
// size far past the end of the file is cut first (fuzz_support.h).
#include <vector>

#include "DS_FUNCT.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    if (size >= 44) fuzz::cut_declared_size(file.data(), size - 44);
    fuzz::write_file("fuzz.wav", file.data(), size);
    fuzz::SoundSession session;
    if (DS_LoadWAV("fuzz.wav", 3)) session.play_and_mix({3});
    return 0;
}
