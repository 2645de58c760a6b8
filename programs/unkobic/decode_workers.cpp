#include "programs/unkobic/decode_workers.h"

#include "codec/decoder/walk_packets.h"
#include "frame/cores.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>

namespace kobic {
namespace {

// The pipeline's stages and the work each does: with more than one expander
// the pieces are walked first; a lone one has no walk.
constexpr DecodeWork kWalkedStages[] = {DecodeWork::read, DecodeWork::walk, DecodeWork::expand, DecodeWork::write};
constexpr DecodeWork kLoneStages[] = {DecodeWork::read, DecodeWork::expand, DecodeWork::write};

// The bits of the pipeline's stages that do any of `works`.
unsigned stages_doing(const Decoder& d, std::initializer_list<DecodeWork> works)
{
    unsigned bits = 0;
    for (std::size_t stage = 0; stage < d.stage_count; ++stage) {
        for (DecodeWork work : works) {
            if (d.work[stage] == work)
                bits |= 1u << stage;
        }
    }
    return bits;
}

StageKind kind_of(DecodeWork work)
{
    switch (work) {
    case DecodeWork::read:
    case DecodeWork::walk:
        return StageKind::serial;
    case DecodeWork::expand:
        return StageKind::parallel;
    case DecodeWork::write:
        break;
    }
    return StageKind::streamed;
}

// The part of expander e after `current`, once it has been written.
std::size_t next_free_part(Decoder& d, std::size_t e, std::size_t current)
{
    const std::size_t next = (current + 1) % d.parts_each;
    PartInFlight& flight = d.in_flight[e][next];
    if (flight.in_flight)
        wait_written(d.pipeline, e, flight.job, flight.installment);
    flight.in_flight = false;
    empty_part(d.expander[e].part[next]);
    return next;
}

void hand(Decoder& d, std::size_t e, const Step& step, std::size_t part, std::uint64_t installment)
{
    d.slot[step.slot].installment[installment % kLoneParts] = &d.expander[e].part[part];
    d.in_flight[e][part] = {true, step.job, installment};
    hand_over(d.pipeline, step);
}

// Expands a piece into the parts of expander e, handing each to the writer as
// it fills. A lone expander goes on filling its last part with the next
// piece when that has been read already.
void expand_piece(Decoder& d, std::size_t e, const Step& step)
{
    const DecodeSlot& slot = d.slot[step.slot];
    const std::span<const std::uint8_t> input = slot.piece.first(slot.length);
    ExpandState state = d.walked ? slot.entry : d.lone_state;
    std::size_t part = d.open_part[e];
    if (!d.part_open[e])
        part = next_free_part(d, e, part);
    std::uint64_t handed = 0;
    std::size_t at = 0;
    while (!fill_part(d.expander[e].part[part], input, at, state, d.zero_rows_as_counts)) {
        hand(d, e, step, part, handed++);
        part = next_free_part(d, e, part);
    }
    d.open_part[e] = part;
    d.part_open[e] = true;
    if (!d.walked) {
        d.lone_state = state;
        if (has_passed(d.pipeline, step.job + 1, 0))  // the first stage reads
            return;
        // The next piece is not read yet. While the writer has all the other
        // parts to write, this one could not go out soon anyway: wait until
        // the oldest of them is written, and if the read has finished
        // meanwhile, go on filling this part with it rather than hand it out
        // half full, which costs a write more. (With the codec about as fast
        // as the reads, the reads of 256 KiB pieces were still under way at
        // the end of most pieces.)
        const PartInFlight& before = d.in_flight[e][(part + 1) % d.parts_each];
        if (before.in_flight) {
            wait_written(d.pipeline, e, before.job, before.installment);
            if (has_passed(d.pipeline, step.job + 1, 0))
                return;
        }
    }
    const Part& last = d.expander[e].part[part];
    if (last.filled > 0 || last.zero_runs > 0)
        hand(d, e, step, part, handed);
    d.part_open[e] = false;
}

void take_step(void* decoder, std::size_t thread, const Step& step)
{
    Decoder& d = *static_cast<Decoder*>(decoder);
    DecodeSlot& slot = d.slot[step.slot];
    switch (d.work[step.stage]) {
    case DecodeWork::read:
        slot.length = read_input(*d.input, slot.piece);
        if (slot.length == 0)
            no_more_jobs(d.pipeline, step.job);
        break;
    case DecodeWork::walk:
        slot.entry = d.walk_state;
        walk_packets(slot.piece.first(slot.length), d.walk_state);
        break;
    case DecodeWork::expand:
        // The expanders are the pipeline's first threads: expander e is thread e.
        assert(thread < d.expanders);
        expand_piece(d, thread, step);
        break;
    case DecodeWork::write:
        for (std::uint64_t n = step.first; n < step.end; ++n)
            write_part(*d.output, *slot.installment[n % kLoneParts]);
        break;
    }
}

// One thread: each piece read, expanded and written in turn, in the larger
// sizes (kAloneReadSize, kAlonePartSize).
ExpandState decode_alone(Decoder& d, DecodeBuffers& buffers)
{
    ExpandState state;
    const std::span<std::uint8_t> piece = std::span(buffers.pieces).first(kAloneReadSize);
    Part& part = d.expander[0].part[0];
    part.bytes = std::span(buffers.parts).first(kAlonePartSize);
    for (;;) {
        const std::size_t length = read_input(*d.input, piece);
        if (length == 0)
            return state;
        empty_part(part);
        std::size_t at = 0;
        while (!fill_part(part, piece.first(length), at, state, d.zero_rows_as_counts)) {
            write_part(*d.output, part);
            empty_part(part);
        }
        write_part(*d.output, part);
    }
}

}  // namespace

std::size_t expander_count()
{
    // The reader and the writer take a core each.
    const std::size_t cores = usable_cores();
    if (cores < 4)
        return 1;
    return cores - 2 < kMaxExpanders ? cores - 2 : kMaxExpanders;
}

bool decode_on_threads() { return usable_cores() > 1; }

ExpandState decode_pieces(Decoder& d, DecodeBuffers& buffers, Input& input, Output& output, std::size_t expanders,
                          bool threaded)
{
    d.input = &input;
    d.output = &output;
    d.zero_rows_as_counts = output.keeps_holes;
    if (!threaded)
        return decode_alone(d, buffers);
    for (std::size_t k = 0; k < kPieceSlots; ++k)
        d.slot[k].piece = std::span(buffers.pieces).subspan(k * kPieceSize, kPieceSize);
    d.expanders = expanders < 1 ? 1 : expanders < kMaxExpanders ? expanders : kMaxExpanders;
    d.walked = d.expanders > 1;
    d.parts_each = d.walked ? kPartsEach : kLoneParts;
    for (std::size_t e = 0; e < d.expanders; ++e) {
        for (std::size_t p = 0; p < d.parts_each; ++p)
            d.expander[e].part[p].bytes = std::span(buffers.parts).subspan((e * d.parts_each + p) * kPartSize, kPartSize);
    }
    const std::span<const DecodeWork> works =
        d.walked ? std::span<const DecodeWork>(kWalkedStages) : std::span<const DecodeWork>(kLoneStages);
    d.stage_count = works.size();
    std::copy(works.begin(), works.end(), d.work);
    StageKind kinds[kMaxStages] = {};
    for (std::size_t stage = 0; stage < d.stage_count; ++stage)
        kinds[stage] = kind_of(works[stage]);
    init_pipeline(d.pipeline, kPieceSlots, std::span(kinds, d.stage_count));
    for (std::size_t e = 0; e < d.expanders; ++e) {
        [[maybe_unused]] const std::size_t thread = add_pipeline_thread(d.pipeline, stages_doing(d, {DecodeWork::walk, DecodeWork::expand}));
        assert(thread == e);
    }
    add_pipeline_thread(d.pipeline, stages_doing(d, {DecodeWork::write}));
    const std::size_t reader = add_pipeline_thread(d.pipeline, stages_doing(d, {DecodeWork::read}));

    set_work(d.pipeline, take_step, &d);
    // The reader comes last: until it has started, nothing has been read, and
    // a thread that could not be started leaves the work to this one alone.
    if (start_threads(d.pipeline, 1, reader + 1) != reader) {
        no_more_jobs(d.pipeline, 0);
        join_threads(d.pipeline);
        return decode_alone(d, buffers);
    }
    serve(d.pipeline, 0);
    join_threads(d.pipeline);
    return d.walked ? d.walk_state : d.lone_state;
}

}  // namespace kobic
