/*
 * Parses the process id in a leftover's name and asks the kernel whether that process still
 * exists.
 */
#include "ProcessIds.h"

#include <cerrno>
#include <signal.h>
#include <unistd.h>

bool SplitProcessId(std::string_view text, long& pid, std::string_view& tail)
{
    std::size_t digits = 0;
    long value = 0;
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + (text[digits] - '0');
        ++digits;
    }
    // An eleventh digit stops the loop and fails the '-' test here.
    if (digits == 0 || value <= 0 || digits == text.size() || text[digits] != '-')
        return false;
    pid = value;
    tail = text.substr(digits + 1);
    return true;
}

bool ProcessIsGone(long pid)
{
    // Signal 0 delivers nothing; it only tests for existence.
    return static_cast<pid_t>(pid) != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
