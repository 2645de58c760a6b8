// unkobic with one thread, with one expander between a reader and a writer, and
// with two and three expanders whatever the cores: the same bytes, the same
// holes and the same failures, whether the stream comes from a file or from
// pipes that hand it over in odd pieces, and however its packets lie across
// the pieces the expanders take.
#include "tests/cli_harness.h"
#include "tests/cli_inputs.h"
#include "tests/reference_expander.h"
#include "tests/reference_packetiser.h"

#include <gtest/gtest.h>

namespace kobic::test {
namespace {

constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;

// Several pieces of 256 KiB of stream: mixed bytes, the worst case, runs of
// every length, and rows of zero blocks long enough to become holes (from 64
// blocks) and shorter, some of them lying across the pieces.
Bytes expanders_input()
{
    Bytes worst;
    while (worst.size() < 20000)
        worst.insert(worst.end(), {0x78, 0x79, 0x79});
    Bytes input;
    for (unsigned k = 0; input.size() < 5 * MiB; ++k) {
        input = cat({input, mixed_input(200 * KiB + k * 777, k + 40), worst, repeat(0x41, 127 * (k + 1)),
                     repeat(0, (k % 3 == 0 ? 100 : 10) * 512 + k)});
    }
    return input;
}

TEST(Expanders, SameOutputWhateverTheThreadsAndReads)
{
    const Bytes input = expanders_input();
    const Bytes packets = reference::packetise(input);
    ASSERT_TRUE(reference::expand(packets) == input);
    const std::string folder = make_folder();
    write_file(folder + "/s", stream(packets));
    const CliResult r = run_command(folder, R"(
        need taskset util-linux
        taskset -c 0 "$UNKOBIC" s o.one
        taskset -c 0,1 "$UNKOBIC" s o.two
        "$UNKOBIC_WORKERS" 2 s o.w2
        "$UNKOBIC_WORKERS" 3 s o.w3
        "$UNKOBIC" s o.all
        dd if=s bs=4099 status=none | "$UNKOBIC_WORKERS" 3 >o.small3
        { head -c 262145 s; sleep 0.05; tail -c +262146 s | head -c 1000001; sleep 0.05; tail -c +1262147 s; } |
          "$UNKOBIC_WORKERS" 3 | cat >o.pieces3
        for f in o.one o.two o.w2 o.w3 o.all; do "$EXTENTS" $f; done)",
                                    {});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    for (const char* name : {"o.one", "o.two", "o.w2", "o.w3", "o.all", "o.small3", "o.pieces3"})
        EXPECT_TRUE(read_file(folder + "/" + name) == input) << name;
    // The same data extents on every path, fewer bytes than the file's:
    // holes where the rows of zero blocks were.
    const std::string all(r.stdout_bytes.begin(), r.stdout_bytes.end());
    const std::size_t data_at = all.find("data ");
    const std::string each = all.substr(0, all.find('\n', data_at) + 1);
    EXPECT_EQ(all, each + each + each + each + each);
    EXPECT_LT(std::stoull(all.substr(data_at + 5)), input.size()) << each;
    remove_folder(folder);
}

// A stream cut inside a packet far in: every way, the bytes that were there
// come out, and the run fails once, with the one message.
TEST(Expanders, CutStreamFailsTheSameWay)
{
    const Bytes packets = reference::packetise(expanders_input());
    const std::string folder = make_folder();
    write_file(folder + "/s", stream(packets));
    const CliResult r = run_command(folder, R"(
        find_cut() {  # a length that ends inside a literal, past the first pieces
          n=3000001
          until head -c $n s | taskset -c 0 "$UNKOBIC" >/dev/null 2>&1; [ $? = 1 ]; do n=$((n + 1)); done
          echo $n
        }
        n=$(find_cut)
        head -c $n s >cut
        for run in 'taskset -c 0 "$UNKOBIC"' '"$UNKOBIC_WORKERS" 1' '"$UNKOBIC_WORKERS" 3'; do
          eval "$run" <cut >o 2>e; echo "status $?"; cat e
          cmp -s o o.first || [ ! -f o.first ] || echo "output differs: $run"
          [ -f o.first ] || cp o o.first
          eval "$run" cut named 2>/dev/null; [ ! -e named ] || echo "named output left: $run"
        done)",
                                    {});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    const std::string said = "status 1\nunexpected end of standard input\n";
    EXPECT_EQ(std::string(r.stdout_bytes.begin(), r.stdout_bytes.end()), said + said + said);
    remove_folder(folder);
}

}  // namespace
}  // namespace kobic::test
