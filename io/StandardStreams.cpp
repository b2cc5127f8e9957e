/*
 * Fills closed standard descriptors with /dev/null and remembers which they were, so that a later
 * EBADF on one of them can be explained by its cause.
 */
#include "StandardStreams.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool closedAtStart[3] = {false, false, false};

}  // namespace

void KeepStandardStreamsApart()
{
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor: this one, as the ones below it are open.
        const int opened = ::open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
        if (opened == fd)
            closedAtStart[fd] = true;
        else if (opened >= 0)
            ::close(opened);
    }
}

std::string WriteFailureText(int fd, int error)
{
    // Any other error, even on such a stream, keeps the system's text.
    if (fd >= 0 && fd < 3 && closedAtStart[fd] && error == EBADF)
        return "it was closed when the program started";
    return std::strerror(error);
}
