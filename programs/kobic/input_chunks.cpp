#include "programs/kobic/input_chunks.h"

#include "frame/fail.h"
#include "frame/input_extents.h"

#include <cstring>

namespace kobic {
namespace {

// How many times in a row an extent may be found empty before the file is
// read as a stream: holes punched while it is read make answers change, but
// never for ever.
constexpr int kExtentAsks = 64;

std::uint64_t round_up_to_block(const InputChunks& c, std::uint64_t offset)
{
    return c.start + (offset - c.start + kBlockSize - 1) / kBlockSize * kBlockSize;
}

std::uint64_t whole_blocks_end(const InputChunks& c, std::uint64_t size)
{
    return size <= c.start ? c.start : c.start + (size - c.start) / kBlockSize * kBlockSize;
}

bool seek_to(const InputChunks& c, std::uint64_t offset)
{
    return seek_input(c.input->fd, offset);
}

// Stops skipping, leaving the file offset where the next chunk starts.
void stop_skipping(InputChunks& c)
{
    c.skip_holes = false;
    if (!seek_to(c, c.position))
        fail("can't read %s\n", c.input->name);
}

// Fills the buffer, or reads up to the end of the input.
std::size_t read_fully(Input& input, std::span<std::uint8_t> buffer)
{
    std::size_t have = 0;
    while (have < buffer.size()) {
        const std::size_t got = read_input(input, buffer.subspan(have));
        if (got == 0)
            break;
        have += got;
    }
    return have;
}

// Reads at least one whole block, or up to the end of the input, after the part
// block carried over from the last chunk. Reads of a pipe or a terminal return
// what has arrived, and that is passed on at once.
InputChunk read_stream(InputChunks& c, std::span<std::uint8_t> buffer)
{
    std::memcpy(buffer.data(), c.carry, c.carried);
    std::size_t have = c.carried;
    bool ended = false;
    while (have < kBlockSize) {
        const std::size_t got = read_input(*c.input, buffer.subspan(have));
        if (got == 0) {
            ended = true;
            break;
        }
        have += got;
    }
    const std::size_t whole = ended ? have : have - have % kBlockSize;
    c.carried = have - whole;
    std::memcpy(c.carry, buffer.data() + whole, c.carried);
    return {0, whole};
}

// Where the data at or after `position` starts, no further than skip_limit;
// the end of what the file holds now, when no data follows (ENXIO). A file
// that has shrunk since the start gets its new end as the limit, so that
// nothing past it is taken for a hole. False when the file system cannot say.
bool find_data(InputChunks& c, std::uint64_t& data)
{
    std::uint64_t found = 0;
    const Extent extent = next_data(c.input->fd, c.position, found);
    if (extent == Extent::found) {
        data = found < c.skip_limit ? found : c.skip_limit;
        return true;
    }
    std::uint64_t size = 0;
    if (extent != Extent::none || !input_size(c.input->fd, size))
        return false;
    const std::uint64_t now_end = whole_blocks_end(c, size);
    if (now_end < c.skip_limit)
        c.skip_limit = now_end;
    data = c.skip_limit;
    return true;
}

// The chunk at `position` in a file with holes: a run of hole blocks, or data
// up to the first whole block of the next hole.
InputChunk read_around_holes(InputChunks& c, std::span<std::uint8_t> buffer, std::uint64_t max_hole_blocks)
{
    // An extent found empty, a hole punched between the two questions, is
    // asked about again: what is there now is a hole.
    for (int asked = 0; c.position >= c.extent_end && c.position < c.skip_limit; ++asked) {
        std::uint64_t data = 0;
        if (asked == kExtentAsks || !find_data(c, data)) {
            stop_skipping(c);
            return read_stream(c, buffer);
        }
        const std::uint64_t hole_blocks = data > c.position ? (data - c.position) / kBlockSize : 0;
        if (hole_blocks > 0) {
            const std::uint64_t blocks = hole_blocks < max_hole_blocks ? hole_blocks : max_hole_blocks;
            c.position += blocks * kBlockSize;
            if (!seek_to(c, c.position))
                fail("can't read %s\n", c.input->name);
            return {blocks, 0};
        }
        if (data >= c.skip_limit)
            break;
        std::uint64_t hole = 0;
        if (!next_hole(c.input->fd, data, hole) || !seek_to(c, c.position)) {
            stop_skipping(c);
            return read_stream(c, buffer);
        }
        c.extent_end = round_up_to_block(c, hole);
    }
    // Past the last hole that counts, the rest is read as a stream: the file
    // may have grown, and its last short block is read anyway. The end of the
    // input is only ever a read that returns 0.
    if (c.position >= c.skip_limit || c.extent_end >= c.skip_limit) {
        stop_skipping(c);
        return read_stream(c, buffer);
    }
    const std::uint64_t left = c.extent_end - c.position;
    const std::size_t want = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
    const std::size_t got = read_fully(*c.input, buffer.first(want));
    c.position += got;
    return {0, got};
}

}  // namespace

void find_input_holes(InputChunks& c, Input& input)
{
    c.input = &input;
    const int fd = input.fd;
    std::uint64_t size = 0, at = 0;
    if (!regular_input(fd, size, at) || at >= size)
        return;
    c.start = at;
    std::uint64_t first_hole = 0;
    const bool told = next_hole(fd, at, first_hole);
    // Put the offset back before anything else can fail.
    if (!seek_input(fd, at))
        fail("can't read %s\n", input.name);
    if (!told || first_hole >= size)
        return;  // no hole, or no way to know
    c.skip_limit = whole_blocks_end(c, size);
    c.position = c.start;
    c.extent_end = round_up_to_block(c, first_hole);
    c.skip_holes = c.extent_end < c.skip_limit;
}

InputChunk read_chunk(InputChunks& c, std::span<std::uint8_t> buffer, std::uint64_t max_hole_blocks)
{
    return c.skip_holes ? read_around_holes(c, buffer, max_hole_blocks) : read_stream(c, buffer);
}

}  // namespace kobic
