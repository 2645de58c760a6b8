// unkobic [input [output]]: writes back the bytes a KOBIC stream was made from.
//
// The header is checked before the output is created, so input that is not a
// KOBIC stream leaves an existing output as it was. Packets run freely across
// reads; the expanded bytes collect in large buffers that are handed to the
// writer (decoder/write_behind.h) when they fill and before every read, so
// output is never held back by a slow input. Into a named regular file, blocks
// of zeros become holes, and long rows of zero blocks in the stream are taken as
// a count (decoder/zero_blocks.h), never stored. A stream that ends
// inside a packet was cut: what it holds is written, and the run fails.
#include "common/cores.h"
#include "common/frame.h"
#include "common/output_file.h"
#include "common/stream_format.h"
#include "common/terminal.h"
#include "decoder/expand.h"
#include "decoder/header.h"
#include "decoder/write_behind.h"
#include "decoder/zero_blocks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Chosen by measurement (docs/performance.md).
constexpr std::size_t kInputBufferSize = 256 * 1024;
std::uint8_t input_buffer[kInputBufferSize];

// Rows of zero blocks at least this long go to an output that keeps holes as a
// count, never stored; shorter ones are not worth a write of their own.
constexpr std::size_t kZeroBlocksAsCount = 64;

// The buffer being filled, and how much of it is.
struct Output {
    std::span<std::uint8_t> buffer;
    std::size_t filled;
};

void hand_over_output(Output& out, std::uint64_t zeros)
{
    out.buffer = kobic::hand_over(out.filled, zeros);
    out.filled = 0;
}

void put_zero_blocks(std::size_t blocks, Output& out)
{
    std::uint64_t zeros = std::uint64_t{blocks} * kobic::kBlockSize;
    if (blocks >= kZeroBlocksAsCount && kobic::output_keeps_holes()) {
        hand_over_output(out, zeros);
        return;
    }
    while (zeros > 0) {
        if (out.filled == out.buffer.size())
            hand_over_output(out, 0);
        const std::size_t room = out.buffer.size() - out.filled;
        const std::size_t n = zeros < room ? static_cast<std::size_t>(zeros) : room;
        std::memset(out.buffer.data() + out.filled, 0, n);
        out.filled += n;
        zeros -= n;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kobic;
    if (input_is_terminal(argc, argv))
        fail("not reading a KOBIC stream from a terminal\n");
    open_input(argc, argv);

    // A pipe may hand the header over in pieces.
    std::size_t have = 0;
    while (have < kHeaderLength) {
        const std::size_t got = read_input(std::span(input_buffer).subspan(have));
        if (got == 0)
            break;
        have += got;
    }
    std::size_t at = std::min(have, kHeaderLength);
    const HeaderCheck header = check_header(std::span(input_buffer, at));
    if (!header.is_kobic)
        fail("Sorry, this is not a KOBICoded file\n");

    create_output(argc, argv);
    if (header.version != kVersion)
        dprintf(2, "Warning: encoded with version %3.1lf, decoding with version %3.1lf\n", header.version, kVersion);

    ExpandState state;
    Output out{start_writing(usable_cores() > 1), 0};
    for (;;) {
        while (at < have) {
            const std::span<const std::uint8_t> in(input_buffer + at, have - at);
            if (state.literal_left == 0 && !state.run_pending && starts_with_zero_block(in)) {
                const std::size_t blocks = count_zero_blocks(in);
                at += blocks * kZeroBlockPacketsLength;
                put_zero_blocks(blocks, out);
                continue;
            }
            const ExpandResult r = expand(in, out.buffer.subspan(out.filled), state);
            at += r.consumed;
            out.filled += r.produced;
            if (at < have && !r.zero_block)  // the output buffer is full
                hand_over_output(out, 0);
        }
        if (out.filled > 0)
            hand_over_output(out, 0);
        have = read_input(input_buffer);
        at = 0;
        if (have == 0)
            break;
    }
    finish_writing();
    if (state.run_pending || state.literal_left > 0)
        fail("unexpected end of %s\n", input_name());
    finish();
}
