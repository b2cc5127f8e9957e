#include "ProgressLine.h"

ProgressLine::ProgressLine(std::FILE* out, bool terminal, std::chrono::steady_clock::duration delay)
    : out_(out), terminal_(terminal), showFrom_(std::chrono::steady_clock::now() + delay)
{
}

void ProgressLine::Update(std::size_t done, std::size_t total)
{
    if (!terminal_ || std::chrono::steady_clock::now() < showFrom_)
        return;
    std::fprintf(out_, "\rcaseband: %zu of %zu rows", done, total);
    std::fflush(out_);
    shown_ = true;
}

void ProgressLine::Finish()
{
    if (shown_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        shown_ = false;
    }
}
