// The headless host's trace, captured while a TraceCapture lives (from its construction
// until stop() or its end) into a temporary file: the whole text with its frame numbers,
// or the lines without them. Start it after tublo_test::fresh_start(), which switches the trace off.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "headless.h"

namespace tublo_test {

class TraceCapture {
public:
    TraceCapture() : file_(std::tmpfile()) { headless::set_trace(file_); }
    ~TraceCapture() {
        stop();
        if (file_) std::fclose(file_);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    void stop() { headless::set_trace(nullptr); }

    // Every line so far, each "<frame> <event>\n"; "" when no temporary file could be made.
    std::string text() const {
        std::string out;
        if (!file_) return out;
        headless::flush_trace();  // lines still held for a frame not yet presented
        std::fflush(file_);
        std::rewind(file_);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) out.append(buf, n);
        std::fseek(file_, 0, SEEK_END);  // later lines go after these
        return out;
    }
    // Every line so far without its frame number and line feed.
    std::vector<std::string> events() const {
        std::vector<std::string> lines;
        const std::string all = text();
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('\n', at);
            if (end == std::string::npos) end = all.size();
            const std::string line = all.substr(at, end - at);
            const size_t space = line.find(' ');
            lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
            at = end + 1;
        }
        return lines;
    }

private:
    std::FILE* file_;
};

// The trace events written while `body` runs, without their frame numbers.
template <typename Body>
std::vector<std::string> traced(Body body) {
    TraceCapture capture;
    body();
    capture.stop();
    return capture.events();
}

}  // namespace tublo_test
