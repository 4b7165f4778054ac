// Running tublo-level as a level maker would, from a shell in a scratch folder, and the small
// levels its tests are made of.
#pragma once
#include <string>

#include "level_writer.h"
#include "run_program.h"
#include "temp_folder.h"

namespace level_test {

struct Result {
    int code;
    std::string out, err;
};

// A scratch folder that is the working directory of each run.
class Folder : public tublo_test::TempFolder {
public:
    // tublo-level with `args` (quoted where they need it), run in the folder.
    Result level_tool(const std::string& args, const std::string& env = "") const {
        const std::string command = "cd " + tublo_test::shell_quote(path().string()) + " && " + env + " " +
                                    tublo_test::shell_quote(TUBLO_LEVEL_EXE) + " " + args +
                                    " >stdout 2>stderr";
        const int code = tublo_test::run_shell(command);
        return {code, tublo_test::read_text(file("stdout")), tublo_test::read_text(file("stderr"))};
    }
};

// Level `number`, `width` columns: sky, grass on row 13, stone on row 14, nothing placed; its
// header "!N level" is line 1 of a file that starts with it, so tile row r is line 2 + r,
// monster row r line 17 + r and pickup row r line 32 + r.
inline tublo_test::LevelText flat(int number = 0, int width = 21) {
    tublo_test::LevelText level(number, width, '0');
    level.tiles[13] = std::string(width, 'a');
    level.tiles[14] = std::string(width, 'b');
    return level;
}

}  // namespace level_test
