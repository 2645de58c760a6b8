// Writing the output, with holes where it keeps them (frame/holes.h).
//
// A file system that refuses holes (FAT through FUSE answers a write after a
// seek past the end with EPERM) does not fail the run: the zeros that the
// hole was for are written instead, and the rest of the run writes its zeros.
#include "frame/output_file.h"

#include "frame/descriptors.h"
#include "frame/fail.h"
#include "frame/output_calls.h"
#include "frame/signals.h"

#include <cerrno>

namespace kobic {
namespace {

// Writes every byte, retrying short and interrupted writes; returns 0, or the
// error of the write that failed.
int write_all(Output& output, std::span<const std::uint8_t> bytes)
{
    int error = 0;
    if (output.cleaned_up)
        hold_output();
    while (!bytes.empty()) {
        const std::ptrdiff_t put = write_some(output.fd, bytes);
        if (put > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(put));
        } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_until_writable(output.fd);
        } else if (put == 0 || errno != EINTR) {
            error = put == 0 ? EIO : errno;
            break;
        }
    }
    if (output.cleaned_up)
        release_output();
    return error;
}

// How a file system says that it makes no holes.
bool refuses_holes(int error) { return error == EPERM || error == EOPNOTSUPP || error == EINVAL; }

// Writes `count` zero bytes where the file offset stands.
void write_zeros(Output& output, std::uint64_t count)
{
    static const std::uint8_t zeros[64 * 1024] = {};
    while (count > 0) {
        const std::uint64_t n = count < sizeof zeros ? count : sizeof zeros;
        write_output(output, std::span(zeros, static_cast<std::size_t>(n)));
        count -= n;
    }
}

// Keeps no holes from here on: the pending zeros are written where the data
// ends, and every later zero where it comes.
void give_up_holes(Output& output)
{
    if (!seek_output(output.fd, output.holes.data_end))
        fail("can't write %s\n", output.name);
    output.keeps_holes = false;
    write_zeros(output, output.holes.pending_zeros);
    add_data(output.holes, 0);
}

// Writes data after the pending zeros, which are sought over.
void write_after_zeros(Output& output, std::span<const std::uint8_t> data)
{
    if (output.holes.pending_zeros == 0) {
        write_output(output, data);
        return;
    }
    if (!seek_output(output.fd, output_length(output.holes)))
        fail("can't write %s\n", output.name);
    const int error = write_all(output, data);
    if (error == 0)
        return;
    if (!refuses_holes(error))
        fail("can't write %s\n", output.name);
    give_up_holes(output);
    write_output(output, data);
}

}  // namespace

void write_output(Output& output, std::span<const std::uint8_t> bytes)
{
    const int error = write_all(output, bytes);
    if (error == EPIPE)
        end_by_raised_sigpipe();
    if (error != 0)
        fail("can't write %s\n", output.name);
}

void write_output_sparse(Output& output, std::span<const std::uint8_t> bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        if (!output.keeps_holes) {
            write_output(output, bytes.subspan(at));
            return;
        }
        const SparseRun run = next_sparse_run(output.holes, bytes, at);
        if (run.zeros) {
            add_zeros(output.holes, run.length);
        } else {
            write_after_zeros(output, bytes.subspan(at, run.length));
            add_data(output.holes, run.length);
        }
        at += run.length;
    }
}

void write_output_zeros(Output& output, std::uint64_t count)
{
    if (output.keeps_holes)
        add_zeros(output.holes, count);
    else
        write_zeros(output, count);
}

void give_output_its_length(Output& output)
{
    // Zeros at the end: the file gets its length without them being written,
    // and the offset is left at its end, where a later writer to the same
    // standard output goes on.
    if (output.holes.pending_zeros == 0)
        return;
    const std::uint64_t length = output_length(output.holes);
    if (set_output_length(output.fd, length)) {
        if (!seek_output(output.fd, length))
            fail("can't write %s\n", output.name);
        return;
    }
    if (!refuses_holes(errno))
        fail("can't write %s\n", output.name);
    give_up_holes(output);
}

}  // namespace kobic
