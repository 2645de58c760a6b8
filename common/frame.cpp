#include "common/frame.h"
#include "common/large_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kobic {
namespace {

int input_fd = 0;
int output_fd = 1;
const char* input_label = "standard input";
const char* output_label = "standard output";
// The named output file this run created or truncated, which a failed run must
// not leave holding a stream cut short: removed when the name is the file
// itself, emptied when the name is a link to it (removing would take the link).
const char* output_to_remove = nullptr;
bool output_is_link = false;

// Holes: only in a named regular file, in blocks of its filesystem.
bool output_sparse = false;
std::size_t sparse_block = 4096;
std::uint64_t output_offset = 0;  // where the next byte goes
std::uint64_t hole_pending = 0;   // zero bytes skipped and not yet sought over

// A standard descriptor that the caller left closed is taken by a placeholder
// that cannot be used the way the stream is meant to be: otherwise the next file
// opened would land on it, and our diagnostics or data would go into that file.
void hold_closed_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int placeholder = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (placeholder != fd) {
            // Nothing to fall back on: without the placeholder, files would be
            // handed out on the standard descriptors.
            _exit(1);
        }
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

bool same_regular_file(int a, int b)
{
    struct stat sa, sb;
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0)
        return false;
    return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

void open_input(int argc, char** argv)
{
    hold_closed_standard_descriptors();
    if (argc < 2)
        return;
    input_label = argv[1];
    input_fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (input_fd < 0)
        fail("can't open %s\n", argv[1]);
}

void create_output(int argc, char** argv)
{
    constexpr const char* same_file = "input and output are the same file\n";
    if (argc < 3) {
        if (same_regular_file(input_fd, output_fd))
            fail(same_file);
        return;
    }
    output_label = argv[2];
    // Opened without O_TRUNC: the file may be the input, which must survive.
    output_fd = open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (output_fd < 0)
        fail("can't create %s\n", argv[2]);
    if (same_regular_file(input_fd, output_fd))
        fail(same_file);
    struct stat st;
    if (fstat(output_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A file that is empty already is left alone: truncating it anyway can
        // make some filesystems flush it at close. A file that could not be
        // truncated still holds its bytes, and is not removed.
        if (st.st_size != 0 && ftruncate(output_fd, 0) != 0)
            fail("can't create %s\n", argv[2]);
        struct stat named;
        output_is_link = lstat(argv[2], &named) != 0 || !S_ISREG(named.st_mode) || named.st_ino != st.st_ino ||
                         named.st_dev != st.st_dev;
        output_to_remove = argv[2];
        output_sparse = true;
        if (st.st_blksize >= 512 && st.st_blksize <= (1 << 20))
            sparse_block = static_cast<std::size_t>(st.st_blksize);
    }
}

std::size_t read_input(std::span<std::uint8_t> buffer)
{
    for (;;) {
        const ssize_t got = read(input_fd, buffer.data(), buffer.size());
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            wait_until_ready(input_fd, POLLIN);
        else if (errno != EINTR)
            fail("can't read %s\n", input_label);
    }
}

void write_output(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = write(output_fd, bytes.data(), bytes.size());
        if (put > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(put));
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_until_ready(output_fd, POLLOUT);
        } else if (put == 0 || errno != EINTR) {
            fail("can't write %s\n", output_label);
        }
    }
}

namespace {

bool all_zero(std::span<const std::uint8_t> bytes)
{
    // Word-wide, with an early exit: data blocks are told apart at their first bytes.
    std::size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, bytes.data() + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) != 0)
            return false;
    }
    for (; i < bytes.size(); ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

void seek_over_hole()
{
    if (hole_pending == 0)
        return;
    if (lseek(output_fd, static_cast<off_t>(hole_pending), SEEK_CUR) < 0)
        fail("can't write %s\n", output_label);
    hole_pending = 0;
}

}  // namespace

void write_output_sparse(std::span<const std::uint8_t> bytes)
{
    if (!output_sparse) {
        write_output(bytes);
        return;
    }
    while (!bytes.empty()) {
        // Gather the data up to the next aligned block of zeros, then write it at once.
        std::size_t data = 0;
        std::uint64_t at = output_offset;
        while (data < bytes.size()) {
            const std::size_t piece = std::min(bytes.size() - data, sparse_block - static_cast<std::size_t>(at % sparse_block));
            if (piece == sparse_block && all_zero(bytes.subspan(data, piece)))
                break;
            data += piece;
            at += piece;
        }
        if (data > 0) {
            seek_over_hole();
            write_output(bytes.first(data));
            bytes = bytes.subspan(data);
            output_offset += data;
        }
        if (!bytes.empty()) {  // an aligned block of zeros
            hole_pending += sparse_block;
            output_offset += sparse_block;
            bytes = bytes.subspan(sparse_block);
        }
    }
}

void fail(const char* format, const char* argument)
{
    dprintf(2, format, argument);
    if (output_to_remove != nullptr) {
        if (output_is_link)
            (void)ftruncate(output_fd, 0);
        else
            unlink(output_to_remove);
    }
    _exit(1);
}

void finish()
{
    // A hole at the end: the seek alone would not make the file that long.
    if (hole_pending > 0 && ftruncate(output_fd, static_cast<off_t>(output_offset)) != 0)
        fail("can't write %s\n", output_label);
    if (close(output_fd) != 0 && errno != EINTR)
        fail("can't write %s\n", output_label);
    close(input_fd);
    _exit(0);
}

}  // namespace kobic
