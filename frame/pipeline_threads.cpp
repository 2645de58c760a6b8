// The pipeline's threads: started, each taking steps until none is left for
// it, and joined.
#include "frame/pipeline.h"

#include <cassert>

namespace kobic {

void set_work(Pipeline& p, TakeStep take_step, void* program)
{
    // The count rises as jobs are taken at stage 0, so the work must be set before the first one
    // is.
    assert(p.started == 0);
    p.take_step = take_step;
    p.program = program;
}

void serve(Pipeline& p, std::size_t thread)
{
    for (Step step = next_step(p, thread); step.job != kNoJob; step = next_step(p, thread))
        p.take_step(p.program, thread, step);
}

namespace {

extern "C" void* serve_thread(void* thread)
{
    PipelineThread& t = *static_cast<PipelineThread*>(thread);
    // The thread's number is its place in the array: a pointer to threads[3] gives 3. So
    // `pipeline` must be set before the thread starts.
    serve(*t.pipeline, static_cast<std::size_t>(&t - t.pipeline->threads));
    return nullptr;
}

}  // namespace

// Stops at the first failure, so the threads started are the first ones of the range: from 1 to 4,
// a failure at 2 returns 1.
std::size_t start_threads(Pipeline& p, std::size_t first, std::size_t end)
{
    std::size_t started = 0;
    for (std::size_t t = first; t < end; ++t) {
        p.threads[t].started = pthread_create(&p.threads[t].id, nullptr, serve_thread, &p.threads[t]) == 0;
        if (!p.threads[t].started)
            break;
        ++started;
    }
    return started;
}

void join_threads(Pipeline& p)
{
    for (std::size_t t = 0; t < p.thread_count; ++t) {
        if (p.threads[t].started)
            pthread_join(p.threads[t].id, nullptr);
        // Cleared so that a second call doesn't join the same thread again.
        p.threads[t].started = false;
    }
}

}  // namespace kobic
