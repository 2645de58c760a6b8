// The pipeline's rules (frame/pipeline.h): which step a thread gets, and what
// taking and finishing one changes. Plain functions of the pipeline's state,
// called under its lock by the calls in frame/pipeline.cpp alone.
#pragma once

#include "frame/pipeline.h"

namespace kobic {

// Whether thread `t` serves `stage`.
bool serves(const PipelineThread& t, std::size_t stage);

// Whether job `job`'s step of `stage` can be taken now, and that step.
bool takeable(const Pipeline& p, std::uint64_t job, std::size_t stage);
Step make_step(const Pipeline& p, std::uint64_t job, std::size_t stage);

// Calls `visit` with every step that can be taken now.
template <typename Visit>
void each_takeable(const Pipeline& p, Visit visit)
{
    if (takeable(p, p.started, 0))
        visit(make_step(p, p.started, 0));
    for (std::size_t i = 0; i < p.slot_count; ++i) {
        const PipelineSlot& slot = p.slots[i];
        if (slot.job == kNoJob)
            continue;
        for (std::size_t stage = slot.passed; stage <= slot.passed + 1 && stage < p.stage_count; ++stage) {
            if (stage > 0 && takeable(p, slot.job, stage))
                visit(make_step(p, slot.job, stage));
        }
    }
}

// The step thread `t` gets now by rules 1 and 2, or one of job kNoJob.
Step find_step(const Pipeline& p, const PipelineThread& t);

// Gives step `s` to the thread that found it (at a streamed stage, with the
// installment it takes).
void take(Pipeline& p, Step& s);

// Hands step `s` back: the job passes the stage after its last step of it,
// empty streamed steps are passed, and threads waiting in wait_written for
// what is now written are marked to wake.
void finish(Pipeline& p, const Step& s);

// Whether every job has passed every stage thread `t` serves.
bool finished(const Pipeline& p, const PipelineThread& t);

// Whether job `job`'s installment `installment` has been written.
bool installment_written(const Pipeline& p, std::uint64_t job, std::uint64_t installment);

// Whether a thread that serves the streamed stage is not waiting in
// wait_written, and so can write what the waiting threads wait for.
bool a_writer_is_free(const Pipeline& p);

}  // namespace kobic
