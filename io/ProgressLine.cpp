/*
 * Reports a running row count on a stream. Update ignores calls until the delay is over, then
 * keeps the newest text and writes it over one terminal line or as a line of its own. Finish
 * relies on what Update recorded, so it comes last.
 */
#include "ProgressLine.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

ProgressLine::ProgressLine(std::FILE* out, bool terminal, std::chrono::steady_clock::duration delay, bool forced)
    : out_(out), terminal_(terminal), forced_(forced), showFrom_(std::chrono::steady_clock::now() + delay)
{
}

std::string ProgressLine::Text(std::size_t done, std::size_t total, int percent) const
{
    std::string text = "caseband: " + std::to_string(done);
    if (total != 0)
        text += " of " + std::to_string(total);
    // The singular needs an unknown total: "1 row", but "1 of 5 rows".
    text += done == 1 && total == 0 ? " row" : " rows";
    if (total == 0 && percent >= 0 && percent <= 100)
        text += " (" + std::to_string(percent) + "% of the input read)";
    return text;
}

void ProgressLine::Update(std::size_t done, std::size_t total, int percent)
{
    if ((!terminal_ && !forced_) || std::chrono::steady_clock::now() < showFrom_)
        return;
    // Stored before the one-second check below, so that a count held back there is left for Finish
    // to print.
    last_ = Text(done, total, percent);
    if (terminal_) {
        std::fprintf(out_, "\r%s", last_.c_str());
        shown_ = true;
    } else {
        const auto now = std::chrono::steady_clock::now();
        // Without shown_ the first line would be timed against the clock's epoch.
        if (shown_ && now - lastLine_ < std::chrono::seconds(1))
            return;
        std::fprintf(out_, "%s\n", last_.c_str());
        printed_ = last_;
        lastLine_ = now;
        shown_ = true;
    }
    std::fflush(out_);
}

void ProgressLine::Finish()
{
    if (!shown_)
        return;
    if (terminal_)
        std::fputc('\n', out_);
    else if (last_ != printed_)
        std::fprintf(out_, "%s\n", last_.c_str());
    std::fflush(out_);
    shown_ = false;
}

std::chrono::steady_clock::duration ProgressLine::DelayFromEnvironment(std::chrono::steady_clock::duration fallback)
{
    const char* text = std::getenv("CASEBAND_PROGRESS_DELAY");
    if (text == nullptr)
        return fallback;
    double seconds = -1;
    const char* end = text + std::strlen(text);
    // The whole string must be the number: "2.5" gives 2.5 seconds, while "2s" stops before the
    // end and gives the fallback. The negated comparison below also turns away NaN.
    const auto [stop, error] = std::from_chars(text, end, seconds);
    // A day is more than any table waits; anything else than a plain number keeps the default.
    if (error != std::errc() || stop != end || !(seconds >= 0) || seconds > 86400)
        return fallback;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}
