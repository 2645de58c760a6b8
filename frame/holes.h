// Where an output that keeps holes stands, and how bytes are cut for it.
//
// Bytes are looked at in slices that end on the file system's block
// boundaries. A slice of zeros, whole block or not, is not written: it joins
// the zeros pending after the data, which the next data seeks over and which
// the file gets as the end of its length at the finish. So a block that only
// ever gets zeros, however the calls cut them, is never written and stays a
// hole; and a run of data slices goes out with one write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

struct Holes {
    std::uint64_t block = 4096;       // the file system's block
    std::uint64_t data_end = 0;       // where the data written so far ends
    std::uint64_t pending_zeros = 0;  // zeros after data_end, not sought over yet
};

// A run of bytes to handle one way: all zeros, or data.
struct SparseRun {
    std::size_t length;
    bool zeros;
};

// The longest run of `bytes` from `at` (less than its size) that is all zero
// slices or all data slices, bytes[at] lying at the file offset
// holes.data_end + holes.pending_zeros.
SparseRun next_sparse_run(const Holes& holes, std::span<const std::uint8_t> bytes, std::size_t at);

// Zero bytes that are not written.
inline void add_zeros(Holes& holes, std::uint64_t count) { holes.pending_zeros += count; }

// Data written after the pending zeros, which it was sought over.
inline void add_data(Holes& holes, std::uint64_t count)
{
    holes.data_end += holes.pending_zeros + count;
    holes.pending_zeros = 0;
}

// The length the file must end with.
inline std::uint64_t output_length(const Holes& holes) { return holes.data_end + holes.pending_zeros; }

}  // namespace kobic
