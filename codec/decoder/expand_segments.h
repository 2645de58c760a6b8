// The expander's fast loops, for the packets far from the end of the stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kobic {

// What one segment held, as far as its loop counts it: the driver chooses the
// next segment's loop by it.
struct SegmentCounts {
    bool zero_block = false;  // the loop stopped before a block of zeros
    std::size_t runs = 0;
    std::size_t single_literals = 0;  // literals of one byte, told apart where packets are short
    std::size_t other_literals = 0;
    std::size_t other_literal_bytes = 0;  // their stream bytes, counted where single literals are
};

// A packet reads at most this many stream bytes from its control byte on, the
// rest of its last 16-byte load included.
inline constexpr std::size_t kPacketReach = 129;

// A packet writes at most this many bytes from where its bytes begin, the
// rest of its last wide store included.
inline constexpr std::size_t kPacketStores = 128;

// How the loop for single bytes takes rows of two-byte packets.
enum class TwoByteRows {
    one_by_one,
    avx2,  // 8 at a time (codec/decoder/expand_avx2.h)
    wide,  // 16 at a time (codec/decoder/expand_wide.h)
};

// Expands whole packets from p while p < stop, where `stop` leaves kPacketReach
// stream bytes to read after it, and stops short when the output has less than
// kPacketStores bytes of room. Moves p and o past what it expanded; the caller
// expands what is left one packet at a time. Returns true when it stopped
// before the packets of a block of zeros (codec/decoder/zero_blocks.h) anywhere but
// at `exempt`. Takes rows of two-byte packets as `rows` says, which only a
// processor that runs that loop may be asked to.
bool expand_far_from_ends(const std::uint8_t*& p, const std::uint8_t* stop, std::uint8_t*& o,
                          const std::uint8_t* out_end, const std::uint8_t* exempt, TwoByteRows rows);

}  // namespace kobic
