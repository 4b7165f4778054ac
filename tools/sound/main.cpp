// tublo-sfx OUTDIR: synthesises every sound of the game into OUTDIR: ow.wav, gun.wav,
// sgun.wav (the effects packed into tublo.aud), tublo.wav (the music WAV) and
// TUBLO.MID (the MIDI theme). Same bytes on every run; exit 1 on a write error, 2 on usage.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "effects.h"
#include "midi.h"
#include "song.h"
#include "tune.h"
#include "wav.h"

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "tublo-sfx: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> effect(std::vector<double> samples) {
    // Effects start hard (a 1 ms fade is below hearing) and already decay to silence.
    sfx::finish(samples, sfx::kRate, 0.001, 0.015);
    return sfx::wav_image(samples, sfx::kRate);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(
            stderr,
            "usage: tublo-sfx OUTDIR\n  writes ow.wav gun.wav sgun.wav tublo.wav TUBLO.MID into OUTDIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    try {
        std::vector<double> music = sfx::render_song(sfx::short_theme(), sfx::kRate);
        sfx::finish(music, sfx::kRate, 0.002, 0.08);
        const bool ok = write_file(dir + "ow.wav", effect(sfx::render_ow())) &&
                        write_file(dir + "gun.wav", effect(sfx::render_gun())) &&
                        write_file(dir + "sgun.wav", effect(sfx::render_sgun())) &&
                        write_file(dir + "tublo.wav", sfx::wav_image(music, sfx::kRate)) &&
                        write_file(dir + "TUBLO.MID", sfx::midi_image(sfx::full_theme()));
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // Only a mistake in the song data gets here.
        std::fprintf(stderr, "tublo-sfx: %s\n", e.what());
        return 1;
    }
}
