// The dense-block path of the packetiser: full blocks with many short packets,
// encoded 16 bytes at a time with shuffles instead of one packet at a time.
#pragma once

#include "codec/encoder/pair_mask.h"

#include <cstddef>
#include <cstdint>

namespace kobic {

// True when this build has the dense path and this processor can run it (SSSE3
// and POPCNT), set once as the program starts. It reads false before that,
// which only keeps the blocks of earlier static initialisers to the general path.
extern const bool dense_path_runs_here;

inline bool dense_path_available() { return dense_path_runs_here; }

// Packetises a full 512-byte block whose pair mask is `pairs` (bit j set when
// byte j equals byte j + 1), if the block has at least `min_packets` packets and
// every aligned 32 bytes of it hold the first byte of one. Then no packet is
// longer than 63 bytes, none comes near the 127 limit, and the packets are
// exactly the stretches of equal bytes and the literals between them. Returns
// the number of packet bytes written to `out`, which has the room
// packetise_block asks for, or 0 (with `out` untouched) when the block is not
// one of these. Only to be called when dense_path_available().
std::size_t packetise_dense_block(const std::uint8_t* block, const std::uint64_t* pairs, std::size_t min_packets,
                                  std::uint8_t* out);

}  // namespace kobic
