// Made-up files (files/views.h) as the game's file calls meet them: a view's bytes in text
// and binary mode through _open and _lopen, in place of the file on disk, under any case or
// slash; a view giving nothing is a missing file; its bytes are asked for at every open; the
// layer's reset forgets it; fopen still reads the disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "files/views.h"
#include "fresh_start.h"
#include "temp_folder.h"

namespace {

using tublo::files::set_view;

class Views : public ::testing::Test {
protected:
    void SetUp() override {
        tublo_test::fresh_start();
        dir_.write("levels.dat", "on disk\n");
    }
    void TearDown() override { tublo_test::fresh_start(); }
    tublo_test::WorkingFolder dir_;
};

// All that a read of `name` through _open gives in that mode; "missing" when the open fails.
std::string open_and_read(const char* name, int mode) {
    const int fd = _open(name, _O_RDONLY | mode);
    if (fd < 0) return "missing";
    std::string out;
    char chunk[7];
    for (int n; (n = _read(fd, chunk, sizeof chunk)) > 0;) out.append(chunk, n);
    _close(fd);
    return out;
}

std::string lopen_and_read(const char* name) {
    const HFILE fh = _lopen(name, OF_READ);
    if (fh == HFILE_ERROR) return "missing";
    char bytes[64];
    const UINT n = _lread(fh, bytes, sizeof bytes);
    _lclose(fh);
    return std::string(bytes, n == static_cast<UINT>(HFILE_ERROR) ? 0 : n);
}

TEST_F(Views, ServeTheirBytesInPlaceOfTheFileUnderAnyCase) {
    const std::string made = std::string("!0 made\r\nup\x1a after", 19);
    set_view("Levels.DAT", [made] { return std::optional<std::string>(made); });
    EXPECT_EQ("!0 made\nup", open_and_read("levels.dat", _O_TEXT));  // text mode reads it as a file
    EXPECT_EQ(made, open_and_read("LEVELS.DAT", _O_BINARY));
    EXPECT_EQ(made, lopen_and_read("levels.dat"));
    EXPECT_EQ("missing", open_and_read("levels.da", _O_BINARY));
    set_view("maps\\one.dat", [] { return std::optional<std::string>("one"); });
    EXPECT_EQ("one", open_and_read("MAPS//one.dat", _O_BINARY));
    // The C runtime's fopen is not one of the game's level readers: it still finds the disk.
    std::FILE* f = std::fopen("levels.dat", "rb");
    ASSERT_NE(nullptr, f);
    char head[7] = {};
    EXPECT_EQ(7u, std::fread(head, 1, 7, f));
    std::fclose(f);
    EXPECT_EQ("on disk", std::string(head, 7));
}

TEST_F(Views, AreAskedAtEveryOpenAndNothingIsAMissingFile) {
    int opens = 0;
    set_view("levels.dat", [&opens]() -> std::optional<std::string> {
        ++opens;
        if (opens == 2) return std::nullopt;
        return "open " + std::to_string(opens);
    });
    EXPECT_EQ("open 1", open_and_read("levels.dat", _O_TEXT));
    EXPECT_EQ("missing", open_and_read("levels.dat", _O_TEXT));  // the disk's file stays hidden
    EXPECT_EQ("open 3", open_and_read("levels.dat", _O_TEXT));
    set_view("LEVELS.dat", [] { return std::optional<std::string>(""); });  // replaces the first
    EXPECT_EQ("", open_and_read("levels.dat", _O_TEXT));
    EXPECT_EQ(3, opens);
}

TEST_F(Views, TheLayersResetForgetsThem) {
    set_view("levels.dat", [] { return std::optional<std::string>("made up"); });
    tublo_test::fresh_start();
    EXPECT_EQ("on disk\n", open_and_read("levels.dat", _O_TEXT));
}

}  // namespace
