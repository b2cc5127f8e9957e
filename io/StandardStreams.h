#pragma once
// Standard input, output and error that the program was started without (closed by the
// shell's >&-): the next file the program opens would take their number, and what is meant
// for standard output would go into it (or fail with a reason that says nothing, such as
// "Invalid argument" from an event descriptor). No Qt.
#include <string>

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed: read-only on 0 and 1,
// so that a write to a closed standard output fails (EBADF) instead of vanishing, and
// write-only on 2. Call it first, before anything opens a file.
void KeepStandardStreamsApart();

// The reason a write to `fd` failed with `error`, for a message: "it was closed when the
// program started" for a standard stream that was, otherwise the system's text.
std::string WriteFailureText(int fd, int error);
