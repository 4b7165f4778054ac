// libFuzzer target: the input is the sound pack tublo.aud, whose three effects DS_LoadWAVRcs
// loads as the game does (ow.wav, gun.wav, sgun.wav into slots 0-2); they are played and
// mixed together.
#include "DS_FUNCT.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::write_file("tublo.aud", data, size);
    fuzz::SoundSession session;
    DS_LoadWAVRcs("ow.wav", 0);
    DS_LoadWAVRcs("gun.wav", 1);
    DS_LoadWAVRcs("sgun.wav", 2);
    session.play_and_mix({0, 1, 2});
    return 0;
}
