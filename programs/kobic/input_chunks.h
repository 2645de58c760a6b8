// Reading kobic's input in chunks of whole 512-byte blocks.
//
// Blocks lie at offsets 512 x j from where reading starts, however the reads
// return: a chunk holds whole blocks only, the last chunk aside, and the part
// of a block that has not arrived yet waits for the next chunk. In a regular
// file, whole blocks that lie in a hole the file system reports are not read
// at all: their packets are known without looking (kZeroBlockPackets).
#pragma once

#include "codec/stream_format.h"
#include "frame/input.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

// The input in order: `hole_blocks` blocks of zeros that were not read, or
// `data` bytes read into the buffer; both 0 at the end of the input.
struct InputChunk {
    std::uint64_t hole_blocks;
    std::size_t data;
};

inline bool is_end(InputChunk chunk) { return chunk.hole_blocks == 0 && chunk.data == 0; }

// Where reading stands. File offsets; blocks start at `start` + 512 x j.
struct InputChunks {
    Input* input = nullptr;
    std::uint8_t carry[kBlockSize] = {};  // the start of a block not arrived whole (pipes, terminals)
    std::size_t carried = 0;
    bool skip_holes = false;
    std::uint64_t start = 0;       // where reading started
    std::uint64_t position = 0;    // the offset of the next chunk
    std::uint64_t skip_limit = 0;  // holes are skipped up to here: the end of the last whole block, at the size
                                   // the file had at the start, or less once it has shrunk
    std::uint64_t extent_end = 0;  // the known data from `position` on ends here
};

// Asks a regular input file where its holes are. Holes are skipped only when
// the file has some, only up to the size it has now, and not at all if the
// file system cannot say where they are.
void find_input_holes(InputChunks& chunks, Input& input);

// Reads the next chunk into `buffer` (at least two blocks long), or reports up
// to `max_hole_blocks` blocks of a hole without reading them. One caller at a
// time, in the order of the chunks.
InputChunk read_chunk(InputChunks& chunks, std::span<std::uint8_t> buffer, std::uint64_t max_hole_blocks);

}  // namespace kobic
