/*
 * Cuts a buffer into runs of zeros or data by testing slices that end at block boundaries of the
 * file, not of the buffer.
 */
#include "frame/holes.h"

#include <cstring>

namespace kobic {
namespace {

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

SparseRun next_sparse_run(const Holes& holes, std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::uint64_t start = output_length(holes) - at;  // the file offset of bytes[0]
    const std::size_t n = bytes.size();
    bool zeros = false;
    std::size_t i = at;
    while (i < n) {
        // With a block of 4096 and start + i at 5000, 3192 bytes remain to the boundary, so the
        // next slice begins on one.
        const std::uint64_t to_boundary = holes.block - (start + i) % holes.block;
        const std::size_t slice = to_boundary < n - i ? static_cast<std::size_t>(to_boundary) : n - i;
        const bool slice_zeros = all_zero(bytes.data() + i, slice);
        // The first slice sets the kind; the first one of the other kind is left for the next
        // call.
        if (i == at)
            zeros = slice_zeros;
        else if (slice_zeros != zeros)
            break;
        i += slice;
    }
    return {i - at, zeros};
}

}  // namespace kobic
