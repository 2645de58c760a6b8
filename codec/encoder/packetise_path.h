// The packetiser with its path chosen by hand, for the tests and the fuzzers,
// which hold every path to the plain transcription of the block rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

enum class BlockPath {
    chosen,   // as packetise_block: where the 64-byte path runs, it for every full block;
              // elsewhere the dense path for full blocks that pass a first test of 16 bytes
              // (codec/encoder/packetise.cpp) and then hold 96 packets or more
    general,  // never the dense or the 64-byte path
    dense,    // the dense path for every block it can encode, however few its packets
    wide,     // the 64-byte path (codec/encoder/packetise_wide.h) for every full block
    wide_windows,  // the same, its packets always written 64 bytes at a time
    wide_packets,  // the same, its packets always written one at a time
};

// packetise_block, by the path named. Where a path is not built in or the
// processor cannot run it, the general one takes its blocks.
std::size_t packetise_block_by(std::span<const std::uint8_t> block, std::uint8_t* out, BlockPath path);

// Whether packetise_block_by(block, out, BlockPath::dense) takes the dense path:
// a full block every aligned 32 bytes of which hold the first byte of a packet
// (so that no packet is longer than 63 bytes, though not every block without
// one passes), on a processor that runs it.
bool dense_path_takes(std::span<const std::uint8_t> block);

}  // namespace kobic
