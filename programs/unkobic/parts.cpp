#include "programs/unkobic/parts.h"

#include "codec/decoder/expand.h"
#include "codec/decoder/zero_blocks.h"
#include "codec/stream_format.h"

#include <cstring>

namespace kobic {

bool fill_part(Part& part, std::span<const std::uint8_t> input, std::size_t& at, ExpandState& state,
               bool zero_rows_as_counts)
{
    while (at < input.size()) {
        const std::span<const std::uint8_t> in = input.subspan(at);
        if (between_packets(state) && starts_with_zero_block(in)) {
            const std::size_t blocks = count_zero_blocks(in);
            if (blocks >= kZeroBlocksAsCount && zero_rows_as_counts) {
                if (part.zero_runs == kZeroRunsEach)
                    return false;
                part.zeros[part.zero_runs++] = {part.filled, std::uint64_t{blocks} * kBlockSize};
                at += blocks * kZeroBlockPacketsLength;
                continue;
            }
            const std::size_t fit = (kPartSize - part.filled) / kBlockSize;
            const std::size_t taken = blocks < fit ? blocks : fit;
            if (taken == 0)
                return false;
            std::memset(part.bytes + part.filled, 0, taken * kBlockSize);
            part.filled += taken * kBlockSize;
            at += taken * kZeroBlockPacketsLength;
            continue;
        }
        const ExpandResult r = expand(in, std::span(part.bytes + part.filled, kPartSize - part.filled), state);
        at += r.consumed;
        part.filled += r.produced;
        if (at < input.size() && !r.zero_block)
            return false;  // less room left than a packet may need
    }
    return true;
}

void write_part(Output& output, const Part& part)
{
    std::size_t written = 0;
    for (std::size_t r = 0; r < part.zero_runs; ++r) {
        write_output_sparse(output, std::span(part.bytes + written, part.zeros[r].at - written));
        write_output_zeros(output, part.zeros[r].count);
        written = part.zeros[r].at;
    }
    write_output_sparse(output, std::span(part.bytes + written, part.filled - written));
}

}  // namespace kobic
