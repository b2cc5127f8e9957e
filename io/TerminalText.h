#pragma once
// Text shown on a terminal made harmless: a terminal runs control characters (ESC starts
// sequences that retitle, clear or reprogram it), so user text echoed to one shows them
// instead. No Qt.
#include <string>
#include <string_view>

// `text` with every control character but tab and line feed shown visibly: C0 controls as
// caret notation ("^[" for ESC, "^M" for CR, "^@" for NUL), DEL as "^?", and C1 controls
// (U+0080 to U+009F) and bytes that are not UTF-8 as U+FFFD, the controls of text direction
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) by their names ("<U+202E>").
// Other text is unchanged.
std::string VisibleControls(std::string_view text);

// `text` as it may be written to the descriptor `fd`: VisibleControls when `fd` is a
// terminal, unchanged otherwise (files and pipes keep the bytes).
std::string ForDescriptor(int fd, std::string_view text);
