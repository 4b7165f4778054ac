// Running a tool the way a user would, from a shell: the exit code it ends with, and words
// quoted for the command line. What it prints goes where the command redirects it.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace tublo_test {

// The command's exit code, or -1 when it did not exit normally (a signal, no shell).
inline int run_shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `word` in single quotes; a quote inside it is closed, escaped and reopened.
inline std::string shell_quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace tublo_test
