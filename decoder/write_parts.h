// unkobic's output: parts that the expanders fill, written in stream order.
//
// Each expander has parts of its own, and fills one while the ones before it
// wait to be written. A writer thread writes them piece by piece, in stream
// order; without one, each part is written as it is handed over. A part can
// say that zero bytes go between its bytes, for an output that keeps holes
// (common/output_file.h), so that a row of zero blocks costs no hand-over.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kobic {

inline constexpr std::size_t kPartSize = 512 * 1024;
inline constexpr std::size_t kZeroRunsEach = 16;

struct ZeroRun {
    std::size_t at;  // before the part's byte at this offset
    std::uint64_t count;
};

struct Part {
    std::uint64_t piece;       // the piece of the stream it starts in
    std::uint64_t last_piece;  // and the one it ends in: a lone expander may fill a part
                               // from several pieces
    std::size_t filled;
    bool last;  // the last part of last_piece
    std::size_t zero_runs;
    ZeroRun zeros[kZeroRunsEach];
};

// What one expander fills: from one piece, or, for a lone expander, from as many
// as have been read (decoder/decode_workers.h).
struct PartOutput {
    std::size_t expander;
    Part part;
    std::uint8_t* buffer;  // kPartSize bytes
};

// Starts the writer on a thread of its own, for parts of up to `expanders`
// expanders, and returns true; or returns false, and parts are written as they
// are handed over, which only one expander may then do.
bool start_part_writer(std::size_t expanders);

// The first part for `piece`, which `expander` fills.
PartOutput first_part(std::size_t expander, std::uint64_t piece);

// Hands over what `out` holds, and unless it is the piece's last, gives `out`
// the expander's next part, once it has been written.
void hand_over(PartOutput& out, bool last);

// Adds `count` zero bytes to `out`, for an output that keeps holes.
void put_zero_run(PartOutput& out, std::uint64_t count);

// Tells the writer that the stream has `pieces` pieces, and waits until it has
// written them.
void finish_parts(std::uint64_t pieces);

}  // namespace kobic
