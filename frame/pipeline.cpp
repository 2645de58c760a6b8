#include "frame/pipeline.h"

#include <cassert>

namespace kobic {
namespace {

unsigned bit(std::size_t stage) { return 1u << stage; }

bool is_serial(const Pipeline& p, std::size_t stage) { return p.kinds[stage] != StageKind::parallel; }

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
[[maybe_unused]] bool a_writer_is_free(const Pipeline& p)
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

// Smaller is taken first (rule 2): serial stages, later stages, earlier jobs.
bool before(const Pipeline& p, const Step& a, const Step& b)
{
    if (is_serial(p, a.stage) != is_serial(p, b.stage))
        return is_serial(p, a.stage);
    if (a.stage != b.stage)
        return a.stage > b.stage;
    return a.job < b.job;
}

Step make_step(const Pipeline& p, std::uint64_t job, std::size_t stage)
{
    Step s;
    s.job = job;
    s.stage = stage;
    s.slot = static_cast<std::size_t>(job % p.slot_count);
    return s;
}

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

void wake(Pipeline& p, std::size_t t)
{
    p.threads[t].woken = true;
    p.to_wake |= 1u << t;
}

// Signals the threads whose bits are set.
void signal_threads(Pipeline& p, unsigned to_wake)
{
    for (std::size_t t = 0; t < p.thread_count; ++t) {
        if ((to_wake & (1u << t)) != 0)
            pthread_cond_signal(&p.threads[t].wake);
    }
}

// Gives the lock back, then signals the threads to wake, so that they do not
// wake only to wait for it.
void unlock_and_wake(Pipeline& p)
{
    const unsigned to_wake = p.to_wake;
    p.to_wake = 0;
    pthread_mutex_unlock(&p.lock);
    signal_threads(p, to_wake);
}

// Wakes, for each step that can be taken now, one waiting thread that serves
// it, and the waiting threads that have nothing left to do.
void wake_others(Pipeline& p, std::size_t self)
{
    each_takeable(p, [&](const Step& s) {
        for (std::size_t t = 0; t < p.thread_count; ++t) {
            PipelineThread& thread = p.threads[t];
            if (t != self && thread.waiting && !thread.woken && serves(thread, s.stage)) {
                wake(p, t);
                break;
            }
        }
    });
    for (std::size_t t = 0; t < p.thread_count; ++t) {
        PipelineThread& thread = p.threads[t];
        if (t != self && thread.waiting && !thread.woken && finished(p, thread))
            wake(p, t);
    }
}

}  // namespace

void init_pipeline(Pipeline& p, std::size_t slots, std::span<const StageKind> stages)
{
    assert(slots >= 1 && slots <= kMaxSlots && !stages.empty() && stages.size() <= kMaxStages &&
           stages[0] == StageKind::serial);
    p.slot_count = slots;
    p.stage_count = 0;
    for (StageKind kind : stages)
        p.kinds[p.stage_count++] = kind;
}

std::size_t add_pipeline_thread(Pipeline& p, unsigned stages)
{
    assert(p.thread_count < kMaxPipelineThreads && p.started == 0);
    p.threads[p.thread_count].stages = stages;
    p.threads[p.thread_count].pipeline = &p;
    return p.thread_count++;
}

Step next_step(Pipeline& p, std::size_t thread)
{
    pthread_mutex_lock(&p.lock);
    PipelineThread& me = p.threads[thread];
    if (me.current.job != kNoJob) {
        finish(p, me.current);
        me.last = me.current;
        me.current = Step{};
    }
    Step step;
    for (;;) {
        step = find_step(p, me);
        if (step.job != kNoJob) {
            take(p, step);
            me.current = step;
            break;
        }
        if (finished(p, me))
            break;
        me.waiting = true;
        me.woken = false;
        wake_others(p, thread);
        // Under the lock, which the wait gives back itself.
        signal_threads(p, p.to_wake);
        p.to_wake = 0;
        pthread_cond_wait(&me.wake, &p.lock);
        me.waiting = false;
    }
    wake_others(p, thread);
    unlock_and_wake(p);
    return step;
}

void no_more_jobs(Pipeline& p, std::uint64_t job)
{
    pthread_mutex_lock(&p.lock);
    p.job_count = job;
    wake_others(p, kNoThread);
    unlock_and_wake(p);
}

void hand_over(Pipeline& p, const Step& step)
{
    pthread_mutex_lock(&p.lock);
    ++p.slots[step.slot].handed;
    wake_others(p, kNoThread);
    unlock_and_wake(p);
}

bool has_passed(Pipeline& p, std::uint64_t job, std::size_t stage)
{
    pthread_mutex_lock(&p.lock);
    const PipelineSlot& slot = p.slots[job % p.slot_count];
    const bool passed = job < p.started && job < p.job_count && (slot.job != job || slot.passed > stage);
    pthread_mutex_unlock(&p.lock);
    return passed;
}

void wait_written(Pipeline& p, std::size_t thread, std::uint64_t job, std::uint64_t installment)
{
    pthread_mutex_lock(&p.lock);
    PipelineThread& me = p.threads[thread];
    assert(me.current.job != kNoJob && job <= me.current.job);
    assert(installment_written(p, job, installment) || p.slots[job % p.slot_count].handed > installment);
    me.awaited_job = job;
    me.awaited_installment = installment;
    while (!installment_written(p, job, installment)) {
        assert(a_writer_is_free(p));
        pthread_cond_wait(&me.wake, &p.lock);
    }
    me.awaited_job = kNoJob;
    pthread_mutex_unlock(&p.lock);
}

}  // namespace kobic
