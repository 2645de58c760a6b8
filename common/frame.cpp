#include "common/frame.h"
#include "common/large_file.h"

#include "common/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kobic {
namespace {

int input_fd = 0;
const char* input_label = "standard input";
bool input_ended = false;

// The files that hold closed standard descriptors: a pipe each, identified by
// device and inode.
struct Placeholder {
    dev_t dev;
    ino_t ino;
};
Placeholder placeholders[3];
int placeholder_count = 0;

// A standard descriptor that the caller left closed is taken by a placeholder
// that cannot be used the way the stream is meant to be (the write end of a
// pipe as standard input, the read end as standard output and error): otherwise
// the next file opened would land on it, and our diagnostics or data would go
// into that file. A pipe rather than /dev/null, so that a name that leads to
// the placeholder (/dev/stdout) can be told from /dev/null itself; both ends
// stay open, so that opening it through such a name never waits.
void hold_closed_standard_descriptors()
{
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
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            _exit(1);
        const int end = fd == 0 ? ends[1] : ends[0];
        struct stat st;
        if (dup2(end, fd) != fd || close(end) != 0 || fstat(fd, &st) != 0)
            _exit(1);
        placeholders[placeholder_count++] = {st.st_dev, st.st_ino};
    }
}

// A descriptor that the caller left non-blocking says "try again" instead of
// waiting; wait for it here, as a blocking one would.
void wait_until_ready(int fd, short events)
{
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace

void enlarge_pipe(int fd)
{
    // 1 MiB, the most an unprivileged process may ask for by default.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
        (void)fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

bool is_placeholder(int fd)
{
    struct stat st;
    if (placeholder_count == 0 || fstat(fd, &st) != 0)
        return false;
    for (int i = 0; i < placeholder_count; ++i) {
        if (placeholders[i].dev == st.st_dev && placeholders[i].ino == st.st_ino)
            return true;
    }
    return false;
}

void open_input(int argc, char** argv)
{
    hold_closed_standard_descriptors();
    install_signal_cleanup();
    if (argc >= 2) {
        input_label = argv[1];
        input_fd = open(argv[1], O_RDONLY | O_CLOEXEC);
        if (input_fd < 0 || is_placeholder(input_fd))
            fail("can't open %s\n", argv[1]);
    }
    enlarge_pipe(input_fd);
}

int input_descriptor() { return input_fd; }

const char* input_name() { return input_label; }

std::size_t read_input(std::span<std::uint8_t> buffer)
{
    while (!input_ended) {
        const ssize_t got = read(input_fd, buffer.data(), buffer.size());
        if (got > 0)
            return static_cast<std::size_t>(got);
        if (got == 0)
            input_ended = true;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            wait_until_ready(input_fd, POLLIN);
        else if (errno != EINTR)
            fail("can't read %s\n", input_label);
    }
    return 0;
}

void fail(const char* format, const char* argument)
{
    static std::atomic<bool> failing{false};
    if (failing.exchange(true)) {
        // Another thread is failing already and ends the process.
        for (;;)
            pause();
    }
    dprintf(2, format, argument);
    stop_writing_and_clean_up();
    _exit(1);
}

void finish()
{
    finish_output();
    close(input_fd);
    _exit(0);
}

}  // namespace kobic
