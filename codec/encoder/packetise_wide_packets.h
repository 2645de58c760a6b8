// The 64-byte path's way for blocks of few stretches of equal bytes: one
// packet at a time, with 64-byte masked copies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kobic {

// Packetises a full 512-byte block one packet at a time, by the block rules
// applied a stretch at a time: `run_starts` and `run_ends` (8 words, bit j of
// word w for byte 64 w + j) hold the first and the last byte of each stretch
// of 2 or more equal bytes, and the literals are what lies between them.
// Returns the number of packet bytes written, and writes no byte past them.
// Only to be called when wide_path_available() (codec/wide_path.h).
std::size_t packetise_wide_packets(const std::uint8_t* block, const std::uint64_t* run_starts,
                                   const std::uint64_t* run_ends, std::uint8_t* out);

}  // namespace kobic
