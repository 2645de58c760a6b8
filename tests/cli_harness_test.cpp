// The harness itself: a command that does not end is killed, with what it
// started, and reported, so that a program that hangs fails its case within
// the case's time instead of holding up the run.
#include "tests/cli_harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace kobic::test {
namespace {

TEST(CliHarness, KillsACommandThatDoesNotEnd)
{
    static std::string folder;
    static CliResult r;
    folder = make_folder();
    EXPECT_NONFATAL_FAILURE(r = run_command(folder, "sleep 100 & echo started; sleep 100", {}, 1),
                            "killed after 1 s, not ended: sleep 100");
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.status, 128 + 9);
    EXPECT_EQ(std::string(r.stdout_bytes.begin(), r.stdout_bytes.end()), "started\n");
    remove_folder(folder);
}

}  // namespace
}  // namespace kobic::test
