// The 64-byte path of the packetiser: full blocks whose packets are all short
// enough to be the stretches of equal bytes and the literals between them,
// encoded 64 bytes at a time with byte compress and expand.
#pragma once

#include "codec/encoder/pair_mask.h"

#include <cstddef>
#include <cstdint>

namespace kobic {

// No packet of a block the path takes is longer than this, so none comes near
// the 127 limit.
inline constexpr std::size_t kWidePacketLimit = 125;

// Packetises a full 512-byte block whose packets are all at most
// kWidePacketLimit bytes long; returns the number of packet bytes written to
// `out`, or 0 for any other block, having then written some of its packets
// there. Writes no byte past the block's packets, so `out` needs
// kMaxPackedBlock bytes, no slack. Fills `pairs` with the block's pair mask
// (codec/encoder/pair_mask.h) either way, for the general path to go on from.
// Only to be called when wide_path_available() (codec/wide_path.h).
std::size_t packetise_wide_block(const std::uint8_t* block, PairMask pairs, std::uint8_t* out);

}  // namespace kobic
