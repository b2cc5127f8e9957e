#pragma once
// The process id a leftover file or folder carries in its name, and whether that process is
// gone: what decides that a temporary file or a print folder may be removed. No Qt.
#include <string_view>

// Reads "<digits>-<tail>" from `text`: 1 to 10 digits of a positive process id, then '-'.
// True with `pid` set to the digits and `tail` to what follows the '-'; otherwise false, and
// neither is changed.
bool SplitProcessId(std::string_view text, long& pid, std::string_view& tail);

// True when no process `pid` runs: never for this process, nor for one that runs but may not
// be signalled (EPERM).
bool ProcessIsGone(long pid);
