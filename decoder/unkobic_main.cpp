// unkobic [input [output]]: writes back the bytes a KOBIC stream was made from.
//
// The header is checked before the output is created, so input that is not a
// KOBIC stream leaves an existing output as it was. Packets run freely across
// reads; the expanded bytes collect in a large buffer that is written when it
// fills and before every read, so output is never held back by a slow input.
// Into a named regular file, blocks of zeros become holes. A stream that ends
// inside a packet was cut: what it holds is written, and the run fails.
#include "common/frame.h"
#include "common/output_file.h"
#include "common/stream_format.h"
#include "decoder/expand.h"
#include "decoder/header.h"

#include <algorithm>
#include <cstdio>

namespace {

// Chosen by measurement (docs/performance.md): larger buffers gain little more and
// take the peak memory towards 3 MiB.
constexpr std::size_t kInputBufferSize = 256 * 1024;
constexpr std::size_t kOutputBufferSize = 512 * 1024;
std::uint8_t input_buffer[kInputBufferSize];
std::uint8_t output_buffer[kOutputBufferSize];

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
    std::size_t filled = 0;
    for (;;) {
        while (at < have) {
            const ExpandResult r = expand(std::span(input_buffer + at, have - at),
                                          std::span(output_buffer + filled, kOutputBufferSize - filled), state);
            at += r.consumed;
            filled += r.produced;
            if (at < have) {  // the output buffer is full
                write_output_sparse(std::span(output_buffer, filled));
                filled = 0;
            }
        }
        if (filled > 0) {
            write_output_sparse(std::span(output_buffer, filled));
            filled = 0;
        }
        have = read_input(input_buffer);
        at = 0;
        if (have == 0)
            break;
    }
    if (state.run_pending || state.literal_left > 0)
        fail("unexpected end of %s\n", input_name());
    finish();
}
