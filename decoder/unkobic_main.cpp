// unkobic [input [output]]: writes back the bytes a KOBIC stream was made from.
//
// The header is checked before the output is created, so input that is not a
// KOBIC stream leaves an existing output as it was. Packets run freely across
// reads, which are made ahead (decoder/read_ahead.h); the expanded bytes
// collect in large buffers that are handed to the writer
// (decoder/write_behind.h) when they fill and whenever the next input has not
// arrived yet, so output is never held back by a slow input. Into a named
// regular file, blocks of zeros become holes, and long rows of zero blocks in
// the stream are taken as a count (decoder/zero_blocks.h), never stored. A
// stream that ends inside a packet was cut: what it holds is written, and the
// run fails.
#include "common/cores.h"
#include "common/frame.h"
#include "common/output_file.h"
#include "common/stream_format.h"
#include "common/terminal.h"
#include "decoder/expand.h"
#include "decoder/header.h"
#include "decoder/read_ahead.h"
#include "decoder/write_behind.h"
#include "decoder/zero_blocks.h"

#include <cstdio>
#include <cstring>

namespace {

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

    // A pipe may hand the header over in pieces. What follows it is read ahead.
    std::uint8_t header_bytes[kHeaderLength];
    std::size_t have = 0;
    while (have < kHeaderLength) {
        const std::size_t got = read_input(std::span(header_bytes).subspan(have));
        if (got == 0)
            break;
        have += got;
    }
    const HeaderCheck header = check_header(std::span(header_bytes, have));
    if (!header.is_kobic)
        fail("Sorry, this is not a KOBICoded file\n");

    create_output(argc, argv);
    if (header.version != kVersion)
        dprintf(2, "Warning: encoded with version %3.1lf, decoding with version %3.1lf\n", header.version, kVersion);

    ExpandState state;
    const bool threaded = usable_cores() > 1;
    Output out{start_writing(threaded), 0};
    start_reading(threaded);
    for (;;) {
        const std::span<const std::uint8_t> input = next_input();
        if (input.empty())
            break;
        std::size_t at = 0;
        while (at < input.size()) {
            const std::span<const std::uint8_t> in = input.subspan(at);
            if (state.literal_left == 0 && !state.run_pending && starts_with_zero_block(in)) {
                const std::size_t blocks = count_zero_blocks(in);
                at += blocks * kZeroBlockPacketsLength;
                put_zero_blocks(blocks, out);
                continue;
            }
            const ExpandResult r = expand(in, out.buffer.subspan(out.filled), state);
            at += r.consumed;
            out.filled += r.produced;
            if (at < input.size() && !r.zero_block)  // the output buffer is full
                hand_over_output(out, 0);
        }
        if (out.filled > 0 && !input_waiting())
            hand_over_output(out, 0);
    }
    if (out.filled > 0)
        hand_over_output(out, 0);
    finish_writing();
    if (state.run_pending || state.literal_left > 0)
        fail("unexpected end of %s\n", input_name());
    finish();
}
