// libFuzzer target: the input is a WAV file, loaded by DS_LoadWAV into the music slot as
// the game loads tublo.wav, then played at changed rate, volume and pan and mixed.
#include "DS_FUNCT.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("fuzz.wav", data, size);
    fuzz::SoundSession session;
    if (DS_LoadWAV("fuzz.wav", 3)) session.play_and_mix({3});
    return 0;
}
