#include "programs/kobic/encode_workers.h"

#include "codec/stream_format.h"
#include "frame/cores.h"

#include <cstring>

namespace kobic {
namespace {

enum Stage : std::size_t { kRead, kPacketise, kWrite };

// How many hole blocks one chunk's packet buffer takes.
constexpr std::uint64_t kMaxHoleBlocks = (kChunkPacketCapacity - kPacketiseSlack) / kZeroBlockPacketsLength;

std::size_t packetise_chunk(EncodeSlot& slot)
{
    if (slot.chunk.hole_blocks == 0)
        return packetise_blocks(std::span(slot.input, slot.chunk.data), slot.packets);
    for (std::uint64_t k = 0; k < slot.chunk.hole_blocks; ++k)
        std::memcpy(slot.packets + k * kZeroBlockPacketsLength, kZeroBlockPackets.data(), kZeroBlockPacketsLength);
    return static_cast<std::size_t>(slot.chunk.hole_blocks) * kZeroBlockPacketsLength;
}

void take_step(void* encoder, std::size_t, const Step& step)
{
    Encoder& e = *static_cast<Encoder*>(encoder);
    EncodeSlot& slot = e.slots->slot[step.slot];
    switch (step.stage) {
    case kRead:
        slot.chunk = read_chunk(*e.input, slot.input, kMaxHoleBlocks);
        if (is_end(slot.chunk))
            no_more_jobs(e.pipeline, step.job);
        break;
    case kPacketise:
        slot.length = packetise_chunk(slot);
        break;
    case kWrite:
        write_output(*e.output, std::span(slot.packets, slot.length));
        break;
    }
}

}  // namespace

std::size_t worker_count()
{
    const std::size_t cores = usable_cores();
    return cores < kWorkersThatPay ? cores : kWorkersThatPay;
}

void start_encoding(Encoder& e, std::size_t workers, EncodeSlots& slots, InputChunks& input)
{
    e.workers = workers < 1 ? 1 : workers < kMaxWorkers ? workers : kMaxWorkers;
    e.slots = &slots;
    e.input = &input;
    init_pipeline(e.pipeline, e.workers > 1 ? e.workers + 1 : 1,
                  {StageKind::serial, StageKind::parallel, StageKind::serial});
    for (std::size_t w = 0; w < e.workers; ++w)
        add_pipeline_thread(e.pipeline, 1u << kRead | 1u << kPacketise | 1u << kWrite);
    set_work(e.pipeline, take_step, &e);
    take_step(&e, 0, next_step(e.pipeline, 0));
}

void encode_chunks(Encoder& e, Output& output)
{
    e.output = &output;
    // Every worker serves every stage, so a worker that cannot be started
    // leaves its share to the others, and this thread alone is enough: the
    // run goes on with the workers there are.
    e.workers = 1 + start_threads(e.pipeline, 1, e.workers);
    serve(e.pipeline, 0);
    join_threads(e.pipeline);
}

}  // namespace kobic
