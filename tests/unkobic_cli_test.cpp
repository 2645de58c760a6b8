#include "tests/cli_harness.h"
#include "tests/cli_inputs.h"
#include "tests/reference_packetiser.h"

#include <gtest/gtest.h>

namespace kobic::test {
namespace {

Bytes with_bit7(const std::string& s)
{
    Bytes out = text(s);
    for (auto& x : out)
        x = static_cast<std::uint8_t>(x | 0x80);
    return out;
}

const Bytes kAaaab = text("AAAAB");
const Bytes kAaaabStream = stream(bytes({0x84, 0x41, 0x01, 0x42}));
const Bytes kKeep = text("precious contents\n");
const Bytes kNotKobic = text("#!/bin/sh\necho hello\n");
const Bytes kLarge = mixed_input(300 * 1024, 3);
const Bytes kLargeStream = stream(reference::packetise(kLarge));

// Literals filling the first 511 bytes after the header, so that the run control
// byte that follows is the last byte of a 520-byte read.
const Bytes kRunAtReadEnd = cat({stream(cat({bytes({0x7F}), repeat(0x61, 127), bytes({0x7F}), repeat(0x62, 127),
                                              bytes({0x7F}), repeat(0x63, 127), bytes({0x7E}), repeat(0x64, 126)})),
                                 bytes({0x85, 0x65, 0x01, 0x66})});
const Bytes kRunAtReadEndOutput =
    cat({repeat(0x61, 127), repeat(0x62, 127), repeat(0x63, 127), repeat(0x64, 126), repeat(0x65, 5), text("f")});

// Runs of 127 bytes: the first 1000 bytes of the stream hold 496 of them.
const Bytes kRunsStream = [] {
    Bytes packets;
    for (int k = 0; k < 2000; ++k)
        packets.insert(packets.end(), {0xFF, 0x41});
    return stream(packets);
}();
// Sends the first 1000 bytes of s, waits up to 10 s for out to hold all they
// expand to, prints its size, then sends the rest.
const std::string kWhileInputWaits =
    "first_then_rest() { head -c 1000 s; for i in $(seq 200); do "
    "[ \"$(stat -c %s out 2>/dev/null)\" = 62992 ] && break; sleep 0.05; done; "
    "stat -c %s out >&2; tail -c +1001 s; }; ";

// Zeros around one byte of data: holes in a named output file.
const Bytes kSparse = cat({repeat(0, 1 << 20), text("x"), repeat(0, (1 << 20) + 100)});
const Bytes kSparseStream = stream(reference::packetise(kSparse));
const Bytes kZerosStream = stream(reference::packetise(repeat(0, 1 << 21)));
// Prints whether the file holds data in less than half its length.
const std::string kHoley =
    "[ $(( $(\"$EXTENTS\" out | sed -n 's/^data //p') * 2 )) -lt $(stat -c %s out) ] && echo holes || echo full";

const Bytes kCutAfterRun = stream(bytes({0x02, 0x41, 0x42, 0x85}));
// 1 MiB of data, then 1 MiB of zeros, then a lone run control byte: the bytes
// before the cut end in zeros, which a file redirected from a shell keeps as a
// hole, and must still hold.
const Bytes kDataThenZeros = cat({mixed_input(1 << 20, 5), repeat(0, 1 << 20)});
const Bytes kCutAfterZeros = cat({stream(reference::packetise(kDataThenZeros)), bytes({0x85})});
const Bytes kCutInLiteral = stream(bytes({0x82, 0x41, 0x04, 0x42, 0x43}));

// Literals of 127 bytes, cut inside one that lies past the first reads.
Bytes long_literals(std::size_t whole, std::size_t extra)
{
    Bytes packets;
    for (std::size_t k = 0; k < whole; ++k) {
        packets.push_back(0x7F);
        const Bytes body = ascending(static_cast<int>(k), 127);
        packets.insert(packets.end(), body.begin(), body.end());
    }
    packets.push_back(0x7F);
    const Bytes part = ascending(static_cast<int>(whole), extra);
    packets.insert(packets.end(), part.begin(), part.end());
    return packets;
}
const Bytes kLongCut = stream(long_literals(2060, 50));
const Bytes kLongCutOutput = [] {
    Bytes out;
    for (std::size_t k = 0; k <= 2060; ++k) {
        const Bytes body = ascending(static_cast<int>(k), k < 2060 ? 127 : 50);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}();

// Rows of zero blocks just under, at and over the length taken as a count.
const Bytes kZeroRows = cat({text("x"), repeat(0, 63 * 512 + 511), text("y"), repeat(0, 64 * 512 + 511), text("z"),
                             repeat(0, 65 * 512 + 511), text("w"), repeat(0, 1000 * 512)});

const std::string kVersion10Warning = "Warning: encoded with version 1.0, decoding with version 0.1\n";
const std::string kVersion00Warning = "Warning: encoded with version 0.0, decoding with version 0.1\n";
const std::string kSorry = "Sorry, this is not a KOBICoded file\n";
const std::string kFromTerminal = "not reading a KOBIC stream from a terminal\n";

// unkobic's own cases; those of the frame it shares with kobic are in
// tests/frame_cli_test.cpp.
const CliCase kCases[] = {
    // Streams and headers.
    {"header alone", {}, "$UNKOBIC", stream({}), 0, "", Bytes{}, {}},
    {"empty input", {}, "$UNKOBIC", Bytes{}, 1, kSorry, Bytes{}, {}},
    {"four bytes", {}, "$UNKOBIC", with_bit7("KOBI"), 1, kSorry, Bytes{}, {}},
    {"lower-case magic", {}, "$UNKOBIC", with_bit7("kobic0.1"), 1, kSorry, Bytes{}, {}},
    {"plain ASCII header", {}, "$UNKOBIC", cat({text("KOBIC0.1"), bytes({0x82, 0x41})}), 0, "", text("AA"), {}},
    {"version 1.0 warns and decodes", {}, "$UNKOBIC", cat({with_bit7("KOBIC1.0"), bytes({0x82, 0x41})}), 0,
     kVersion10Warning, text("AA"), {}},
    {"version not a number", {}, "$UNKOBIC", cat({with_bit7("KOBICabc"), bytes({0x82, 0x41})}), 0, kVersion00Warning,
     text("AA"), {}},
    {"five bytes: the magic alone", {}, "$UNKOBIC", with_bit7("KOBIC"), 0, kVersion00Warning, Bytes{}, {}},
    {"counts of 0", {}, "$UNKOBIC", stream(bytes({0x00, 0x80, 0x41, 0x01, 0x42, 0x00})), 0, "", text("B"), {}},

    // A stream that ends inside a packet was cut: what it holds still comes out
    // to standard output, but the run fails, and a named output is removed.
    {"cut after a run control byte", {}, "$UNKOBIC", kCutAfterRun, 1, "unexpected end of standard input\n",
     text("AB"), {}},
    {"cut inside a literal", {}, "$UNKOBIC", kCutInLiteral, 1, "unexpected end of standard input\n", text("AABC"),
     {}},
    {"cut inside a literal into a named output", {{"s", kCutInLiteral}, {"out", kKeep}}, "$UNKOBIC s out", {}, 1,
     "unexpected end of s\n", Bytes{}, {{"out", std::nullopt}}},
    {"cut after a run control byte into a named output", {{"s", kCutAfterRun}}, "$UNKOBIC s out", {}, 1,
     "unexpected end of s\n", Bytes{}, {{"out", std::nullopt}}},
    {"cut inside a literal after many reads", {{"s", kLongCut}}, "$UNKOBIC s", {}, 1, "unexpected end of s\n",
     kLongCutOutput, {}},
    {"cut after zeros, into a file redirected from the shell", {{"s", kCutAfterZeros}, {"expected", kDataThenZeros}},
     "$UNKOBIC s >f; echo \"unkobic $?\"; cmp f expected && rm f; $KOBIC -d <s >f; echo \"kobic -d $?\"; cmp f expected",
     {}, 0, "unexpected end of s\nunexpected end of standard input\n", text("unkobic 1\nkobic -d 1\n"), {}},
    {"a stream cut on a packet boundary is complete", {}, "$UNKOBIC", stream(bytes({0x82, 0x41, 0x02, 0x42, 0x43})),
     0, "", text("AABC"), {}},
    {"run control byte at the end of a read", {{"s", kRunAtReadEnd}},
     "{ head -c 520 s; sleep 0.05; tail -c +521 s; } | $UNKOBIC", {}, 0, "", kRunAtReadEndOutput, {}},
    {"output is written while the input waits, on every core and on one", {{"s", kRunsStream}},
     kWhileInputWaits + "need taskset util-linux; first_then_rest | $UNKOBIC >out && first_then_rest | taskset -c 0 $UNKOBIC >out", {}, 0,
     "62992\n62992\n", Bytes{}, {}},
    {"header handed over in pieces", {{"s", kAaaabStream}},
     "{ head -c 3 s; sleep 0.05; tail -c +4 s | head -c 4; sleep 0.05; tail -c +8 s; } | $UNKOBIC", {}, 0, "",
     kAaaab, {}},

    {"non-blocking pipes in and out", {{"s", kLargeStream}, {"expected", kLarge}},
     "{ sleep 0.1; cat s; } | $NONBLOCKING $UNKOBIC | { sleep 0.1; cat; } | cmp - expected && "
     "{ sleep 0.1; cat expected; } | $NONBLOCKING $KOBIC | { sleep 0.1; $UNKOBIC; } | cmp - expected && echo same",
     {}, 0, "", text("same\n"), {}},

    // The stream is binary: never read from a terminal, refused before anything is read or created.
    {"standard input a terminal", {}, "$PTY in $UNKOBIC", text("typed\n"), 1, kFromTerminal, Bytes{}, {}},
    {"input named as the terminal creates no output", {}, "$PTY none $UNKOBIC /dev/tty out", {}, 1, kFromTerminal,
     Bytes{}, {{"out", std::nullopt}}},
    {"input named through a link to the terminal leaves the output", {{"out", kKeep}},
     "$PTY in $UNKOBIC /dev/stdin out", {}, 1, kFromTerminal, Bytes{}, {{"out", kKeep}}},
    {"standard output a terminal shows the bytes", {{"s", kAaaabStream}}, "$PTY out $UNKOBIC s", {}, 0, "", kAaaab,
     {}},
    {"output named as the terminal shows the bytes", {{"s", kAaaabStream}}, "$PTY none $UNKOBIC s /dev/tty", {}, 0,
     "", kAaaab, {}},

    // Files, and what a failure leaves behind.
    {"a pipe into a named file, with /dev/stdin as the input", {{"s", kSparseStream}, {"expected", kSparse}},
     "cat s | $UNKOBIC /dev/stdin out && cmp out expected && " + kHoley, {}, 0, "", text("holes\n"), {}},
    {"bad header leaves an existing output", {{"in", kNotKobic}, {"out", kKeep}}, "$UNKOBIC in out", {}, 1, kSorry,
     Bytes{}, {{"out", kKeep}}},
    {"bad header creates no output", {{"in", kNotKobic}}, "$UNKOBIC in out", {}, 1, kSorry, Bytes{},
     {{"out", std::nullopt}}},
    {"bad header is reported before an uncreatable output", {{"in", kNotKobic}}, "$UNKOBIC in nowhere/out", {}, 1,
     kSorry, Bytes{}, {}},
    {"zeros become holes in a named output", {{"s", kSparseStream}, {"expected", kSparse}},
     "$UNKOBIC s out && cmp out expected && " + kHoley, {}, 0, "", text("holes\n"), {}},
    {"a file of zeros gets its length", {{"s", kZerosStream}},
     "$UNKOBIC s out && stat -c %s out && " + kHoley, {}, 0, "", text("2097152\nholes\n"), {}},
    // Standard output redirected to a file that ends where the output starts
    // (after a shell's >) gets holes as a named output does; where old bytes
    // could show through a hole (>>, 1<>), or after a write before it, every
    // byte must still be right.
    {"a redirected new output gets the holes a named one does", {{"s", kSparseStream}, {"expected", kSparse}},
     "$UNKOBIC s named && $UNKOBIC s >out && cmp out expected && [ \"$($EXTENTS out)\" = \"$($EXTENTS named)\" ] && " +
         kHoley,
     {}, 0, "", text("holes\n"), {}},
    {"old bytes under a redirected output", {{"s", kSparseStream}, {"expected", kSparse}},
     "head -c $(( $(stat -c %s expected) + 5000 )) /dev/zero | tr '\\0' '\\377' >ff && cp ff f1 && $UNKOBIC s 1<>f1 && "
     "cmp -n $(stat -c %s expected) f1 expected && tail -c 5000 f1 | cmp - <(tail -c 5000 ff) && "
     "printf abc >f2 && $UNKOBIC s >>f2 && { printf abc; cat expected; } | cmp - f2 && "
     "{ printf abc; $UNKOBIC s; } >f3 && { printf abc; cat expected; } | cmp - f3 && "
     "{ $UNKOBIC s; printf xyz; } >f4 && { cat expected; printf xyz; } | cmp - f4 && echo right",
     {}, 0, "", text("right\n"), {}},
    // A file system that refuses holes (injected): the zeros are written.
    {"a file system that refuses a hole, the write after it or the length", {{"s", kSparseStream}, {"expected", kSparse}},
     "need strace strace; for e in write:error=EPERM write:error=EOPNOTSUPP ftruncate:error=EINVAL; do "
     "strace -f -o /dev/null -P \"$PWD/out\" -e trace=write,ftruncate -e inject=$e:when=1 $UNKOBIC s >out && "
     "cmp out expected && echo \"$e: right\"; done; "
     "strace -f -o /dev/null -P \"$PWD/out\" -e trace=write -e inject=write:error=EIO:when=1 $UNKOBIC s >out",
     {}, 1, "can't write standard output\n",
     text("write:error=EPERM: right\nwrite:error=EOPNOTSUPP: right\nftruncate:error=EINVAL: right\n"), {}},
    {"a failed write past a hole", {{"s", kSparseStream}}, "trap '' XFSZ; ulimit -f 64; $UNKOBIC s out", {}, 1,
     "can't write out\n", Bytes{}, {{"out", std::nullopt}}},
    {"a failure to set the length", {{"s", kZerosStream}}, "trap '' XFSZ; ulimit -f 64; $UNKOBIC s out", {}, 1,
     "can't write out\n", Bytes{}, {{"out", std::nullopt}}},
    {"a file of zeros comes back with no block allocated", {},
     "truncate -s 64M z && $KOBIC z z.kob && $UNKOBIC z.kob out && cmp out z && stat -c %b out", {}, 0, "",
     text("0\n"), {}},
    {"rows of 63, 64 and 65 zero blocks, to a named file and to a pipe", {{"in", kZeroRows}},
     "$KOBIC in s && $UNKOBIC s out && cmp out in && $UNKOBIC <s | cmp - in && " + as_sparse_as("in"), {}, 0, "",
     text("holes\n"), {}},
    {"zeros with data come back as sparse as a sparse copy", {},
     "truncate -s 40M z && for at in 1 4097 1048575 5000000 33554432; do printf 'data' | "
     "dd of=z bs=1 seek=$at conv=notrunc status=none; done && $KOBIC z z.kob && $UNKOBIC z.kob out && cmp out z && " +
         as_sparse_as("z"),
     {}, 0, "", text("holes\n"), {}},
};

class UnkobicCli : public testing::TestWithParam<CliCase> {};

TEST_P(UnkobicCli, Run) { check_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, UnkobicCli, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CliCase>& p) { return case_name(p.param.name); });

// Inputs whose lengths sit around multiples of 512 and whose runs have the
// lengths that matter, and real files of the machine, through files and pipes.
TEST(RoundTrip, GeneratedAndRealFiles)
{
    std::vector<std::pair<std::string, Bytes>> files;
    for (std::size_t n : std::initializer_list<std::size_t>{0, 1, 2, 511, 512, 513, 1023, 1024, 1025, 4096, 100000})
        files.emplace_back("mixed" + std::to_string(n), mixed_input(n, static_cast<unsigned>(n)));
    for (std::size_t n : std::initializer_list<std::size_t>{1, 2, 126, 127, 128, 129, 254, 255, 256, 381, 511, 512, 513, 1000, 70000})
        files.emplace_back("run" + std::to_string(n), cat({text("x"), repeat(0, n), text("yz"), repeat(0xFF, n)}));
    Bytes worst;
    while (worst.size() < 5000)
        worst.insert(worst.end(), {0x78, 0x79, 0x79});
    files.emplace_back("worst", worst);

    const std::string script = R"(
        need taskset util-linux
        fail=0 t=$(mktemp -d)
        for f in ./* /bin/bash /etc/passwd "$KOBIC" "$UNKOBIC" /usr/include/stdio.h; do
          [ -f "$f" ] || continue
          "$KOBIC" "$f" "$t/s" && "$UNKOBIC" "$t/s" "$t/o" && cmp -s "$f" "$t/o" || { echo "file: $f" >&2; fail=1; }
          "$KOBIC" <"$f" | "$UNKOBIC" | cmp -s "$f" - || { echo "pipe: $f" >&2; fail=1; }
          taskset -c 0 "$UNKOBIC" "$t/s" "$t/o" && cmp -s "$f" "$t/o" || { echo "one core: $f" >&2; fail=1; }
        done
        rm -r "$t"
        exit $fail)";
    const CliCase c{"round trip", files, script, {}, 0, "", std::nullopt, {}};
    check_case(c);
}

}  // namespace
}  // namespace kobic::test
