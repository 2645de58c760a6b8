#include "encoder/input_chunks.h"

#include "common/frame.h"
#include "common/stream_format.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kobic {
namespace {

// The start of a block that has not arrived whole yet (pipes, terminals).
std::uint8_t carry[kBlockSize];
std::size_t carried = 0;

// Holes. Offsets are the file's; blocks start at `start` + 512 x j.
bool skip_holes = false;
std::uint64_t start = 0;          // where reading started
std::uint64_t position = 0;       // the file offset of the next chunk
std::uint64_t skip_limit = 0;     // the end of the last whole block at the size the file had
std::uint64_t extent_end = 0;     // the known data from `position` on ends here

std::uint64_t round_up_to_block(std::uint64_t offset)
{
    return start + (offset - start + kBlockSize - 1) / kBlockSize * kBlockSize;
}

bool seek_to(std::uint64_t offset) { return lseek(input_descriptor(), static_cast<off_t>(offset), SEEK_SET) >= 0; }

// Stops skipping, leaving the file offset where the next chunk starts.
void stop_skipping()
{
    skip_holes = false;
    if (!seek_to(position))
        fail("can't read %s\n", input_name());
}

// Fills the buffer, or reads up to the end of the input.
std::size_t read_fully(std::span<std::uint8_t> buffer)
{
    std::size_t have = 0;
    while (have < buffer.size()) {
        const std::size_t got = read_input(buffer.subspan(have));
        if (got == 0)
            break;
        have += got;
    }
    return have;
}

// Reads at least one whole block, or up to the end of the input, after the part
// block carried over from the last chunk. Reads of a pipe or a terminal return
// what has arrived, and that is passed on at once.
InputChunk read_stream(std::span<std::uint8_t> buffer)
{
    std::memcpy(buffer.data(), carry, carried);
    std::size_t have = carried;
    bool ended = false;
    while (have < kBlockSize) {
        const std::size_t got = read_input(buffer.subspan(have));
        if (got == 0) {
            ended = true;
            break;
        }
        have += got;
    }
    const std::size_t whole = ended ? have : have - have % kBlockSize;
    carried = have - whole;
    std::memcpy(carry, buffer.data() + whole, carried);
    return {0, whole};
}

// The chunk at `position` in a file with holes: a run of hole blocks, or data up
// to the first whole block of the next hole.
InputChunk read_around_holes(std::span<std::uint8_t> buffer, std::uint64_t max_hole_blocks)
{
    const int fd = input_descriptor();
    if (position >= extent_end) {
        const off_t data = lseek(fd, static_cast<off_t>(position), SEEK_DATA);
        if (data < 0 && errno != ENXIO) {
            stop_skipping();
            return read_stream(buffer);
        }
        // No data after `position` (ENXIO): a hole up to the end of the file.
        const std::uint64_t data_start = data < 0 ? skip_limit : static_cast<std::uint64_t>(data);
        const std::uint64_t hole_end = data_start < skip_limit ? data_start : skip_limit;
        const std::uint64_t hole_blocks = (hole_end - position) / kBlockSize;
        if (hole_blocks > 0) {
            const std::uint64_t blocks = hole_blocks < max_hole_blocks ? hole_blocks : max_hole_blocks;
            position += blocks * kBlockSize;
            if (!seek_to(position))
                fail("can't read %s\n", input_name());
            return {blocks, 0};
        }
        const off_t hole = data < 0 ? -1 : lseek(fd, data, SEEK_HOLE);
        if (hole < 0 || !seek_to(position)) {
            stop_skipping();
            return read_stream(buffer);
        }
        extent_end = round_up_to_block(static_cast<std::uint64_t>(hole));
    }
    // Past the last hole that counts, the rest is read as a stream: the file may
    // have grown, and its last short block is read anyway.
    if (extent_end >= skip_limit) {
        skip_holes = false;
        return read_stream(buffer);
    }
    const std::uint64_t left = extent_end - position;
    const std::size_t want = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
    const std::size_t got = read_fully(buffer.first(want));
    position += got;
    return {0, got};
}

}  // namespace

void find_input_holes()
{
    const int fd = input_descriptor();
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0 || at >= st.st_size)
        return;
    start = static_cast<std::uint64_t>(at);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const off_t first_hole = lseek(fd, at, SEEK_HOLE);
    // Put the offset back before anything else can fail.
    if (lseek(fd, at, SEEK_SET) != at)
        fail("can't read %s\n", input_name());
    if (first_hole < 0 || static_cast<std::uint64_t>(first_hole) >= size)
        return;  // no hole, or no way to know
    skip_limit = start + (size - start) / kBlockSize * kBlockSize;
    position = start;
    extent_end = round_up_to_block(static_cast<std::uint64_t>(first_hole));
    skip_holes = extent_end < skip_limit;
}

InputChunk read_chunk(std::span<std::uint8_t> buffer, std::uint64_t max_hole_blocks)
{
    return skip_holes ? read_around_holes(buffer, max_hole_blocks) : read_stream(buffer);
}

}  // namespace kobic
