#pragma once
// Progress of a long run on standard error. No Qt.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

// Prints "rows done of total" (or "rows done" when the total is not known, with the share
// of the input read when `percent` is 0 to 100) on `out`, once `delay` has passed since
// construction. On a terminal it rewrites one line and Finish ends it; elsewhere (a file or
// a pipe, when `forced`) each report is a line of its own, at most one a second, and Finish
// prints the last count. Nothing at all when `out` is not a terminal and not `forced`.
class ProgressLine {
public:
    // The delay before progress shows on a terminal: `fallback`, or the seconds (a decimal
    // number of at least 0) that the environment variable CASEBAND_PROGRESS_DELAY gives.
    static std::chrono::steady_clock::duration DelayFromEnvironment(std::chrono::steady_clock::duration fallback);

    ProgressLine(std::FILE* out, bool terminal, std::chrono::steady_clock::duration delay, bool forced = false);
    void Update(std::size_t done, std::size_t total, int percent = -1);
    void Finish();

private:
    std::string Text(std::size_t done, std::size_t total, int percent) const;

    std::FILE* out_;
    bool terminal_;
    bool forced_;
    std::chrono::steady_clock::time_point showFrom_;
    std::chrono::steady_clock::time_point lastLine_{};
    bool shown_ = false;
    std::string last_;     // the last count reported
    std::string printed_;  // the last count printed as a line of its own
};
