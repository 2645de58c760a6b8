// kobic on sparse files, which it reads around their holes, and with one, two
// and several workers: the stream is always the one the plain transcription
// gives for the file's bytes, the one kobic gives reading them through a pipe.
// unkobic gives the file back with no more blocks allocated than a sparse copy.
#include "tests/cli_harness.h"
#include "tests/cli_inputs.h"
#include "tests/reference_packetiser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace kobic::test {
namespace {

struct SparseFile {
    const char* name;
    std::uint64_t size;
    std::vector<std::pair<std::uint64_t, Bytes>> writes;  // everything else is a hole
};

constexpr std::uint64_t KiB = 1024, MiB = 1024 * KiB;

const SparseFile kFiles[] = {
    {"holes at the start, in the middle and at the end", 8 * MiB,
     {{2 * MiB + 100, mixed_input(100 * KiB, 1)}, {5 * MiB + 3, mixed_input(3000, 2)}}},
    {"data extents on 4 KiB boundaries", 2 * MiB, {{64 * KiB, mixed_input(8 * KiB, 3)}, {1 * MiB, mixed_input(4 * KiB, 4)}}},
    {"written zeros beside a hole", 3 * MiB,
     {{1 * MiB, cat({mixed_input(5000, 5), repeat(0, 64 * KiB), text("x"), repeat(0, 8 * KiB)})}}},
    {"a size no multiple of 512 ending in a hole", 3 * MiB + 300, {{1 * MiB + 17, mixed_input(20000, 6)}}},
    {"a hole ending part way into a block", 1 * MiB, {{512 * KiB + 100, text("data")}}},
    {"a hole longer than a chunk's packets hold", 100 * MiB, {{90 * MiB + 5, mixed_input(70000, 7)}}},
    {"data at the very end", 4 * MiB, {{4 * MiB - 10, text("0123456789")}}},
    {"no holes", 1 * MiB + 77, {{0, mixed_input(1 * MiB + 77, 8)}}},
    {"nothing but a hole", 5 * MiB + 1, {}},
};

inline void PrintTo(const SparseFile& f, std::ostream* os) { *os << f.name; }

Bytes contents(const SparseFile& f)
{
    Bytes out(static_cast<std::size_t>(f.size), 0);
    for (const auto& [at, data] : f.writes)
        std::copy(data.begin(), data.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
}

void make_sparse_file(const std::string& path, const SparseFile& f)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(f.size)), 0);
    for (const auto& [at, data] : f.writes)
        ASSERT_EQ(pwrite(fd, data.data(), data.size(), static_cast<off_t>(at)), static_cast<ssize_t>(data.size()));
    close(fd);
}

// Each stream the script makes, by file name.
const char* const kStreamsScript = R"(
    need taskset util-linux
    "$KOBIC" f s.named
    taskset -c 0 "$KOBIC" f s.one
    taskset -c 0,1 "$KOBIC" <f >s.two
    "$KOBIC_WORKERS" 4 f s.four
    cat f | "$KOBIC" >s.pipe
    { dd bs=1001 count=1 of=/dev/null status=none; "$KOBIC" >s.odd; cat >rest; } <f
    "$UNKOBIC" s.named back && cmp back f && echo same
    cp --sparse=always f copy
    data() { "$EXTENTS" "$1" | sed -n 's/^data //p'; }
    [ $(data back) -le $(data copy) ] && echo "as sparse as a copy"
    [ -s rest ] || echo "input used up"
)";

void check_sparse_file(const std::string& folder, const SparseFile& f)
{
    make_sparse_file(folder + "/f", f);
    const Bytes bytes = contents(f);
    const CliResult r = run_command(folder, kStreamsScript, {});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_EQ(std::string(r.stdout_bytes.begin(), r.stdout_bytes.end()),
              "same\nas sparse as a copy\ninput used up\n");
    const Bytes expected = stream(reference::packetise(bytes));
    for (const char* name : {"s.named", "s.one", "s.two", "s.four", "s.pipe"})
        EXPECT_TRUE(read_file(folder + "/" + name) == expected) << name;
    const Bytes odd = stream(reference::packetise(Bytes(bytes.begin() + 1001, bytes.end())));
    EXPECT_TRUE(read_file(folder + "/s.odd") == odd) << "standard input at offset 1001";
}

class SparseInput : public testing::TestWithParam<SparseFile> {};

TEST_P(SparseInput, InTheTestFolder)
{
    KOBIC_SKIP_WHERE_IT_CANNOT_RUN(GetParam().name);
    const std::string folder = make_folder();
    check_sparse_file(folder, GetParam());
    remove_folder(folder);
}

// tmpfs keeps holes too, and answers the questions about them in its own way.
TEST_P(SparseInput, OnTmpfs)
{
    KOBIC_SKIP_WHERE_IT_CANNOT_RUN(GetParam().name);
    char folder[] = "/dev/shm/kobic-sparse-XXXXXX";
    if (access("/dev/shm", W_OK) != 0 || mkdtemp(folder) == nullptr)
        GTEST_SKIP() << "no /dev/shm";
    check_sparse_file(folder, GetParam());
    remove_folder(folder);
}

INSTANTIATE_TEST_SUITE_P(Files, SparseInput, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<SparseFile>& p) { return case_name(p.param.name); });

// strace counts what the reads return: a 100 MiB file with 70000 bytes of data
// is read around its data only (a chunk of 512 KiB at most).
TEST(SparseInput, ReadsOnlyTheData)
{
    KOBIC_SKIP_WHERE_IT_CANNOT_RUN("SparseInput.ReadsOnlyTheData");
    const SparseFile& f = kFiles[5];
    const std::string folder = make_folder();
    make_sparse_file(folder + "/f", f);
    const CliResult r = run_command(folder, R"(
        need strace strace
        strace -f -e trace=read -o trace "$KOBIC" f s || exit 1
        awk -F' = ' '/^[0-9]+ +read\(/ && $NF > 0 { n += $NF } END { print (n < 1048576) ? "little" : n }' trace)",
                                    {});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_EQ(std::string(r.stdout_bytes.begin(), r.stdout_bytes.end()), "little\n");
    EXPECT_TRUE(read_file(folder + "/s") == stream(reference::packetise(contents(f))));
    remove_folder(folder);
}

// A hole punched between asking where the data is and where it ends makes the
// second answer the first (injected here): that extent is empty, not the end
// of the input. A file of data, hole, data, read by one worker.
TEST(SparseInput, AHolePunchedWhileTheInputIsRead)
{
    KOBIC_SKIP_WHERE_IT_CANNOT_RUN("SparseInput.AHolePunchedWhileTheInputIsRead");
    const SparseFile f{"data, hole, data", 3 * MiB, {{0, mixed_input(1 * MiB, 9)}, {2 * MiB, mixed_input(1 * MiB, 10)}}};
    const std::string folder = make_folder();
    make_sparse_file(folder + "/f", f);
    const CliResult r = run_command(folder, R"(
        need strace strace; need taskset util-linux
        # The 7th lseek asks where the data from 2 MiB on ends.
        taskset -c 0 strace -f -o /dev/null -P "$PWD/f" -e trace=lseek -e inject=lseek:retval=2097152:when=7 "$KOBIC" f s)",
                                    {});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_TRUE(read_file(folder + "/s") == stream(reference::packetise(contents(f))));
    remove_folder(folder);
}

// A sparse input that shrinks during the run is encoded to its new end, not
// to the size it had at the start. kobic reads the first chunk before it
// opens its output, here a FIFO that nobody reads yet: the file is cut then.
TEST(SparseInput, AnInputThatShrinksDuringTheRun)
{
    KOBIC_SKIP_WHERE_IT_CANNOT_RUN("SparseInput.AnInputThatShrinksDuringTheRun");
    const SparseFile f{"512 KiB of data in 4 GiB", 4096 * MiB, {{0, mixed_input(512 * KiB, 11)}}};
    const std::string folder = make_folder();
    make_sparse_file(folder + "/f", f);
    const CliResult r = run_command(folder, R"sh(
        mkfifo o
        "$KOBIC" f o & pid=$!
        read_first_chunk() {
          local fd
          for fd in /proc/$pid/fd/*; do
            [ "$(readlink "$fd")" = "$PWD/f" ] && grep -q '^pos:[[:space:]]*524288$' /proc/$pid/fdinfo/${fd##*/} && return 0
          done
          return 1
        }
        until read_first_chunk; do sleep 0.01; done
        truncate -s 1M f
        cat o >s
        wait $pid && "$UNKOBIC" s | cmp - f && echo "the file as it is now")sh",
                                    {});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_EQ(std::string(r.stdout_bytes.begin(), r.stdout_bytes.end()), "the file as it is now\n");
    remove_folder(folder);
}

TEST(SparseInput, AFileUnderProc)
{
    const Bytes expected = stream(reference::packetise(read_file("/proc/version")));
    const std::string folder = make_folder();
    const CliResult r =
        run_command(folder, "\"$KOBIC\" /proc/version a && \"$KOBIC\" </proc/version >b && cmp a b && cat a", {});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_TRUE(r.stdout_bytes == expected);
    remove_folder(folder);
}

// Chunks of 512 KiB: an input of several, whose runs and literals lie across
// every chunk boundary, read by one worker and by several (three and four
// whatever the cores), from a file and from pipes that hand it over in odd
// pieces.
TEST(Workers, SameStreamWhateverTheWorkersAndReads)
{
    Bytes input;
    for (unsigned seed = 0; input.size() < 3 * MiB; ++seed) {
        const Bytes piece = cat({mixed_input(511 * KiB + seed * 37, seed + 20), repeat(0x41, 300 + seed)});
        input.insert(input.end(), piece.begin(), piece.end());
    }
    input.resize(3 * MiB + 333);
    const std::string folder = make_folder();
    write_file(folder + "/f", input);
    const CliResult r = run_command(folder, R"(
        need taskset util-linux
        taskset -c 0 "$KOBIC" f s.one
        taskset -c 0,1 "$KOBIC" f s.two
        "$KOBIC_WORKERS" 3 f s.three
        "$KOBIC_WORKERS" 4 f s.four
        "$KOBIC" f s.all
        { head -c 524289 f; sleep 0.05; tail -c +524290 f | head -c 1000001; sleep 0.05; tail -c +1524291 f; } |
          "$KOBIC" >s.pieces
        dd if=f bs=4099 status=none | taskset -c 0,1 "$KOBIC" >s.small
        dd if=f bs=4099 status=none | "$KOBIC_WORKERS" 4 >s.small4
        head -c 20000 f | dd bs=7 status=none | "$KOBIC" >s.tiny)",
                                    {});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    const Bytes expected = stream(reference::packetise(input));
    for (const char* name : {"s.one", "s.two", "s.three", "s.four", "s.all", "s.pieces", "s.small", "s.small4"})
        EXPECT_TRUE(read_file(folder + "/" + name) == expected) << name;
    const Bytes start = stream(reference::packetise(Bytes(input.begin(), input.begin() + 20000)));
    EXPECT_TRUE(read_file(folder + "/s.tiny") == start) << "20000 bytes in writes of 7";
    remove_folder(folder);
}

}  // namespace
}  // namespace kobic::test
