// The one way the programs' threads share their work: an ordered pipeline.
//
// Jobs are numbered 0, 1, 2, ... in the order of the input, and each goes
// through the stages in order. Job k holds slot k % slots from its first stage
// to the end of its last, so at most `slots` jobs are under way and a job's
// buffers can live in its slot. A serial stage takes the jobs one at a time,
// in their order (reading, writing, following the packets); a parallel stage
// takes any number at once (the work). A streamed stage is a serial one that
// may start on what a job's step of the stage before hands over (hand_over)
// while that step goes on, so that a job's output need not fit a buffer.
//
// Each thread serves some of the stages. It asks for a step (a job and a
// stage), does it, and asks for the next, which hands the last one back; the
// pipeline wakes the threads that a step makes able to go on. Of the steps a
// thread may take, it gets:
//  1. after a step of a serial stage, the next job's step of that stage, so
//     that a chain of reads or writes does not wait for a thread to wake;
//  2. else a serial stage's step before a parallel one's, a later stage's
//     before an earlier one's, and an earlier job's before a later one's.
// So the steps of every stage, parallel ones too, are taken in job order.
//
// What the pipeline's freedom from deadlock rests on, each asserted in debug
// builds:
//  - Every thread is added, and set_work called, before any thread takes a
//    step; from then on the stages, the slots and the threads' stages are
//    read only.
//  - A thread waits in wait_written only for an installment that has been
//    handed over, of its own job or an earlier one: by the order above, the
//    streamed stage takes it without waiting for anything this thread holds.
//  - While a thread waits there, some thread that serves the streamed stage
//    does not, or nothing would write the installment. unkobic keeps this
//    simply: only its expanders wait, and a thread of its own writes; threads
//    that serve every stage keep it where fewer jobs than threads are under
//    way (fewer slots than threads).
//  - The first stage is serial, so jobs start in their order.
// And one rule of the programs' own, not asserted: a job, once started,
// passes every stage without a later job having started. So a thread that
// serves the first stage alone may be woken for a new job only once half the
// slots are free (frame/pipeline.cpp): the jobs in the other slots leave
// without it.
//
// Who touches what: the fields set up before the threads start (marked
// "set up") are read by any thread without the lock; every other field of the
// pipeline, its slots and its threads is read and written under `lock` alone,
// by next_step, no_more_jobs, hand_over, has_passed and wait_written. A Step,
// once returned, is the taking thread's own copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <pthread.h>
#include <span>

namespace kobic {

inline constexpr std::size_t kMaxStages = 4;
inline constexpr std::size_t kMaxSlots = 16;
inline constexpr std::size_t kMaxPipelineThreads = 8;
inline constexpr std::uint64_t kNoJob = ~std::uint64_t{0};
inline constexpr std::size_t kNoThread = kMaxPipelineThreads;  // names no thread of the pipeline

enum class StageKind : std::uint8_t { parallel, serial, streamed };

struct Step {
    std::uint64_t job = kNoJob;  // kNoJob: no step is left for the thread
    std::size_t stage = 0;
    std::size_t slot = 0;
    // At a streamed stage: the job's installments [first, end) that the step
    // takes (one, or none), and whether it is the job's last step of the
    // stage: the stage before is done with the job, and nothing else waits.
    std::uint64_t first = 0, end = 0;
    bool last = true;
};

// Where job `job` stands; slot k % slot_count holds job k. Under the lock.
struct PipelineSlot {
    std::uint64_t job = kNoJob;  // kNoJob: free
    std::size_t passed = 0;      // stages the job has passed
    unsigned held = 0;           // bit s: a thread has the job's step of stage s
    // Installments for the streamed stage: handed over by the stage before,
    // taken by the streamed stage's steps, and of those, written (finished).
    std::uint64_t handed = 0, taken = 0, written = 0;
};

struct Pipeline;

// The program's work for one step, on the thread that has taken it.
using TakeStep = void (*)(void* program, std::size_t thread, const Step& step);

struct PipelineThread {
    Pipeline* pipeline = nullptr;  // set up
    unsigned stages = 0;           // set up; bit s: serves stage s
    // By the thread that starts and joins the threads alone.
    pthread_t id{};
    bool started = false;
    // Under the lock:
    Step current;          // the step the thread has, until it asks for the next
    Step last;             // the step it had before, for rule 1
    bool waiting = false;  // waits in next_step for a step
    bool woken = false;    // has been signalled since it began to wait
    std::uint64_t awaited_job = kNoJob, awaited_installment = 0;  // waits in wait_written for these
    pthread_cond_t wake = PTHREAD_COND_INITIALIZER;              // waited on with the lock
};

struct Pipeline {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    // Set up:
    std::size_t stage_count = 0, slot_count = 0, thread_count = 0;
    StageKind kinds[kMaxStages] = {};
    TakeStep take_step = nullptr;
    void* program = nullptr;
    // Under the lock:
    std::uint64_t passed[kMaxStages] = {};  // jobs that have passed each stage
    std::uint64_t started = 0;              // jobs that have taken a slot
    std::uint64_t job_count = kNoJob;       // known once the first stage finds the end
    PipelineSlot slots[kMaxSlots];
    PipelineThread threads[kMaxPipelineThreads];
    unsigned to_wake = 0;  // bit t: thread t is to be signalled
};

// Sets up an empty pipeline of `slots` slots (at most kMaxSlots) and the given
// stages (at most kMaxStages; the first is serial).
void init_pipeline(Pipeline& pipeline, std::size_t slots, std::span<const StageKind> stages);
inline void init_pipeline(Pipeline& pipeline, std::size_t slots, std::initializer_list<StageKind> stages)
{
    init_pipeline(pipeline, slots, std::span(stages.begin(), stages.size()));
}

// Adds a thread that serves the stages whose bits are set, before any thread
// takes a step; returns its number, which is how many were added before it.
std::size_t add_pipeline_thread(Pipeline& pipeline, unsigned stages);

// The program whose steps the threads take, and how.
void set_work(Pipeline& pipeline, TakeStep take_step, void* program);

// Takes steps for thread `thread`, one after another, until none is left for it.
void serve(Pipeline& pipeline, std::size_t thread);

// Starts threads `first` to `end - 1`, in that order, each serving; stops at
// the first that cannot be started, and returns how many were.
std::size_t start_threads(Pipeline& pipeline, std::size_t first, std::size_t end);

// Waits for the threads that start_threads started to end.
void join_threads(Pipeline& pipeline);

// Hands back the step that thread `thread` holds, if any, and takes its next,
// waiting until there is one; a step of job kNoJob once every job has passed
// every stage the thread serves.
Step next_step(Pipeline& pipeline, std::size_t thread);

// From a step of the first stage: there is no job `job`, the input ended
// before it. The step is still handed back as usual.
void no_more_jobs(Pipeline& pipeline, std::uint64_t job);

// From a step of the stage before a streamed one: one more installment of the
// job's output for the streamed stage.
void hand_over(Pipeline& pipeline, const Step& step);

// Whether job `job` has passed `stage` already.
bool has_passed(Pipeline& pipeline, std::uint64_t job, std::size_t stage);

// Waits until the streamed stage has taken and finished job `job`'s
// installment `installment`, which has been handed over. Thread `thread` has a
// step of job `job` or a later one.
void wait_written(Pipeline& pipeline, std::size_t thread, std::uint64_t job, std::uint64_t installment);

}  // namespace kobic
