#pragma once
// Progress of a long run on a terminal. No Qt.
#include <chrono>
#include <cstddef>
#include <cstdio>

// Prints "rows done of total" on `out`, rewriting one line, but only when `terminal` is
// true and `delay` has passed since construction; Finish ends the line it started.
class ProgressLine {
public:
    ProgressLine(std::FILE* out, bool terminal, std::chrono::steady_clock::duration delay);
    void Update(std::size_t done, std::size_t total);
    void Finish();

private:
    std::FILE* out_;
    bool terminal_;
    std::chrono::steady_clock::time_point showFrom_;
    bool shown_ = false;
};
