// Helpers for the tests that drive the game through tublo-replay: the tool run in a
// scratch copy of a game folder, and its exit code, trace, state and shots read back.
#include "replay_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "png_reader.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace replay_test {

// A file absent from the data folder is skipped without an error.
GameDir::GameDir(bool with_shipped_data) {
    if (!with_shipped_data) return;
    for (const char* name : {"levels.dat", "tublo.ini", "tublo.aud", "tublo.wav", "TUBLO.MID"}) {
        fs::path from = fs::path(TUBLO_SOURCE_DIR) / "data" / name;
        if (fs::exists(from)) fs::copy_file(from, path() / name);
    }
}

// Rebuilds the whole file line by line and writes it back; a key that stands on several lines is
// replaced on each.
void GameDir::set_setting(const std::string& key, const std::string& value) const {
    std::istringstream in(tublo_test::read_text(file("tublo.ini")));
    std::string out, line;
    bool done = false;
    while (std::getline(in, line)) {
        // The name ends at the first space, '=' or tab, so "depth = 16" matches the key depth;
        // without any of these the whole line is compared.
        std::string trimmed = line.substr(0, line.find_first_of(" =\t"));
        if (trimmed == key) {
            line = key + "=" + value;
            done = true;
        }
        // Every line gets a line feed here, so a key added after the loop starts on its own line
        // even if the file's last line had none.
        out += line + "\n";
    }
    if (!done) out += key + "=" + value + "\n";
    write("tublo.ini", out);
}

int Run::count(const std::string& fragment) const {
    int n = 0;
    for (const std::string& line : trace)
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

// The result must be checked against npos before it is used to index trace.
size_t Run::index_of(const std::string& fragment) const {
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i].find(fragment) != std::string::npos) return i;
    return std::string::npos;
}

Run run_replay(const GameDir& dir, const std::string& script, const std::string& args,
               const std::string& program) {
    dir.write("script.txt", script);
    std::string trace = dir.file("trace.txt");
    std::string out = dir.file("stdout.txt");
    std::string err = dir.file("stderr.txt");
    using tublo_test::shell_quote;
    Run run;
    // The cd makes relative names in the script, such as s.json, land in the scratch folder. args
    // goes in unquoted so the shell splits it into words; a value with spaces must bring its own
    // quotes.
    run.exit_code =
        tublo_test::run_shell("cd " + shell_quote(dir.path().string()) + " && SDL_AUDIODRIVER=dummy " +
                              shell_quote(program) + " --trace " + shell_quote(trace) + " " + args +
                              " script.txt >" + shell_quote(out) + " 2>" + shell_quote(err));
    std::istringstream lines(tublo_test::read_text(trace));
    for (std::string line; std::getline(lines, line);) run.trace.push_back(line);
    run.stdout_text = tublo_test::read_text(out);
    run.stderr_text = tublo_test::read_text(err);
    return run;
}

namespace {

// Largest difference of one colour channel between two pixels.
int channel_distance(uint32_t a, uint32_t b) {
    int most = 0;
    // Shifts 0, 8 and 16 cover the low three bytes; the top byte is ignored. 0x102030 against
    // 0x122E30 gives 0, 14 and 2, so the result is 14.
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        most = std::max(most, d < 0 ? -d : d);
    }
    return most;
}

}  // namespace

void expect_matches_golden(const std::string& shot, const std::string& golden_name, int tolerance) {
    const std::string folder = std::string(TUBLO_SOURCE_DIR) + "/tests/tools/replay/golden/";
    const std::string golden = folder + golden_name;
    // A comparison with a tolerance never overwrites the golden image. Only the variable's
    // presence is tested, not its value.
    if (std::getenv("TUBLO_UPDATE_GOLDEN") && tolerance == 0) {
        fs::create_directories(folder);
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        return;
    }
    std::vector<uint32_t> want = tublo_test::read_png(golden);
    ASSERT_EQ(want.size(), 640u * 480u)
        << "missing golden image " << golden << " (run with TUBLO_UPDATE_GOLDEN=1 to make it)";
    std::vector<uint32_t> got = tublo_test::read_png(shot);
    // A failed assert leaves only this function, so the calling test goes on. Equal sizes also
    // keep want[i] in range below.
    ASSERT_EQ(got.size(), want.size()) << shot << " was not shot";
    size_t differing = 0, first = got.size();
    for (size_t i = 0; i < got.size(); ++i) {
        if (channel_distance(got[i], want[i]) <= tolerance) continue;
        if (differing++ == 0) first = i;
    }
    // Index 1290 is reported as x 10, y 2, since 2 * 640 + 10 = 1290.
    EXPECT_EQ(differing, 0u) << "pixels differing from " << golden_name << ", the first at x " << first % 640
                             << " y " << first / 640;
}

nlohmann::ordered_json parse_state(const std::string& json) {
    // With exceptions off, bad text comes back as a discarded value, which is recorded as a
    // failure without ending the test.
    auto parsed = nlohmann::ordered_json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        ADD_FAILURE() << "not a JSON text: " << json.substr(0, 200);
        return nullptr;
    }
    return parsed;
}

namespace {

// The member `name` of the top level or of its object `object`; null when either is absent.
nlohmann::ordered_json member(const std::string& json, const std::string& name, const std::string& object) {
    const nlohmann::ordered_json state = parse_state(json);
    const nlohmann::ordered_json* scope = &state;
    if (!object.empty()) {
        // operator[] on a const object needs a key that exists, so contains must come first. Text
        // that did not parse is null here, not an object.
        if (!state.is_object() || !state.contains(object)) return nullptr;
        scope = &state[object];
    }
    if (!scope->is_object() || !scope->contains(name)) return nullptr;
    return (*scope)[name];
}

}  // namespace

long long json_int(const std::string& json, const std::string& name, const std::string& object) {
    const nlohmann::ordered_json value = member(json, name, object);
    // A number written as 3.0 is not an integer to the parser and gives INT32_MIN too.
    return value.is_number_integer() ? value.get<long long>() : INT32_MIN;
}

bool json_bool(const std::string& json, const std::string& name, const std::string& object) {
    const nlohmann::ordered_json value = member(json, name, object);
    // A missing field looks the same as a false one, so expecting false does not prove that the
    // field was written.
    return value.is_boolean() && value.get<bool>();
}

}  // namespace replay_test
