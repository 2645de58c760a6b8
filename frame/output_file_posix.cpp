#include "frame/output_file.h"

#include "frame/descriptors.h"
#include "frame/fail.h"
#include "frame/output_file_shared.h"
#include "frame/large_file.h"
#include "frame/temporary_name.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kobic {
namespace {

constexpr const char* kSameFile = "input and output are the same file\n";

// A check that cannot be made fails the run: it never passes.
void stat_or_fail(int fd, struct stat& st, const char* name)
{
    if (fstat(fd, &st) != 0)
        fail("can't create %s\n", name);
}

bool same_regular_file(const struct stat& a, const struct stat& b)
{
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the name itself is the open file, not a symbolic link to it.
bool name_is_file(const char* name, const struct stat& file)
{
    struct stat named;
    return lstat(name, &named) == 0 && S_ISREG(named.st_mode) && named.st_ino == file.st_ino &&
           named.st_dev == file.st_dev;
}

void keep_holes(Output& output, const struct stat& st)
{
    output.keeps_holes = true;
    if (st.st_blksize >= 512 && st.st_blksize <= (1 << 20))
        output.holes.block = static_cast<std::uint64_t>(st.st_blksize);
}

// Standard output redirected to a regular file keeps holes where no old byte
// could show through one: the file was opened without O_APPEND and ends where
// the output starts, as after a shell's >. Anywhere else (>>, 1<> over old
// bytes) every zero is written. It is never cleaned up.
void keep_holes_where_nothing_is(Output& output, const struct stat& st)
{
    const int flags = fcntl(output.fd, F_GETFL);
    const off_t at = lseek(output.fd, 0, SEEK_CUR);
    if (flags < 0 || (flags & O_APPEND) != 0 || at < 0 || st.st_size > at)
        return;
    keep_holes(output, st);
    output.holes.data_end = static_cast<std::uint64_t>(at);
}

// A new file, to be named output.new_name at the finish: nameless until then,
// or else a temporary beside it, created holding the output, so that no
// signal comes between creating it and knowing to remove it.
void create_new(Output& output, const CommandLine& line)
{
    output.fd = create_nameless(output.new_name);
    output.nameless = output.fd >= 0;
    if (output.fd < 0 && nameless_refused(errno)) {
        hold_output();
        output.fd = create_temporary(output.new_name, line.program, output.temporary);
        if (output.fd >= 0)
            clean_up_on_failure(output, {output.fd, nullptr, output.temporary});
        release_output();
    }
    if (output.fd < 0)
        fail("can't create %s\n", line.output);
    struct stat st;
    stat_or_fail(output.fd, st, line.output);
    keep_holes(output, st);
}

// The name given, for a new file: kept by the output, whose finish names it.
void create_new_named(Output& output, const CommandLine& line)
{
    const std::size_t length = std::strlen(line.output);
    if (length >= sizeof output.new_name)
        fail("can't create %s\n", line.output);
    std::memcpy(output.new_name, line.output, length + 1);
    create_new(output, line);
}

// An existing name, written in place. Opened without O_TRUNC, and without
// holding the output, since opening a FIFO waits for its reader: the file may
// be the input, which must survive, and nothing is changed until the checks
// have been made.
void open_existing(Output& output, const CommandLine& line, const Input& input, const Placeholders& placeholders)
{
    output.fd = open(line.output, O_WRONLY | O_CLOEXEC);
    if (output.fd < 0 && errno == ENOENT) {
        // A symbolic link to nothing: its file is made at the finish, as a new
        // one, where the link leads, as a shell's > makes it.
        if (!dangling_link_target(line.output, output.new_name))
            fail("can't create %s\n", line.output);
        create_new(output, line);
        return;
    }
    if (output.fd < 0 || is_placeholder(placeholders, output.fd))
        fail("can't create %s\n", line.output);
    struct stat in, st;
    stat_or_fail(input.fd, in, line.output);
    stat_or_fail(output.fd, st, line.output);
    if (same_regular_file(in, st))
        fail(kSameFile);
    if (!S_ISREG(st.st_mode)) {
        enlarge_pipe(output.fd);
        return;
    }
    // A file that is empty already is not truncated: truncating it anyway can
    // make some file systems flush it at close. It is emptied, not removed,
    // after a failure.
    const bool truncated = st.st_size != 0;
    hold_output();
    if (truncated && ftruncate(output.fd, 0) != 0) {
        release_output();
        fail("can't create %s\n", line.output);
    }
    const bool own_name = truncated && name_is_file(line.output, st);
    clean_up_on_failure(output, {output.fd, line.output, own_name ? line.output : nullptr});
    release_output();
    keep_holes(output, st);
}

}  // namespace

void create_output(Output& output, const CommandLine& line, const Input& input, const Placeholders& placeholders)
{
    if (line.output == nullptr) {
        struct stat in, st;
        if (fstat(input.fd, &in) != 0 || fstat(output.fd, &st) != 0)
            fail("can't write %s\n", output.name);
        if (same_regular_file(in, st))
            fail(kSameFile);
        if (S_ISREG(st.st_mode))
            keep_holes_where_nothing_is(output, st);
        else
            enlarge_pipe(output.fd);
        return;
    }
    output.name = line.output;
    struct stat named;
    if (lstat(line.output, &named) == 0)
        open_existing(output, line, input, placeholders);
    else if (errno == ENOENT)
        create_new_named(output, line);
    else
        fail("can't create %s\n", line.output);
}

void finish_output(Output& output)
{
    give_output_its_length(output);
    if (output.nameless) {
        // Named at last, unless the name has appeared meanwhile; from then on
        // a failure removes it.
        if (!link_nameless(output.fd, output.new_name))
            fail("can't create %s\n", output.name);
        hold_output();
        output.cleaned_up = true;
        output.cleanup = {-1, nullptr, output.new_name};
        set_cleanup(output.cleanup);
        release_output();
        if (close(output.fd) != 0 && errno != EINTR)
            fail("can't write %s\n", output.name);
        return;
    }
    const bool closed = close(output.fd) == 0 || errno == EINTR;
    finish_closed(output, closed, output.new_name);
}

}  // namespace kobic
