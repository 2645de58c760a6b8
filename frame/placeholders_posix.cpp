#include "frame/placeholders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kobic {

Placeholders hold_closed_standard_descriptors()
{
    Placeholders placeholders;
    bool closed[3] = {};
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Held at once, lowest first, so that each open lands on its own number.
        if (open("/dev/null", O_RDWR) != fd)
            _exit(1);  // nothing to fall back on
        closed[fd] = true;
    }
    for (int fd = 0; fd <= 2; ++fd) {
        if (!closed[fd])
            continue;
        // A pipe rather than /dev/null, so that a name that leads to the
        // placeholder can be told from /dev/null itself; both ends stay open,
        // so that opening it through such a name never waits.
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            _exit(1);
        const int end = fd == 0 ? ends[1] : ends[0];
        struct stat st;
        if (dup2(end, fd) != fd || close(end) != 0 || fstat(fd, &st) != 0)
            _exit(1);
        placeholders.held[placeholders.count++] = {st.st_dev, st.st_ino};
    }
    return placeholders;
}

bool is_placeholder(const Placeholders& placeholders, int fd)
{
    struct stat st;
    if (placeholders.count == 0 || fstat(fd, &st) != 0)
        return false;
    for (int i = 0; i < placeholders.count; ++i) {
        if (placeholders.held[i].dev == st.st_dev && placeholders.held[i].ino == st.st_ino)
            return true;
    }
    return false;
}

}  // namespace kobic
