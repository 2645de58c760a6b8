// unkobic's output in parts: a buffer of decoded bytes that expansion fills,
// written to the output in one go.
//
// A part can also say that zero bytes go between its bytes: for an output
// that keeps holes, a row of zero blocks in the stream is kept as a count,
// never stored, so that a disk image costs neither memory nor writes for its
// zeros.
#pragma once

#include "codec/decoder/expand_state.h"
#include "frame/output_file.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

inline constexpr std::size_t kPartSize = 512 * 1024;
inline constexpr std::size_t kZeroRunsEach = 16;

// Rows of zero blocks at least this long go to an output that keeps holes as a
// count; shorter ones are not worth a write of their own.
inline constexpr std::size_t kZeroBlocksAsCount = 64;

struct ZeroRun {
    std::size_t at = 0;  // before the part's byte at this offset
    std::uint64_t count = 0;
};

// The bytes are a fixed buffer given at the start of the run (kPartSize, or
// larger for a lone thread: programs/unkobic/decode_workers.h).
struct Part {
    std::span<std::uint8_t> bytes;
    std::size_t filled = 0;
    std::size_t zero_runs = 0;
    ZeroRun zeros[kZeroRunsEach] = {};
};

inline void empty_part(Part& part)
{
    part.filled = 0;
    part.zero_runs = 0;
}

// Expands `input` from `at` into `part`, from where the packets stand
// (`state`), and moves `at` and `state` on. Returns true when the input is
// used up, false when the part is full. Rows of zero blocks become zero runs
// when `zero_rows_as_counts`.
bool fill_part(Part& part, std::span<const std::uint8_t> input, std::size_t& at, ExpandState& state,
               bool zero_rows_as_counts);

// Writes the part's bytes and zeros to the output.
void write_part(Output& output, const Part& part);

}  // namespace kobic
