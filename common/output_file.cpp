#include "common/output_file.h"

#include "common/frame.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kobic {
namespace {

int output_fd = 1;
const char* output_label = "standard output";

// What a failure or a signal must clean up; set before cleanup_armed.
int cleanup_fd = -1;
const char* cleanup_name = nullptr;   // the name to remove afterwards, if any
const char* truncate_name = nullptr;  // the name to empty once the descriptor is closed
volatile std::sig_atomic_t cleanup_armed = 0;
volatile std::sig_atomic_t output_closed = 0;

// Writes under way on any thread, and whether a failure or a signal has stopped
// new ones. The programs write from one thread at a time (kobic's workers in
// turn, unkobic's writer), so a thread that is not inside write_output itself
// need only wait for the count to drop to 0.
std::atomic<int> writes_in_flight{0};
std::atomic<bool> output_stopping{false};
thread_local volatile std::sig_atomic_t writing_on_this_thread = 0;

// Lets the write under way on another thread, if any, end, and no new one start.
// Async-signal-safe: a handler that interrupted the writing thread itself does
// not wait for it.
void stop_other_writes()
{
    output_stopping.store(true);
    // Only a file is cleaned up, and a write to a file always ends; one to a
    // pipe that nobody reads would not.
    if (!cleanup_armed || writing_on_this_thread)
        return;
    while (writes_in_flight.load() != 0)
        sched_yield();
}

// Holes: only in a named regular file, in blocks of its filesystem.
bool output_sparse = false;
std::uint64_t sparse_block = 4096;
std::uint64_t data_end = 0;       // where the written data ends: the file's position
std::uint64_t pending_zeros = 0;  // zero bytes after data_end, not yet sought over

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void clean_up_and_reraise(int signal_number)
{
    stop_other_writes();
    clean_up_output();
    // The handler was reset to the default and the signal is not blocked
    // (SA_RESETHAND | SA_NODEFER): this ends the run by the signal.
    raise(signal_number);
}

void block_cleanup_signals(int how)
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : kCleanupSignals)
        sigaddset(&set, s);
    pthread_sigmask(how, &set, nullptr);
}

bool same_regular_file(int a, int b)
{
    struct stat sa, sb;
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0)
        return false;
    return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// True when the name itself is the open file, not a symbolic link to it.
bool name_is_file(const char* name, const struct stat& file)
{
    struct stat named;
    return lstat(name, &named) == 0 && S_ISREG(named.st_mode) && named.st_ino == file.st_ino &&
           named.st_dev == file.st_dev;
}

// Opens the named output, telling whether this run created it.
int open_named(const char* name, bool& created)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
        // Opened without O_TRUNC: the file may be the input, which must survive.
        fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    }
    return fd;
}

void seek_over_zeros()
{
    if (pending_zeros == 0)
        return;
    data_end += pending_zeros;
    pending_zeros = 0;
    if (lseek(output_fd, static_cast<off_t>(data_end), SEEK_SET) < 0)
        fail("can't write %s\n", output_label);
}

bool all_zero(const std::uint8_t* bytes, std::size_t n)
{
    // Word-wide, with an early exit: data is told apart at its first bytes.
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, bytes + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) != 0)
            return false;
    }
    for (; i < n; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

}  // namespace

void install_signal_cleanup()
{
    signal(SIGXFSZ, SIG_IGN);
    for (int s : kCleanupSignals) {
        struct sigaction old;
        if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = clean_up_and_reraise;
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

void create_output(int argc, char** argv)
{
    constexpr const char* same_file = "input and output are the same file\n";
    if (argc < 3) {
        if (same_regular_file(input_descriptor(), output_fd))
            fail(same_file);
        enlarge_pipe(output_fd);
        return;
    }
    const char* name = argv[2];
    output_label = name;
    // No signal may come between creating the file and knowing how to clean it up.
    block_cleanup_signals(SIG_BLOCK);
    bool created = false;
    output_fd = open_named(name, created);
    if (output_fd < 0 || is_placeholder(output_fd))
        fail("can't create %s\n", name);
    if (same_regular_file(input_descriptor(), output_fd))
        fail(same_file);
    struct stat st;
    if (fstat(output_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A file that is empty already is not truncated: truncating it anyway can
        // make some filesystems flush it at close. A file that could not be
        // truncated still holds its bytes, and is never cleaned up.
        const bool truncated = st.st_size != 0;
        if (truncated && ftruncate(output_fd, 0) != 0)
            fail("can't create %s\n", name);
        cleanup_fd = output_fd;
        truncate_name = name;
        if ((created || truncated) && name_is_file(name, st))
            cleanup_name = name;
        cleanup_armed = 1;
        output_sparse = true;
        if (st.st_blksize >= 512 && st.st_blksize <= (1 << 20))
            sparse_block = static_cast<std::uint64_t>(st.st_blksize);
    } else {
        enlarge_pipe(output_fd);
    }
    block_cleanup_signals(SIG_UNBLOCK);
}

void write_output(std::span<const std::uint8_t> bytes)
{
    // A run that is failing on another thread writes nothing more: the file is
    // about to be cleaned up, and a write landing after that would fill it again.
    writing_on_this_thread = 1;
    writes_in_flight.fetch_add(1);
    if (output_stopping.load()) {
        writes_in_flight.fetch_sub(1);
        for (;;)
            pause();
    }
    while (!bytes.empty()) {
        const ssize_t put = write(output_fd, bytes.data(), bytes.size());
        if (put > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(put));
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{output_fd, POLLOUT, 0};
            while (poll(&p, 1, -1) < 0 && errno == EINTR) {
            }
        } else if (put == 0 || errno != EINTR) {
            writes_in_flight.fetch_sub(1);
            writing_on_this_thread = 0;
            fail("can't write %s\n", output_label);
        }
    }
    writes_in_flight.fetch_sub(1);
    writing_on_this_thread = 0;
}

void write_output_sparse(std::span<const std::uint8_t> bytes)
{
    if (!output_sparse) {
        write_output(bytes);
        return;
    }
    // The bytes are looked at in pieces that end on block boundaries. A piece of
    // zeros is sought over, whole block or not: a block that only ever gets
    // zeros, from however many calls, is never written and stays a hole. Runs of
    // data pieces go out with one write.
    const std::uint8_t* const b = bytes.data();
    const std::size_t n = bytes.size();
    const std::uint64_t start = data_end + pending_zeros;  // the file offset of b[0]
    std::size_t data_from = 0, i = 0;
    while (i < n) {
        const std::uint64_t to_boundary = sparse_block - (start + i) % sparse_block;
        const std::size_t piece = to_boundary < n - i ? static_cast<std::size_t>(to_boundary) : n - i;
        if (all_zero(b + i, piece)) {
            if (i > data_from) {
                write_output(bytes.subspan(data_from, i - data_from));
                data_end += i - data_from;
            }
            pending_zeros += piece;
            data_from = i + piece;
        } else if (i == data_from) {
            seek_over_zeros();
        }
        i += piece;
    }
    if (n > data_from) {
        write_output(bytes.subspan(data_from, n - data_from));
        data_end += n - data_from;
    }
}

bool output_keeps_holes() { return output_sparse; }

void write_output_zeros(std::uint64_t count) { pending_zeros += count; }

void stop_writing_and_clean_up()
{
    stop_other_writes();
    clean_up_output();
}

void clean_up_output()
{
    if (!cleanup_armed)
        return;
    cleanup_armed = 0;
    if (!output_closed)
        (void)ftruncate(cleanup_fd, 0);
    else
        (void)truncate(truncate_name, 0);
    if (cleanup_name != nullptr)
        (void)unlink(cleanup_name);
}

void finish_output()
{
    // Zeros at the end: the file gets its length without them being written.
    if (pending_zeros > 0 && ftruncate(output_fd, static_cast<off_t>(data_end + pending_zeros)) != 0)
        fail("can't write %s\n", output_label);
    const int closed = close(output_fd);
    output_closed = 1;
    if (closed != 0 && errno != EINTR)
        fail("can't write %s\n", output_label);
    cleanup_armed = 0;
}

}  // namespace kobic
