// The 64-byte path of the packetiser: full blocks, with AVX-512 byte
// compress and expand.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kobic {

// The two ways the path writes a block's packets: 64 bytes at a time, which
// costs the same for every block, or one packet at a time, for blocks of few
// stretches of equal bytes. `chosen` takes the faster for the block, and a
// block of one stretch straight to its runs.
enum class WideWay { chosen, windows, packets };

// Packetises a full 512-byte block and returns the number of packet bytes
// written. Writes no byte past them, so `out` needs kMaxPackedBlock bytes, no
// slack. Only to be called when wide_path_available() (codec/wide_path.h).
std::size_t packetise_wide_block(const std::uint8_t* block, std::uint8_t* out, WideWay way = WideWay::chosen);

}  // namespace kobic
