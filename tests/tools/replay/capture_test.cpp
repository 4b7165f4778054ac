// The replay runner keeps mixed audio only for a script that writes it: a long run without
// an `audio` command leaves the capture empty and its buffer at the size reset() gives it,
// while a script with one still gets every sample mixed since the start.
#include <gtest/gtest.h>
#include <headless.h>

#include <filesystem>
#include <string>

#include "runner.h"
#include "temp_folder.h"
#include "world_setup.h"
#include "fresh_start.h"

namespace {

std::vector<replay::Command> Script(const std::string& text) {
    std::vector<replay::Command> commands;
    std::string error;
    EXPECT_TRUE(replay::parse_script(text, commands, error)) << error;
    return commands;
}

// One process, several runs: the game starts each as a fresh process would find it.
int RunInData(const std::string& text) {
    world_setup::ResetProgram();
    replay::RunOptions options;
    options.commands = Script(text);
    options.dir = TUBLO_SOURCE_DIR "/data";
    return replay::run(std::move(options));
}

TEST(RunnerCapture, AnAudioCommandAnywhereGetsEverythingMixedSinceTheStart) {
    tublo_test::TempFolder folder;
    const std::string wav = folder.file("capture.wav");
    // 100 frames of 16 ms: 1600 ms, 70560 stereo frames, before the command; then more play.
    EXPECT_EQ(0, RunInData("frames 2\npress SPACE\nframes 98\naudio " + wav + "\nframes 50\n"));
    std::error_code ec;
    EXPECT_EQ(44u + 70560u * 4u, std::filesystem::file_size(wav, ec)) << ec.message();
    EXPECT_GE(headless::captured_audio().size(), 150u * 16u * 441u / 10u * 2u);
}

// A game in play for 500 virtual seconds (2000 frames of 250 ms): kept whole, that would be
// 44 million samples.
const char kLongPlay[] =
    "frames 2\npress SPACE\nframes 1\nrelease SPACE\npress RIGHT\nstep 250\nframes 2000\n";

TEST(RunnerCapture, ALongRunWithoutAnAudioCommandKeepsNoSound) {
    tublo_test::fresh_start();
    const size_t reserved = headless::captured_audio().capacity();
    EXPECT_EQ(0, RunInData(kLongPlay));
    EXPECT_GE(headless::frame_count(), 2003u);
    EXPECT_EQ(0u, headless::captured_audio().size());
    EXPECT_EQ(reserved, headless::captured_audio().capacity());
}

}  // namespace
