// The resource compiler and the resource calls over what it made: this program is built
// with the table tublo-rc compiled from fixtures/fixture.rc (not the game's), so it checks
// what the table holds, FindResourceA's name rules, LoadIconA, and tublo-rc's errors.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fresh_start.h"
#include "headless.h"
#include "resource_table.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Expected bytes are read from the same fixture files the script names, so a changed fixture needs
// no edit here.
std::vector<unsigned char> file_bytes(const std::string& name) {
    return tublo_test::read_bytes(std::string(FIXTURE_DIR) + "/" + name);
}

// Copies the entry's bytes into a vector so that one comparison checks both length and content.
std::vector<unsigned char> held(const tublo::ResourceEntry& e) { return {e.data, e.data + e.size}; }

TEST(ResourceCompiler, TableHoldsEveryStatementTheScriptKeeps) {
    // This has to be an ASSERT: the checks below index entries 0 to 3 directly and would read past
    // the end of a shorter table.
    ASSERT_EQ(tublo::resource_count, 4u) << "the #else and #ifdef branches are left out";
    const tublo::ResourceEntry* t = tublo::resource_table;
    std::vector<unsigned char> bmp = file_bytes("tiny.bmp");
    // The device-independent bitmap starts right after the BITMAPFILEHEADER, at offset 14, and
    // that is the part Windows keeps as an RT_BITMAP resource.
    std::vector<unsigned char> dib(bmp.begin() + 14, bmp.end());

    // Types are compared as plain numbers: 2 is RT_BITMAP, 14 RT_GROUP_ICON and 10 RT_RCDATA. The
    // order of entries matters too, since the lookup test below refers to them by index.
    EXPECT_EQ(t[0].type, 2);
    EXPECT_STREQ(t[0].name, "IDB_TINY");
    EXPECT_EQ(held(t[0]), dib) << "a bitmap leaves out its 14-byte file header";

    EXPECT_EQ(t[1].type, 2);
    EXPECT_EQ(t[1].name, nullptr) << "IDB_NUMBERED is #defined: a numbered resource";
    EXPECT_EQ(t[1].id, 7);
    EXPECT_EQ(held(t[1]), dib);

    EXPECT_EQ(t[2].type, 14);
    EXPECT_EQ(t[2].name, nullptr);
    EXPECT_EQ(t[2].id, 300) << "the id comes from the #included header";
    EXPECT_EQ(held(t[2]), file_bytes("tiny.ico")) << "an icon keeps the whole file";

    EXPECT_EQ(t[3].type, 10);
    EXPECT_STREQ(t[3].name, "NOTES");
    EXPECT_EQ(held(t[3]), file_bytes("sub/notes.txt"));
}

// One FindResourceA call and its expected result. `id` is ignored when `name` is set, so named
// rows leave it at 0.
struct Lookup {
    const char* name;  // null: look up by `id` with MAKEINTRESOURCE
    int id;
    LPCSTR type;
    // Otherwise the position in tublo::resource_table, so reordering the fixture script means
    // renumbering these.
    int found_index;  // -1: not found
};

TEST(Resources, FindResourceMatchesNamesWithoutCaseAndIdsBothWays) {
    // A '#' followed by digits is the text form of a number, for types as well as names: "#7"
    // finds id 7 and type "#2" equals RT_BITMAP. "#30x" is not all digits, so it finds nothing
    // rather than id 30. A right name or id under the wrong type also finds nothing.
    const Lookup cases[] = {
        {"IDB_TINY", 0, RT_BITMAP, 0},
        {"idb_tiny", 0, RT_BITMAP, 0},
        {"IDB_Tiny", 0, RT_BITMAP, 0},
        {nullptr, 7, RT_BITMAP, 1},
        {"#7", 0, RT_BITMAP, 1},
        {nullptr, 300, RT_GROUP_ICON, 2},
        {"#300", 0, RT_GROUP_ICON, 2},
        {"Notes", 0, MAKEINTRESOURCEA(10), 3},
        {"IDB_TINY", 0, RT_ICON, -1},
        {nullptr, 300, RT_BITMAP, -1},
        {"IDB_TINYX", 0, RT_BITMAP, -1},
        {"#30x", 0, RT_GROUP_ICON, -1},
        {"IDB_NUMBERED", 0, RT_BITMAP, -1},  // numbered, not named
        {"IDB_TINY", 0, "#2", 0},
    };
    for (const Lookup& c : cases) {
        LPCSTR name = c.name ? c.name : MAKEINTRESOURCEA(c.id);
        std::string what = c.name ? c.name : "id " + std::to_string(c.id);
        HRSRC res = FindResourceA(GetModuleHandleA(nullptr), name, c.type);
        // Misses stop here, because -1 must not be used as an index into the table.
        if (c.found_index < 0) {
            EXPECT_EQ(res, nullptr) << what;
            continue;
        }
        const tublo::ResourceEntry& e = tublo::resource_table[c.found_index];
        ASSERT_NE(res, nullptr) << what;
        HGLOBAL loaded = LoadResource(nullptr, res);
        // Compares addresses, not contents: the locked pointer must be the table's own data, not a
        // copy of it.
        EXPECT_EQ(LockResource(loaded), e.data) << what;
        EXPECT_EQ(SizeofResource(nullptr, res), e.size) << what;
    }
    // A made-up handle that is neither null nor this program's module.
    HMODULE other = reinterpret_cast<HMODULE>(0x12340000);
    EXPECT_EQ(FindResourceA(other, "IDB_TINY", RT_BITMAP), nullptr) << "only our module has resources";
    EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(0x1000)), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

// wasm keeps static strings near address 1 KiB: a small address is still a name, and every
// number MAKEINTRESOURCE makes comes back whole.
TEST(Resources, ANumberIsWhatMakeIntResourceMadeNotASmallAddress) {
    // A plain test of whether the value fits in 16 bits would take 0x400 and 0xFFFF for numbers.
    // 0xFFFF and 0x10000 sit on either side of that limit, and neither may count as one.
    for (uintptr_t address : {uintptr_t{0x400}, uintptr_t{0x1}, uintptr_t{0xFFFF}, uintptr_t{0x10000}})
        EXPECT_FALSE(IS_INTRESOURCE(reinterpret_cast<LPCSTR>(address))) << "address " << address;
    EXPECT_FALSE(IS_INTRESOURCE(nullptr));
    EXPECT_FALSE(IS_INTRESOURCE("IDB_TINY"));
    for (int id : {0, 1, 7, 300, 0xC000, 0xFFFF}) {
        LPCSTR number = MAKEINTRESOURCEA(id);
        EXPECT_TRUE(IS_INTRESOURCE(number)) << id;
        // The id is read back from the low word of the pointer value, whatever the upper bits
        // hold.
        EXPECT_EQ(static_cast<WORD>(reinterpret_cast<uintptr_t>(number)), id);
    }
    // 0x10007 loses everything above its low 16 bits and becomes 7, which is why the next lookup
    // finds the numbered bitmap.
    EXPECT_EQ(MAKEINTRESOURCEA(0x10007), MAKEINTRESOURCEA(7)) << "a number is one word";
    EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(0x10007), RT_BITMAP), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, nullptr), nullptr) << "null is no cursor and is not read";
}

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST(Resources, LoadIconDecodesTheIconResourceAndTheWindowGetsIt) {
    tublo_test::fresh_start();
    HINSTANCE self = GetModuleHandleA(nullptr);
    HICON icon = LoadIconA(self, MAKEINTRESOURCEA(300));
    ASSERT_NE(icon, nullptr);
    // Both spellings of the number lead to the same resource, so the very same handle must come
    // back, not just an equal picture.
    EXPECT_EQ(LoadIconA(self, "#300"), icon) << "an icon resource is loaded once and shared";
    EXPECT_EQ(LoadIconA(self, MAKEINTRESOURCEA(301)), nullptr);
    EXPECT_EQ(LoadIconA(self, "IDB_TINY"), nullptr) << "a bitmap is not an icon";

    WNDCLASSA wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = self;
    wc.hIcon = icon;
    wc.lpszClassName = "ICONTEST";
    ASSERT_NE(RegisterClassA(&wc), 0);
    ASSERT_NE(CreateWindowExA(0, "icontest", "t", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, self, nullptr),
              nullptr)
        << "class names match without regard to case";
    // CreateWindowExA was given no icon, so the width of 2 can only have come through the class's
    // hIcon.
    EXPECT_EQ(headless::window_icon_width(), 2);
}

// ---- tublo-rc's errors --------------------------------------------------------------------

struct BadScript {
    // Only labels failures; it plays no part in the run.
    const char* name;
    std::string script;
    const char* message;  // part of what tublo-rc says after "bad.rc:<line>: error: "
    int line;
};

class ResourceCompilerErrors : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(fs::path(FIXTURE_DIR) / "tiny.bmp", dir_ / "tiny.bmp",
                      fs::copy_options::overwrite_existing);
        // 62 bytes, longer than the headers of an ordinary BMP, so it is the missing "BM"
        // signature that gets it refused and not its length.
        write("notbmp.bmp", "XX" + std::string(60, '\0'));
        // The first 40 bytes keep the "BM" signature but end before the 54 bytes that the file
        // header and a BITMAPINFOHEADER take. The temporary vector lives until the end of this
        // statement, long enough for the string to copy from it.
        std::string truncated(reinterpret_cast<const char*>(file_bytes("tiny.bmp").data()), 40);
        write("short.bmp", truncated);
        // A folder where a script expects a file, for the folder_as_file case.
        fs::create_directories(dir_ / "sub");
    }
    void write(const std::string& name, const std::string& text) { folder_.write(name, text); }

    // Runs tublo-rc; returns its exit code and what it printed.
    int run(const std::string& script, std::string* output) {
        write("bad.rc", script);
        using tublo_test::shell_quote;
        // Standard output and error both go to said.txt, so a message is found whichever stream it
        // was printed on. The text is appended to `output`, so callers pass an empty string for
        // each run.
        const int code =
            tublo_test::run_shell(shell_quote(TUBLO_RC) + " " + shell_quote((dir_ / "bad.rc").string()) +
                                  " " + shell_quote((dir_ / "out.cpp").string()) + " >" +
                                  shell_quote((dir_ / "said.txt").string()) + " 2>&1");
        *output += tublo_test::read_text(dir_ / "said.txt");
        return code;
    }

    // Must stay declared before dir_, which is bound to this object's path: members are
    // initialised in order of declaration.
    tublo_test::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

TEST_F(ResourceCompilerErrors, EachNamesTheFileAndLineAndExitsWithOne) {
    const BadScript cases[] = {
        {"unknown_type", "// ok\nA BITMAP \"tiny.bmp\"\nS STRINGTABLE \"x\"\n", "unsupported resource type",
         3},
        {"missing_file", "\nA BITMAP \"none.bmp\"\n", "cannot read", 2},
        {"not_a_bmp", "A BITMAP \"notbmp.bmp\"\n", "not a BMP file", 1},
        {"truncated_bmp", "A BITMAP \"short.bmp\"\n", "truncated", 1},
        {"duplicate_name", "a BITMAP \"tiny.bmp\"\nA BITMAP \"tiny.bmp\"\n", "defined twice", 2},
        {"bad_id", "0 BITMAP \"tiny.bmp\"\n", "not 1 to 65535", 1},
        {"no_file_name", "A BITMAP\n", "expected a quoted file name", 1},
        {"unterminated_string", "A BITMAP \"tiny.bmp\n", "unterminated string", 1},
        {"unterminated_comment", "\n/* never closed\nA BITMAP \"tiny.bmp\"\n", "unterminated comment", 2},
        {"if_without_endif", "#ifdef X\nA BITMAP \"tiny.bmp\"\n", "#if without #endif", 1},
        {"endif_without_if", "A BITMAP \"tiny.bmp\"\n#endif\n", "#endif without #if", 2},
        {"error_directive", "#ifndef X\n#error no X\n#endif\n", "#error no X", 2},
        {"icon_not_ico", "1 ICON \"tiny.bmp\"\n", "not an icon file", 1},
        {"folder_as_file", "\nA RCDATA \"sub\"\n", "cannot read", 2},
    };
    for (const BadScript& c : cases) {
        std::string output;
        EXPECT_EQ(run(c.script, &output), 1) << c.name << ": " << output;
        std::string where = (dir_ / "bad.rc").string() + ":" + std::to_string(c.line) + ": error: ";
        EXPECT_NE(output.find(where), std::string::npos) << c.name << " said: " << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.name << " said: " << output;
        // All cases share one folder, so an output file left by one case would make the later ones
        // fail here as well.
        EXPECT_FALSE(fs::exists(dir_ / "out.cpp")) << c.name << ": no output after an error";
    }
}

// A script with nothing but a comment is valid. The generated source is checked as text, because
// the table linked into this program is the fixture's.
TEST_F(ResourceCompilerErrors, AnEmptyScriptMakesAnEmptyTable) {
    std::string output;
    ASSERT_EQ(run("// nothing here\n", &output), 0) << output;
    const std::string text = tublo_test::read_text(dir_ / "out.cpp");
    EXPECT_NE(text.find("resource_count = 0;"), std::string::npos) << text;
}

}  // namespace
