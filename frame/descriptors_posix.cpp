#include "frame/descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

namespace kobic {

void enlarge_pipe(int fd)
{
    // 1 MiB, the most an unprivileged process may ask for by default.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
        (void)fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

void wait_until_ready(int fd, short events)
{
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

void wait_until_writable(int fd) { wait_until_ready(fd, POLLOUT); }

}  // namespace kobic
