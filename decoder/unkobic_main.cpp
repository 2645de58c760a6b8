// unkobic [input [output]]: writes back the bytes a KOBIC stream was made from.
//
// The header is checked before the output is created, so input that is not a
// KOBIC stream leaves an existing output as it was. Packets run freely across
// reads; the expanded bytes collect in large buffers that are handed to the
// writer (decoder/write_behind.h) when they fill and before every read, so
// output is never held back by a slow input. Into a named regular file, blocks
// of zeros become holes. A stream that ends
// inside a packet was cut: what it holds is written, and the run fails.
#include "common/cores.h"
#include "common/frame.h"
#include "common/output_file.h"
#include "common/stream_format.h"
#include "decoder/expand.h"
#include "decoder/header.h"
#include "decoder/write_behind.h"

#include <algorithm>
#include <cstdio>

namespace {

// Chosen by measurement (docs/performance.md).
constexpr std::size_t kInputBufferSize = 256 * 1024;
std::uint8_t input_buffer[kInputBufferSize];

}  // namespace

int main(int argc, char** argv)
{
    using namespace kobic;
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
    std::span<std::uint8_t> out = start_writing(usable_cores() > 1);
    std::size_t filled = 0;
    for (;;) {
        while (at < have) {
            const ExpandResult r = expand(std::span(input_buffer + at, have - at), out.subspan(filled), state);
            at += r.consumed;
            filled += r.produced;
            if (at < have) {  // the output buffer is full
                out = hand_over(filled, 0);
                filled = 0;
            }
        }
        if (filled > 0) {
            out = hand_over(filled, 0);
            filled = 0;
        }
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
