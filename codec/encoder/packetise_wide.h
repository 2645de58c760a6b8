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

// How far packetise_wide_block got: the packets of the block's bytes before
// `from`, a packet start, are the `written` bytes at `out`. A block it takes
// whole has `from` 512.
struct WideBlock {
    std::size_t written = 0;
    std::size_t from = 0;
};

// Packetises a full 512-byte block whose packets are all at most
// kWidePacketLimit bytes long, 64 bytes at a time. At the first 64 bytes that
// hold the start of a longer packet it stops, having written the packets
// before the last packet start before those bytes, for the general path to go
// on from there (in literal mode: no packet before is a run of 127). Writes no
// byte past the packets it has written, so `out` needs kMaxPackedBlock bytes,
// no slack. Fills `pairs` with the block's pair mask
// (codec/encoder/pair_mask.h). Only to be called when wide_path_available()
// (codec/wide_path.h).
WideBlock packetise_wide_block(const std::uint8_t* block, PairMask pairs, std::uint8_t* out);

}  // namespace kobic
