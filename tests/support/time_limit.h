// Running a call that must not block in a child process with a time limit, so that a call
// which hangs (an open waiting for ever on a named pipe) fails its test instead of hanging
// the whole program. The child gets a copy of the process as it is, file table included;
// what it changes is lost with it. No test framework here.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace tublo_test {

constexpr int kTimedOut = -1;

// The exit code of `body()` (an int from 0 to 255) run in a child process, kTimedOut when
// it was still running after `seconds` (it is killed then), -2 when it ended by a signal
// or no child could be made.
template <class Body>
int exit_code_within(int seconds, Body body) {
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    if (child == 0) _exit(body());
    if (child < 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return kTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

}  // namespace tublo_test
