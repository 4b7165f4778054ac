// Runs tublo-replay as a player's session would run: in a scratch copy of a game folder,
// with a script, and collects its exit code, trace lines, state JSON and shots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "temp_folder.h"

namespace replay_test {

// A scratch game folder holding copies of the shipped data files (or none, for tests
// that build their own); removed when the object goes.
class GameDir : public tublo_test::TempFolder {
public:
    explicit GameDir(bool with_shipped_data = true);
    // Replaces `key`'s line in tublo.ini (or adds it).
    void set_setting(const std::string& key, const std::string& value) const;
};

struct Run {
    int exit_code = -1;
    std::vector<std::string> trace;  // lines without their line feed
    std::string stdout_text;
    std::string stderr_text;
    int count(const std::string& fragment) const;  // trace lines containing fragment
    bool has(const std::string& fragment) const { return count(fragment) > 0; }
    size_t index_of(const std::string& fragment) const;  // first line containing it, or npos
};

// Runs the script (text) in `dir` with the extra arguments (e.g. "--fail SetDisplayMode"), by
// tublo-replay or another build of it.
Run run_replay(const GameDir& dir, const std::string& script, const std::string& args = "",
               const std::string& program = TUBLO_REPLAY);

// Compares the shot with tests/tools/replay/golden/<golden_name>, allowing `tolerance` per colour
// channel (gtest failures name the first differing pixel); with TUBLO_UPDATE_GOLDEN=1 set,
// an exact comparison writes the golden image instead.
void expect_matches_golden(const std::string& shot, const std::string& golden_name, int tolerance = 0);

// A state JSON text (the runner's `state` command) parsed, its members in the order written.
// A text that is not JSON fails the test and gives a null value.
nlohmann::ordered_json parse_state(const std::string& json);

// Integer field `name` at the top level of a state JSON text, or of the object named
// `object` ("player", "Timer", "config"); INT32_MIN when absent or not a number.
long long json_int(const std::string& json, const std::string& name, const std::string& object = "");
// Boolean field `name` there; false when absent or not a boolean.
bool json_bool(const std::string& json, const std::string& name, const std::string& object = "");

}  // namespace replay_test
