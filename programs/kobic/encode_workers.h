// kobic's encoding, on one thread or several, through the ordered pipeline
// (frame/pipeline.h).
//
// Each job is a chunk of the input: read in order into its slot, packetised
// there side by side with the other chunks (blocks are packetised each on its
// own), and written in order. Every worker takes any of the three steps. The
// stream is the same whatever the number of workers and however the reads
// return.
#pragma once

#include "codec/encoder/packetise.h"
#include "frame/output_file.h"
#include "frame/pipeline.h"
#include "programs/kobic/input_chunks.h"

#include <cstddef>
#include <cstdint>

namespace kobic {

inline constexpr std::size_t kMaxWorkers = 4;

// Chosen by measurement (docs/performance.md): a system call costs about as
// much as packetising tens of KiB, so reads are large.
inline constexpr std::size_t kChunkSize = 512 * 1024;
inline constexpr std::size_t kChunkPacketCapacity = packed_capacity(kChunkSize);

// How many workers pay on the cores this process may run on: one per core, up
// to three (measured in docs/performance.md). With the packetiser's 64-byte
// path the reads and writes bound a fourth worker's gain, and its slot of
// 1.2 MiB took the program past 7 MiB; the pipeline still runs four, which
// the tests do.
inline constexpr std::size_t kWorkersThatPay = 3;
std::size_t worker_count();

struct EncodeSlot {
    alignas(64) std::uint8_t input[kChunkSize];
    alignas(64) std::uint8_t packets[kChunkPacketCapacity];
    InputChunk chunk;
    std::size_t length;  // of the packets
};

// With several workers, one slot more than workers, so that a worker reads
// and packetises its next chunk while its last waits to be written; a lone
// worker takes each chunk through in turn, in one slot. Apart
// from the encoder's state, so that they take no room in the program file.
struct EncodeSlots {
    EncodeSlot slot[kMaxWorkers + 1];
};

struct Encoder {
    Pipeline pipeline;
    std::size_t workers = 1;  // set up; once encoding starts, those that could be started
    EncodeSlots* slots = nullptr;
    InputChunks* input = nullptr;
    Output* output = nullptr;
};

// Sets up the encoder for `workers` workers (clamped to 1 to kMaxWorkers) and
// reads the input's first chunk, on this thread, before anything else: the
// output is created only once the input could be read.
void start_encoding(Encoder& encoder, std::size_t workers, EncodeSlots& slots, InputChunks& input);

// Packetises and writes every chunk of the input to `output`.
void encode_chunks(Encoder& encoder, Output& output);

}  // namespace kobic
