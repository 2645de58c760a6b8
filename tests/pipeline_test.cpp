// The ordered pipeline, in process, with threads that take their steps at
// random speeds: every job goes through its stages in order, a serial stage
// takes the jobs one at a time in their order, no two jobs hold a slot at
// once, a streamed stage gets each job's installments in order, once each,
// and every job comes out, with one thread or several, and with threads that
// serve some stages only.
#include "frame/pipeline.h"
#include "tests/test_names.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace kobic::test {
namespace {

struct PipelineCase {
    const char* name;
    std::vector<StageKind> stages;
    std::size_t slots;
    std::vector<unsigned> threads;  // the stages each serves
};

void PrintTo(const PipelineCase& c, std::ostream* os) { *os << c.name; }

constexpr auto S = StageKind::serial;
constexpr auto P = StageKind::parallel;
constexpr auto T = StageKind::streamed;

const PipelineCase kCases[] = {
    // kobic: read, packetise, write; every worker takes every step.
    {"one worker, one slot", {S, P, S}, 1, {7}},
    {"four workers, five slots", {S, P, S}, 5, {7, 7, 7, 7}},
    // unkobic: a reader, expanders, a writer that takes what they hand over.
    {"a reader, a lone expander, a writer", {S, S, T}, 6, {1, 2, 4}},
    {"a reader, three expanders that walk, a writer", {S, S, P, T}, 6, {1, 6, 6, 6, 8}},
    {"two slots, threads with every stage", {S, S, P, T}, 2, {15, 15, 15}},
};

constexpr std::uint64_t kJobs = 300;
constexpr std::uint64_t kNotYet = ~std::uint64_t{0};

// What the steps saw, checked as they are taken.
struct World {
    const PipelineCase& c;
    Pipeline pipeline;
    std::mutex lock;
    std::vector<std::uint64_t> slot_job;       // the job whose step of the first stage filled the slot
    std::vector<std::size_t> stages_done;      // for each job
    std::vector<std::uint64_t> serial_next;    // for each serial stage: the job it takes next
    std::vector<std::uint64_t> installments;   // for each job: how many its producer handed over
    std::vector<std::uint64_t> consumed;       // and how many the streamed stage has taken
    std::vector<std::string> faults;

    explicit World(const PipelineCase& cs)
        : c(cs), slot_job(cs.slots, kNotYet), stages_done(kJobs + 1, 0), serial_next(cs.stages.size(), 0),
          installments(kJobs + 1, 0), consumed(kJobs + 1, 0)
    {
    }

    void fault(const std::string& what)
    {
        if (faults.size() < 10)
            faults.push_back(what);
    }
};

void pause_a_little(std::mt19937& rng)
{
    if (rng() % 3 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60));
}

// Jobs index the vectors below.
std::size_t at(std::uint64_t job) { return static_cast<std::size_t>(job); }

// A job that has been through every stage. One with nothing left for a last,
// streamed stage passes it with no step at all.
bool finished(const World& w, std::uint64_t job)
{
    const std::size_t last = w.c.stages.size() - 1;
    if (w.stages_done[at(job)] == last + 1)
        return true;
    return w.c.stages[last] == StageKind::streamed && w.stages_done[at(job)] == last &&
           w.consumed[at(job)] == w.installments[at(job)];
}

void check_step(World& w, const Step& s)
{
    const std::string job = "job " + std::to_string(s.job);
    if (s.slot != s.job % w.c.slots)
        w.fault(job + " in the wrong slot");
    if (s.stage == 0) {
        if (w.slot_job[s.slot] != kNotYet && !finished(w, w.slot_job[s.slot]))
            w.fault(job + " takes a slot that job " + std::to_string(w.slot_job[s.slot]) + " holds");
        w.slot_job[s.slot] = s.job;
    } else if (w.slot_job[s.slot] != s.job) {
        w.fault(job + " finds another job's slot");
    }
    if (w.c.stages[s.stage] == StageKind::streamed) {
        if (w.stages_done[at(s.job)] + 1 < s.stage)
            w.fault(job + " streamed before the stage before began");
        for (std::uint64_t k = 0; k < s.job; ++k) {
            if (w.consumed[at(k)] != w.installments[at(k)] || w.stages_done[at(k)] < s.stage)
                w.fault(job + " streamed before job " + std::to_string(k) + " was done");
        }
        if (s.first != w.consumed[at(s.job)] || s.end > w.installments[at(s.job)] || s.end > s.first + 1)
            w.fault("installments out of order for " + job);
        w.consumed[at(s.job)] = s.end;
        return;
    }
    if (w.stages_done[at(s.job)] != s.stage)
        w.fault(job + " at stage " + std::to_string(s.stage) + " out of order");
    if (w.c.stages[s.stage] == StageKind::serial && w.serial_next[s.stage] != s.job)
        w.fault("serial stage " + std::to_string(s.stage) + " took " + job + " before job " +
                std::to_string(w.serial_next[s.stage]));
}

void take(World& w, std::size_t thread, const Step& s, std::mt19937& rng)
{
    {
        std::lock_guard<std::mutex> guard(w.lock);
        check_step(w, s);
    }
    pause_a_little(rng);
    if (s.stage == 0 && s.job == kJobs)
        no_more_jobs(w.pipeline, s.job);
    // The stage before a streamed one hands over a few installments, and,
    // like a producer with two buffers, waits for the one before last.
    const bool feeds_streamed = s.stage + 1 < w.c.stages.size() && w.c.stages[s.stage + 1] == StageKind::streamed;
    if (feeds_streamed && s.job < kJobs) {
        for (std::uint64_t i = 0; i < s.job % 4; ++i) {
            {
                std::lock_guard<std::mutex> guard(w.lock);
                ++w.installments[at(s.job)];
            }
            hand_over(w.pipeline, s);
            if (i >= 1)
                wait_written(w.pipeline, thread, s.job, i - 1);
            pause_a_little(rng);
        }
    }
    std::lock_guard<std::mutex> guard(w.lock);
    if (s.job == kJobs) {  // the first stage's step that found the end
        w.slot_job[s.slot] = kNotYet;
        return;
    }
    if (!s.last)
        return;
    if (w.c.stages[s.stage] == StageKind::serial)
        ++w.serial_next[s.stage];
    w.stages_done[at(s.job)] = s.stage + 1;
}

class PipelineTest : public testing::TestWithParam<PipelineCase> {};

TEST_P(PipelineTest, EveryJobThroughEveryStageInOrder)
{
    const PipelineCase& c = GetParam();
    for (unsigned seed = 0; seed < 4; ++seed) {
        World w(c);
        switch (c.stages.size()) {
        case 3:
            init_pipeline(w.pipeline, c.slots, {c.stages[0], c.stages[1], c.stages[2]});
            break;
        case 4:
            init_pipeline(w.pipeline, c.slots, {c.stages[0], c.stages[1], c.stages[2], c.stages[3]});
            break;
        }
        for (unsigned stages : c.threads)
            add_pipeline_thread(w.pipeline, stages);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < c.threads.size(); ++t) {
            threads.emplace_back([&w, t, seed] {
                std::mt19937 rng(seed * 100 + static_cast<unsigned>(t));
                for (Step s = next_step(w.pipeline, t); s.job != kNoJob; s = next_step(w.pipeline, t))
                    take(w, t, s, rng);
            });
        }
        for (std::thread& t : threads)
            t.join();
        EXPECT_TRUE(w.faults.empty()) << w.faults.front();
        for (std::uint64_t j = 0; j < kJobs; ++j)
            ASSERT_TRUE(finished(w, j)) << "job " << j << ", seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PipelineTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PipelineCase>& p) { return case_name(p.param.name); });

}  // namespace
}  // namespace kobic::test
