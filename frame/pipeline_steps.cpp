#include "frame/pipeline_steps.h"

#include <cassert>

namespace kobic {
namespace {

unsigned bit(std::size_t stage) { return 1u << stage; }

bool is_serial(const Pipeline& p, std::size_t stage) { return p.kinds[stage] != StageKind::parallel; }

// Smaller is taken first (rule 2): serial stages, later stages, earlier jobs.
bool before(const Pipeline& p, const Step& a, const Step& b)
{
    if (is_serial(p, a.stage) != is_serial(p, b.stage))
        return is_serial(p, a.stage);
    if (a.stage != b.stage)
        return a.stage > b.stage;
    return a.job < b.job;
}

// A job passes a stage on; its slot is freed after the last.
void pass(Pipeline& p, PipelineSlot& slot, std::size_t stage)
{
    assert(slot.passed == stage);
    slot.passed = stage + 1;
    ++p.passed[stage];
    if (slot.passed == p.stage_count)
        slot.job = kNoJob;
}

// A job whose turn has come at a streamed stage, which the stage before is
// done with, and which has handed over nothing that the stage has not taken,
// passes it without a step: there is nothing to do, and no thread need wake
// for it.
void pass_empty_streamed_steps(Pipeline& p)
{
    for (std::size_t stage = 1; stage < p.stage_count; ++stage) {
        if (p.kinds[stage] != StageKind::streamed)
            continue;
        for (;;) {
            const std::uint64_t job = p.passed[stage];
            PipelineSlot& slot = p.slots[job % p.slot_count];
            if (slot.job != job || slot.passed != stage || slot.held != 0 || slot.handed != slot.taken)
                break;
            pass(p, slot, stage);
        }
    }
}

}  // namespace

bool takeable(const Pipeline& p, std::uint64_t job, std::size_t stage)
{
    if (job == kNoJob || stage >= p.stage_count || (is_serial(p, stage) && p.passed[stage] != job))
        return false;
    const PipelineSlot& slot = p.slots[job % p.slot_count];
    if (stage == 0)  // a new job, once the one before it in the slot has left
        return job == p.started && job < p.job_count && slot.job == kNoJob;
    if (slot.job != job || (slot.held & bit(stage)) != 0)
        return false;
    return slot.passed == stage ||
           (p.kinds[stage] == StageKind::streamed && slot.passed + 1 == stage && slot.handed > slot.taken);
}

bool serves(const PipelineThread& t, std::size_t stage) { return stage < kMaxStages && (t.stages & bit(stage)) != 0; }

// Whether a thread that serves the streamed stage is not waiting in
// wait_written, and so can write what the waiting threads wait for.
bool a_writer_is_free(const Pipeline& p)
{
    for (std::size_t t = 0; t < p.thread_count; ++t) {
        const PipelineThread& thread = p.threads[t];
        for (std::size_t stage = 0; stage < p.stage_count; ++stage) {
            if (p.kinds[stage] == StageKind::streamed && serves(thread, stage) && thread.awaited_job == kNoJob)
                return true;
        }
    }
    return false;
}

Step make_step(const Pipeline& p, std::uint64_t job, std::size_t stage)
{
    Step s;
    s.job = job;
    s.stage = stage;
    s.slot = static_cast<std::size_t>(job % p.slot_count);
    return s;
}

Step find_step(const Pipeline& p, const PipelineThread& t)
{
    const Step& last = t.last;
    if (last.job != kNoJob && is_serial(p, last.stage) && serves(t, last.stage) &&
        takeable(p, last.job + 1, last.stage))
        return make_step(p, last.job + 1, last.stage);
    Step best;
    each_takeable(p, [&](const Step& s) {
        if (serves(t, s.stage) && (best.job == kNoJob || before(p, s, best)))
            best = s;
    });
    return best;
}

void take(Pipeline& p, Step& s)
{
    PipelineSlot& slot = p.slots[s.slot];
    if (s.stage == 0) {
        slot = PipelineSlot{};
        slot.job = s.job;
        ++p.started;
    }
    slot.held |= bit(s.stage);
    if (p.kinds[s.stage] == StageKind::streamed) {
        // One installment at a time, so that each is known written, and its
        // buffer free, as soon as it is.
        s.first = slot.taken;
        s.end = slot.handed > slot.taken ? slot.taken + 1 : slot.taken;
        slot.taken = s.end;
        s.last = slot.passed == s.stage && slot.taken == slot.handed;
    }
}

bool installment_written(const Pipeline& p, std::uint64_t job, std::uint64_t installment)
{
    const PipelineSlot& slot = p.slots[job % p.slot_count];
    return slot.job != job || slot.written > installment;
}

void finish(Pipeline& p, const Step& s)
{
    PipelineSlot& slot = p.slots[s.slot];
    slot.held &= ~bit(s.stage);
    if (s.job >= p.job_count) {  // the first stage found the end there
        slot.job = kNoJob;
        return;
    }
    if (p.kinds[s.stage] == StageKind::streamed)
        slot.written = s.end;
    if (s.last)
        pass(p, slot, s.stage);
    pass_empty_streamed_steps(p);
    for (std::size_t t = 0; t < p.thread_count; ++t) {
        PipelineThread& thread = p.threads[t];
        if (thread.awaited_job != kNoJob && installment_written(p, thread.awaited_job, thread.awaited_installment))
            p.to_wake |= 1u << t;
    }
}

bool finished(const Pipeline& p, const PipelineThread& t)
{
    if (p.job_count == kNoJob)
        return false;
    for (std::size_t stage = 0; stage < p.stage_count; ++stage) {
        if (serves(t, stage) && p.passed[stage] != p.job_count)
            return false;
    }
    return true;
}

}  // namespace kobic
