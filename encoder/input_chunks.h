// Reading kobic's input in chunks of whole 512-byte blocks.
//
// Blocks lie at offsets 512 x j from where reading starts, however the reads
// return: a chunk holds whole blocks only, the last chunk aside, and the part
// of a block that has not arrived yet waits for the next chunk. In a regular
// file, whole blocks that lie in a hole the file system reports are not read
// at all: their packets are known without looking (every block of zeros gives
// the same ten bytes).
#pragma once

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

// Asks a regular input file where its holes are. Call once, after open_input.
// Holes are skipped only when the file has some, only up to the size it had
// now, and not at all if the file system cannot say where they are.
void find_input_holes();

// Reads the next chunk into `buffer` (at least two blocks long), or reports up
// to `max_hole_blocks` blocks of a hole without reading them. Not thread-safe:
// one caller at a time, in the order of the chunks.
InputChunk read_chunk(std::span<std::uint8_t> buffer, std::uint64_t max_hole_blocks);

}  // namespace kobic
