// Tests of the tublo-aud command line: build/list/extract round trip, refused builds,
// damaged packs and usage errors, checked by exit code, output and files left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pack.h"
#include "run_program.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// What one run of the tool left behind: its exit code and the full text of both output streams.
struct Result {
    int code;
    std::string out, err;
};

using tublo_test::read_text;

// gtest builds a new fixture for each test, so each one works in its own temporary folder and can
// reuse names such as p.aud.
class AudCli : public ::testing::Test {
protected:
    fs::path at(const std::string& name) const { return dir_ / name; }

    // Runs tublo-aud with `args` (already quoted where needed) and collects its output.
    Result aud(const std::string& args) {
        // Both streams go to files named stdout and stderr in the test folder, so tests must not
        // use these names for their own data. The redirection truncates them, so a Result never
        // holds text from an earlier run.
        const int code = tublo_test::run_shell(tublo_test::shell_quote(TUBLO_AUD_EXE) + " " + args + " >" +
                                               q("stdout") + " 2>" + q("stderr"));
        return {code, read_text(at("stdout")), read_text(at("stderr"))};
    }

    std::string q(const std::string& name) const { return tublo_test::shell_quote(at(name).string()); }

    tublo_test::TempFolder folder_;
    // Initialised from folder_, so it must stay declared after it.
    const fs::path& dir_ = folder_.path();
};

// Builds the expected bytes of one pack entry. The size is given apart from the data so that the
// damage tests can declare a length that does not match.
std::string entry(const std::string& name, int32_t size, const std::string& data) {
    uint8_t raw[aud::kHeaderSize];
    aud::encode_header({name, size, 0}, raw);
    // The length is passed explicitly because a header can contain zero bytes, which would
    // otherwise end the string early.
    return std::string(reinterpret_cast<char*>(raw), sizeof raw) + data;
}

TEST_F(AudCli, BuildListExtractRoundTrip) {
    // 300 needs more than one byte in the size field, and twelve_c.wav has exactly twelve
    // characters, the longest name used in a build that must succeed.
    const std::string ow = "RIFF ow samples", twelve(300, '\x7F');
    folder_.write("ow.wav", ow);
    folder_.write("twelve_c.wav", twelve);
    folder_.write("empty", "");
    Result r = aud("build " + q("p.aud") + " " + q("ow.wav") + " " + q("twelve_c.wav") + " " + q("empty"));
    ASSERT_EQ(r.code, 0) << r.err;
    // Entries must follow the order of the command line, with the folder stripped from each name.
    EXPECT_EQ(read_text(at("p.aud")),
              entry("ow.wav", 15, ow) + entry("twelve_c.wav", 300, twelve) + entry("empty", 0, ""));

    r = aud("list " + q("p.aud"));
    ASSERT_EQ(r.code, 0) << r.err;
    // The last column is the entry's offset: with 18-byte headers, the second starts at 18 + 15 =
    // 33 and the third at 33 + 18 + 300 = 351.
    EXPECT_EQ(r.out,
              "ow.wav                15   0          0\n"
              "twelve_c.wav         300   0         33\n"
              "empty                  0   0        351\n");

    // The same output file is used each time. The empty entry comes last, so it passes only if
    // extraction replaces the 300 bytes already there.
    for (const auto& [name, bytes] :
         {std::pair<std::string, std::string>{"ow.wav", ow}, {"twelve_c.wav", twelve}, {"empty", ""}}) {
        r = aud("extract " + q("p.aud") + " " + name + " " + q("out"));
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
        EXPECT_EQ(read_text(at("out")), bytes) << name;
    }
}

TEST_F(AudCli, ExtractMatchesExactNameFirstEntryWins) {
    // Written by hand because the build command refuses two inputs with the same name.
    folder_.write("p.aud", entry("ow.wav", 3, "one") + entry("ow.wav", 3, "two"));
    Result r = aud("extract " + q("p.aud") + " ow.wav " + q("out"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_text(at("out")), "one");
    // A different case, a mere prefix and an absent name must all miss. They write to out2, since
    // out already exists from the successful extraction.
    for (const char* other : {"OW.WAV", "ow", "gun.wav"}) {
        r = aud("extract " + q("p.aud") + " " + other + " " + q("out2"));
        EXPECT_EQ(r.code, 1) << other;
        EXPECT_NE(r.err.find(other), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(at("out2")));
    }
}

TEST_F(AudCli, RefusedBuildsLeaveNoPack) {
    folder_.write("ok.wav", "x");
    folder_.write("thirteen.wavx", "x");
    fs::create_directories(at("sub"));
    // Differs from the first ok.wav only by folder, so both would get the same entry name.
    folder_.write("sub/ok.wav", "y");
    // Over the largest entry size; sparse, so it costs no disk.
    std::ofstream(at("huge.wav"), std::ios::binary).close();
    // 0x80000000 is 2147483648, one more than a signed 32-bit size can hold.
    fs::resize_file(at("huge.wav"), 0x80000000ull);
    // Three cases put a good file before the bad one, so the refusal must also hold once an
    // acceptable input has been given.
    const struct {
        std::string files, named;
    } cases[] = {
        {q("ok.wav") + " " + q("thirteen.wavx"), "thirteen.wavx"},
        {q("ok.wav") + " " + q("sub/ok.wav"), "ok.wav"},
        {q("ok.wav") + " " + q("missing.wav"), "missing.wav"},
        {q("huge.wav"), "huge.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const Result r = aud("build " + q("p.aud") + " " + c.files);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(at("p.aud")));
    }
}

TEST_F(AudCli, DamagedPacksListGoodEntriesThenFail) {
    const std::string good = entry("ow.wav", 4, "abcd");  // 22 bytes
    // Each pack breaks at its second entry: half of the 18-byte header, a size of -1, or 1000
    // bytes claimed with 4 present.
    const struct {
        const char* what;
        std::string pack;
    } cases[] = {
        {"header cut short", good + entry("gun.wav", 4, "").substr(0, 9)},
        {"negative size", good + entry("gun.wav", -1, "abcd")},
        {"size past the end", good + entry("gun.wav", 1000, "abcd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.write("bad.aud", c.pack);
        Result r = aud("list " + q("bad.aud"));
        EXPECT_EQ(r.code, 1);
        // The good entry is still listed on standard output; the exit code and the error text
        // alone tell of the damage.
        EXPECT_EQ(r.out, "ow.wav                 4   0          0\n");
        EXPECT_NE(r.err.find("offset 22"), std::string::npos) << r.err;

        r = aud("extract " + q("bad.aud") + " gun.wav " + q("out"));
        EXPECT_EQ(r.code, 1);
        // The error must give the offset of the broken entry, where the walk stopped, and not just
        // say that the name was not found.
        EXPECT_NE(r.err.find("offset 22"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(at("out")));

        // An entry before the break is whole, and the game's loader would find it too.
        r = aud("extract " + q("bad.aud") + " ow.wav " + q("out"));
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(read_text(at("out")), "abcd");
        // Without this, the next case would find the old file and fail its check that nothing was
        // written.
        fs::remove(at("out"));
    }
}

TEST_F(AudCli, UsageAndIoErrors) {
    // Misuse of the command line exits with 2, whereas a well-formed command that fails on its
    // files exits with 1, as in the last check.
    for (const char* args : {"", "pack", "build only_out", "list", "list a b", "extract p.aud name"}) {
        const Result r = aud(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << args;
    }
    const Result r = aud("list " + q("nothing.aud"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("nothing.aud"), std::string::npos);
}

}  // namespace
