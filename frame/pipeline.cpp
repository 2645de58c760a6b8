#include "frame/pipeline.h"

#include "frame/pipeline_steps.h"

#include <cassert>

namespace kobic {
namespace {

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

// Whether a thread that serves the first stage alone is woken for a new job:
// only once half the slots are free, so that it takes several jobs in a row
// rather than waking at every job that leaves, since each wake costs the
// thread that gives it, which is the one that ends a job's last stage (for
// unkobic, the writer). The jobs that hold the other slots pass every stage
// without a new one, so the slots do come free.
bool worth_waking(const Pipeline& p, const PipelineThread& t, const Step& s)
{
    if (s.stage != 0 || t.stages != 1u)
        return true;
    std::size_t free = 0;
    for (std::size_t i = 0; i < p.slot_count; ++i)
        free += p.slots[i].job == kNoJob ? 1 : 0;
    return 2 * free >= p.slot_count;
}

// Wakes, for each step that can be taken now, one waiting thread that serves
// it, and the waiting threads that have nothing left to do.
void wake_others(Pipeline& p, std::size_t self)
{
    each_takeable(p, [&](const Step& s) {
        for (std::size_t t = 0; t < p.thread_count; ++t) {
            PipelineThread& thread = p.threads[t];
            if (t != self && thread.waiting && !thread.woken && serves(thread, s.stage) && worth_waking(p, thread, s)) {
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
