// unkobic's expanding loop, on several threads when the process may use them.
//
// A reader reads the stream in pieces, in order. Expanders each take the next
// piece read and expand it into parts of their own, and a writer writes the
// parts in stream order. With more than one expander, each learns where the
// packets of its piece begin by following the packets of the pieces before it
// by their lengths alone (decoder/walk_packets.h), far faster than expanding
// them; with one, each piece's expansion says where the next begins, and its
// parts fill from as many pieces as have been read. Without a second core, one
// thread reads, expands and writes each piece in turn. Whatever the threads
// and however the reads return, the output is the same, and what has been
// expanded goes out whenever no further piece has been read, so output is
// never held back by a slow input.
#pragma once

#include "decoder/expand.h"

#include <cstddef>

namespace kobic {

inline constexpr std::size_t kMaxExpanders = 3;

// How many expanders pay on the cores this process may run on (at least 1),
// and whether reading and writing pay on threads of their own.
std::size_t expander_count();
bool decode_on_threads();

// Expands the rest of the input (after its header) to the output, created
// already, with `expanders` expanders (1 to kMaxExpanders; more than one only
// `threaded`), and returns the state the stream ended in: a packet cut short
// by the end of the input shows there.
ExpandState decode_pieces(std::size_t expanders, bool threaded);

}  // namespace kobic
