// The game's file reading: _read in text mode (carriage returns dropped, 0x1A ends the
// data) and binary mode, read in chunks of every size, across the read buffer's boundaries
// too; the handle table; _lopen/_lread; names found without regard to case or slash
// direction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/buffered_file.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        return folder_.write(name, bytes);
    }

    tublo_test::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

// Everything _read gives, `chunk` bytes at a time, until it reports the end.
std::string read_all(int fd, unsigned chunk) {
    std::string out;
    std::vector<char> buffer(chunk);
    for (int n; (n = _read(fd, buffer.data(), chunk)) > 0;) out.append(buffer.data(), n);
    return out;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    int mode;
    std::string expected;
};

TEST_F(FilesTest, TextModeDropsCarriageReturnsAndStopsAtCtrlZ) {
    const ReadCase cases[] = {
        {"crlf", "a\r\nbc\r\n", 0, "a\nbc\n"},
        {"lf", "a\nb", _O_TEXT, "a\nb"},
        {"lone_cr", "a\rb\r\r\nc", _O_TEXT, "ab\nc"},
        {"only_crs", "\r\r\r", _O_TEXT, ""},
        {"ctrl_z",
         "ab\r\n\x1A"
         "cd\r\n",
         _O_TEXT, "ab\n"},
        {"ctrl_z_first",
         "\x1A"
         "abc",
         _O_TEXT, ""},
        {"cr_then_ctrl_z", "a\r\x1A\r\nb", _O_TEXT, "a"},
        {"binary_raw",
         "a\r\n\x1A"
         "b\r",
         _O_BINARY,
         "a\r\n\x1A"
         "b\r"},
        {"empty", "", _O_TEXT, ""},
    };
    for (const ReadCase& c : cases) {
        std::string path = write(std::string(c.name) + ".txt", c.bytes);
        for (unsigned chunk : {1u, 2u, 3u, 7u, 4096u}) {
            int fd = _open(path.c_str(), _O_RDONLY | c.mode);
            ASSERT_GE(fd, 0) << c.name;
            EXPECT_EQ(read_all(fd, chunk), c.expected) << c.name << " in chunks of " << chunk;
            char byte;
            EXPECT_EQ(_read(fd, &byte, 1), 0) << c.name << ": every later read reports the end";
            EXPECT_EQ(_close(fd), 0);
        }
    }
}

// What text mode makes of `bytes`: every carriage return dropped, nothing from a 0x1A on.
std::string as_text(const std::string& bytes) {
    std::string text;
    for (char c : bytes.substr(0, bytes.find('\x1A')))
        if (c != '\r') text += c;
    return text;
}

// Reads are served from a buffer of kReadAhead bytes per handle, and a sparse file's hole
// is filled in without reading it: whatever the sizes asked for, one after another, the
// bytes come as the file holds them. In the first file carriage returns sit on both sides
// of each buffer boundary, a run of them spans one, and a 0x1A lies past the second; the
// second has a hole of fifteen buffers and more between data with carriage returns and a 0x1A.
TEST_F(FilesTest, ReadsOfEverySizeAcrossTheBufferBoundariesAndHoles) {
    constexpr size_t B = tublo::files::kReadAhead;
    std::string patterned(3 * B + 100, '\0');
    for (size_t i = 0; i < patterned.size(); ++i) patterned[i] = static_cast<char>('a' + i % 23);
    for (size_t at : {B - 1, B, 2 * B - 2, 2 * B + 1}) patterned[at] = '\r';
    for (size_t at = B + B / 2 - 3; at < B + B / 2 + 3; ++at) patterned[at] = '\r';  // a run inside
    patterned[2 * B + 7] = '\x1A';
    write("boundaries.txt", patterned);

    const std::string head = patterned.substr(0, 5000), tail = "x\r\ny\r\n\x1Az";
    const std::string sparse_path = write("sparse.txt", head);
    // Large enough to be asked about its holes; the tail starts a disk block, where the hole ends.
    const size_t hole_end = tublo::files::kHolesWorthAsking;
    fs::resize_file(sparse_path, hole_end);
    std::ofstream(sparse_path, std::ios::binary | std::ios::app) << tail;
    const std::string sparse = head + std::string(hole_end - head.size(), '\0') + tail;

    const struct {
        const char* what;
        std::vector<unsigned> sizes;  // asked in turn, over and over, until a read gives 0
    } cases[] = {
        {"one byte at a time", {1}},
        {"a buffer less one", {static_cast<unsigned>(B - 1)}},
        {"a buffer exactly", {static_cast<unsigned>(B)}},
        {"a buffer and one", {static_cast<unsigned>(B + 1)}},
        {"the whole file in one", {static_cast<unsigned>(17 * B)}},
        {"small and large mixed", {1, 3, static_cast<unsigned>(B + 2), 1, 7, static_cast<unsigned>(2 * B)}},
        {"odd sizes", {5, 11, 1, 4093}},
    };
    for (const auto& [name, bytes] : {std::pair<const char*, const std::string&>{"boundaries.txt", patterned},
                                      std::pair<const char*, const std::string&>{"sparse.txt", sparse}}) {
        const std::string path = (dir_ / name).string();
        for (const auto& c : cases) {
            for (const bool binary : {false, true}) {
                const int fd = _open(path.c_str(), _O_RDONLY | (binary ? _O_BINARY : _O_TEXT));
                ASSERT_GE(fd, 0);
                std::string got;
                std::vector<char> buffer(17 * B);
                bool short_read = false;  // a read gave less than asked: that was the end
                for (size_t i = 0;; ++i) {
                    const unsigned size = c.sizes[i % c.sizes.size()];
                    const int n = _read(fd, buffer.data(), size);
                    ASSERT_GE(n, 0) << name << ", " << c.what;
                    ASSERT_LE(static_cast<unsigned>(n), size) << name << ", " << c.what;
                    if (n == 0) break;
                    ASSERT_FALSE(short_read) << name << ", " << c.what << ": bytes after a short read";
                    short_read = static_cast<unsigned>(n) < size;
                    got.append(buffer.data(), static_cast<size_t>(n));
                }
                EXPECT_EQ(got, binary ? bytes : as_text(bytes))
                    << name << ", " << c.what << (binary ? ", binary" : ", text");
                EXPECT_EQ(_close(fd), 0);
            }
        }
        // _lread reads through the same buffers.
        const HFILE f = _lopen(path.c_str(), OF_READ);
        std::string got;
        char byte;
        while (_lread(f, &byte, 1) == 1) got += byte;
        EXPECT_EQ(got, bytes) << name;
        EXPECT_EQ(_lclose(f), 0);
    }
}

TEST_F(FilesTest, ATextReadIsNeverShortOfTheEndBecauseOfCarriageReturns) {
    std::string path = write("many_crs.txt", std::string(100, '\r') + "xy");
    int fd = _open(path.c_str(), _O_RDONLY);
    char buffer[4] = {};
    EXPECT_EQ(_read(fd, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "xy");
    _close(fd);
}

TEST_F(FilesTest, HandleTableRefusesWhatIsNotOpen) {
    std::string path = write("data.bin", "0123456789");
    std::vector<int> handles;
    for (int i = 0; i < 16; ++i) {
        int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
        ASSERT_GE(fd, 0) << "16 files open at once";
        for (int other : handles) EXPECT_NE(fd, other);
        handles.push_back(fd);
    }
    char buffer[4];
    EXPECT_EQ(_read(handles[15], buffer, 4), 4);
    for (int fd : handles) EXPECT_EQ(_close(fd), 0);
    EXPECT_EQ(_close(handles[0]), -1) << "closed twice";
    EXPECT_EQ(_read(handles[0], buffer, 4), -1);
    EXPECT_EQ(_read(-1, buffer, 4), -1);
    EXPECT_EQ(_read(1000, buffer, 4), -1);
    EXPECT_EQ(_open((dir_ / "missing.txt").c_str(), _O_RDONLY), -1);
    EXPECT_EQ(_open(dir_.c_str(), _O_RDONLY), -1) << "a folder is not a file";
    EXPECT_EQ(_open(path.c_str(), _O_WRONLY), -1) << "reading only";
    EXPECT_EQ(_open(nullptr, _O_RDONLY), -1);
}

TEST_F(FilesTest, OldStyleCallsReadRawBytes) {
    std::string path = write("sprite.bmp", std::string("BM\r\n\x1A\0z", 7));
    HFILE f = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buffer[16];
    ASSERT_EQ(_lread(f, buffer, sizeof buffer), 7u);
    EXPECT_EQ(std::string(buffer, 7), std::string("BM\r\n\x1A\0z", 7));
    EXPECT_EQ(_lread(f, buffer, sizeof buffer), 0u);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(_lread(f, buffer, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lopen((dir_ / "none.bmp").c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(path.c_str(), OF_WRITE), HFILE_ERROR);
}

TEST_F(FilesTest, NamesMatchWithoutRegardToCaseOrSlashes) {
    write("Music/TUBLO.MID", "MThd");
    std::string asked = (dir_ / "music\\tublo.mid").string();
    int fd = _open(asked.c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_all(fd, 16), "MThd");
    _close(fd);
}

}  // namespace
