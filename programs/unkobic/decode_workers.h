// unkobic's expanding, on several threads when the process may use them,
// through the ordered pipeline (frame/pipeline.h).
//
// Each job is a piece of the stream: read in order by a reader thread into
// its slot, expanded into parts by an expander, and written in order by a
// writer thread, part by part as each fills (a streamed stage: a piece can
// expand to far more than a part holds). With more than one expander, the
// pieces are also walked in order first: following the packets by their
// lengths alone (codec/decoder/walk_packets.h), far faster than expanding them,
// tells each piece where its packets stand at its start, so that the pieces
// expand side by side. A lone expander needs no walk: it takes the pieces in
// order, and fills each part from as many pieces as have been read, so that
// parts go out full while the input keeps up. Without a second core one
// thread reads, expands and writes each piece in turn. Whatever the threads
// and however the reads return, the output is the same, and what has been
// expanded goes out whenever no further piece has been read, so output is
// never held back by a slow input.
#pragma once

#include "codec/decoder/expand_state.h"
#include "frame/input.h"
#include "frame/output_file.h"
#include "frame/pipeline.h"
#include "programs/unkobic/parts.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

inline constexpr std::size_t kMaxExpanders = 3;

// Pieces of 256 KiB, in slots for those being expanded and three read ahead
// of them (sizes measured in docs/performance.md).
inline constexpr std::size_t kPieceSize = 256 * 1024;
inline constexpr std::size_t kPieceSlots = kMaxExpanders + 3;

// Two parts each: one filling, one waiting or being written. A lone expander
// takes four of the buffers, so that the writer has a part to write while a
// write into a pipe waits for its reader (docs/performance.md).
inline constexpr std::size_t kPartsEach = 2;
inline constexpr std::size_t kLoneParts = 4;

// A thread alone reads and writes in larger calls, over the buffers of the
// slots and parts it does not use: on one core a call costs more than the
// cache misses of a buffer larger than the cache (docs/performance.md).
inline constexpr std::size_t kAloneReadSize = 4 * kPieceSize;
inline constexpr std::size_t kAlonePartSize = 4 * kPartSize;

// How many expanders pay on the cores this process may run on (at least 1),
// and whether reading and writing pay on threads of their own.
std::size_t expander_count();
bool decode_on_threads();

struct DecodeSlot {
    std::span<std::uint8_t> piece;  // its buffer, kPieceSize bytes
    std::size_t length = 0;
    ExpandState entry;                              // where the packets stand at the piece's start
    const Part* installment[kLoneParts] = {};  // the parts handed to the writer, by number % kLoneParts
};

struct ExpanderParts {
    Part part[kLoneParts];  // parts_each of them in use
};

// The bytes of the pieces and the parts, each kind end to end, apart from
// the decoder's state, so that they take no room in the program file.
struct DecodeBuffers {
    alignas(64) std::uint8_t pieces[kPieceSlots * kPieceSize];
    alignas(64) std::uint8_t parts[kMaxExpanders * kPartsEach * kPartSize];
};
static_assert(kAloneReadSize <= sizeof DecodeBuffers::pieces && kAlonePartSize <= sizeof DecodeBuffers::parts &&
              kLoneParts * kPartSize <= sizeof DecodeBuffers::parts && kLoneParts >= kPartsEach);

// Where an expander's part was last handed over, so that it is not filled
// again before it has been written.
struct PartInFlight {
    bool in_flight = false;
    std::uint64_t job = 0, installment = 0;
};

// What a stage of the decoder's pipeline does.
enum class DecodeWork : std::uint8_t { read, walk, expand, write };

struct Decoder {
    Pipeline pipeline;
    DecodeWork work[kMaxStages] = {};  // of each of the pipeline's stages
    std::size_t stage_count = 0;
    DecodeSlot slot[kPieceSlots];
    ExpanderParts expander[kMaxExpanders];
    Input* input = nullptr;
    Output* output = nullptr;
    std::size_t expanders = 1;
    std::size_t parts_each = kPartsEach;  // kLoneParts for a lone expander
    bool walked = false;       // more than one expander: the pieces are walked first
    // The expanders are the pipeline's threads 0 to expanders - 1, added first.
    // Whether the output kept holes when decoding began; the writer may give
    // them up later (frame/output_writes.cpp), and writes the zeros then.
    bool zero_rows_as_counts = false;
    ExpandState walk_state;    // after the last piece walked
    ExpandState lone_state;    // a lone expander's, after its last piece
    PartInFlight in_flight[kMaxExpanders][kLoneParts];
    std::size_t open_part[kMaxExpanders] = {};  // a lone expander's part that goes on filling
    bool part_open[kMaxExpanders] = {};
};

// Expands the rest of the input (after its header) to the output, created
// already, with `expanders` expanders (clamped to 1 to kMaxExpanders; more
// than one only `threaded`), and returns the state the stream ended in: a
// packet cut short by the end of the input shows there.
ExpandState decode_pieces(Decoder& decoder, DecodeBuffers& buffers, Input& input, Output& output,
                          std::size_t expanders, bool threaded);

}  // namespace kobic
