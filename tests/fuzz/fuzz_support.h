// Shared by the libFuzzer targets: a private scratch folder that is the working directory
// for the whole run (the game reads its files from there), writing an input into it as a
// named file, the game's window on a fresh headless host and its sound device. No test
// framework.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace fuzz {

// Creates the folder on the first call and enters it; removed when the process exits.
const std::string& scratch();

// Writes exactly `size` bytes to `name` in the scratch folder (aborts when it cannot).
void write_file(const std::string& name, const uint8_t* data, size_t size);

// Cuts the sample size a WAV header at `header` (44 bytes there) declares to at most 64 KiB
// past the `available` bytes after it, leaving sizes above a buffer's limit as they are.
// Loading a size far past the end would fill a buffer of up to 256 MiB with silence for a
// few bytes to read; the loader and the device take the same way for the cut size (the
// format checked, the buffer made, the samples cut short), so the sound targets load the
// input with its sizes cut.
void cut_declared_size(uint8_t* header, size_t available);

// A fresh host and a shown window, as the game's start-up makes it; also main_window_handle
// for targets that link the game.
HWND fresh_window();

// The game's sound device on a fresh window (DS_Init), released with everything loaded into
// its slots when the session ends (DS_Fini).
class SoundSession {
public:
    SoundSession();
    ~SoundSession();
    SoundSession(const SoundSession&) = delete;
    SoundSession& operator=(const SoundSession&) = delete;
    // Plays the slots at a few rates, volumes and pans, mixing a little between changes.
    void play_and_mix(std::initializer_list<int> slots);

private:
    HWND hwnd_;
};

}  // namespace fuzz
