// kobic's encoding loop, on one thread or several.
//
// Blocks are packetised each on its own, so chunks of the input can be
// packetised side by side: each worker reads a chunk (one at a time, in input
// order) into its own buffer and packetises it into a slot for that chunk, and
// the packets are written once every earlier chunk has been, by whichever
// worker is writing then. The stream is the same whatever the number of
// workers and however the reads return.
#pragma once

#include "encoder/input_chunks.h"

#include <cstddef>

namespace kobic {

inline constexpr std::size_t kMaxWorkers = 4;

// How many workers pay on the cores this process may run on: one per core, up
// to kMaxWorkers (measured in docs/performance.md).
std::size_t worker_count();

// Reads the input's first chunk, for the first worker. Call once, after
// find_input_holes.
InputChunk read_first_chunk();

// Packetises and writes every chunk of the input with `workers` workers,
// starting with `first`, which read_first_chunk returned.
void encode_chunks(std::size_t workers, InputChunk first);

}  // namespace kobic
