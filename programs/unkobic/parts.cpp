/*
 * Packets become stored bytes and zero runs noted by offset, which are later written out
 * interleaved in stream order. When filling stops early, `at` stays on the first packet not taken,
 * so the caller can write and empty the part, then resume.
 */
#include "programs/unkobic/parts.h"

#include "codec/decoder/decode_step.h"
#include "codec/stream_format.h"

namespace kobic {

bool fill_part(Part& part, std::span<const std::uint8_t> input, std::size_t& at, ExpandState& state,
               bool zero_rows_as_counts)
{
    while (at < input.size()) {
        const DecodeStep step = decode_step(input.subspan(at), part.bytes.subspan(part.filled),
                                            state, zero_rows_as_counts ? kZeroBlocksAsCount : 0);
        if (step.row_to_count > 0) {
            if (part.zero_runs == kZeroRunsEach)
                return false;
            // A row of 64 blocks counts 32768 zeros and leaves `filled` alone, so runs may share
            // an offset.
            part.zeros[part.zero_runs++] = {part.filled, std::uint64_t{step.row_to_count} * kBlockSize};
            at += step.row_to_count * kZeroBlockPacketsLength;
            continue;
        }
        if (step.out_short)
            return false;
        at += step.consumed;
        part.filled += step.produced;
    }
    return true;
}

void write_part(Output& output, const Part& part)
{
    std::size_t written = 0;
    // Offsets never decrease, so each run's subtraction cannot wrap.
    for (std::size_t r = 0; r < part.zero_runs; ++r) {
        write_output_sparse(output, part.bytes.subspan(written, part.zeros[r].at - written));
        write_output_zeros(output, part.zeros[r].count);
        written = part.zeros[r].at;
    }
    write_output_sparse(output, part.bytes.subspan(written, part.filled - written));
}

}  // namespace kobic
