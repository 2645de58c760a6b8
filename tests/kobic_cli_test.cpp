#include "tests/cli_harness.h"
#include "tests/cli_inputs.h"
#include "tests/reference_packetiser.h"

#include <gtest/gtest.h>

namespace kobic::test {
namespace {

const Bytes kAb = text("AB");
const Bytes kAbStream = stream(bytes({0x02, 0x41, 0x42}));
const Bytes kKeep = text("precious contents\n");
const Bytes kMixed = mixed_input(3000);
const Bytes kMixedStream = stream(reference::packetise(kMixed));
const std::string kToTerminal = "not writing a KOBIC stream to a terminal\n";
const Bytes kA600Stream = stream(bytes({0xFF, 0x41, 0xFF, 0x41, 0xFF, 0x41, 0xFF, 0x41, 0x84, 0x41, 0xD8, 0x41}));

// kobic's own cases; those of the frame it shares with unkobic are in
// tests/frame_cli_test.cpp.
const CliCase kCases[] = {
    {"empty input: the header alone", {}, "$KOBIC", {}, 0, "", stream({}), {}},
    {"kobic *.txt overwrites the second file", {{"a.txt", kAb}, {"b.txt", kKeep}, {"c.txt", kKeep}}, "$KOBIC *.txt",
     {}, 0, "", Bytes{}, {{"a.txt", kAb}, {"b.txt", kAbStream}, {"c.txt", kKeep}}},

    // Blocks lie at offsets 512 x j however the reads are cut.
    {"a pipe written in pieces gives the file's stream", {{"a600", repeat(0x41, 600)}},
     "for i in 1 2 3 4 5 6; do head -c 100 a600; sleep 0.02; done | $KOBIC", {}, 0, "", kA600Stream, {}},
    {"pieces at odd offsets", {{"in", kMixed}},
     "{ head -c 333 in; sleep 0.05; tail -c +334 in | head -c 700; sleep 0.05; tail -c +1034 in; } | $KOBIC", {},
     0, "", kMixedStream, {}},

    // The stream is binary: never written to a terminal, refused before anything is opened or read.
    {"standard output a terminal", {{"in", kAb}}, "$PTY out $KOBIC in", {}, 1, kToTerminal, Bytes{}, {}},
    {"output named as the terminal", {{"in", kAb}}, "$PTY none $KOBIC in /dev/tty", {}, 1, kToTerminal, Bytes{}, {}},
    {"output named through a link to the terminal", {{"in", kAb}}, "$PTY out $KOBIC in /dev/stdout", {}, 1,
     kToTerminal, Bytes{}, {}},
    {"a terminal output is refused before the input is opened", {}, "$PTY out $KOBIC missing", {}, 1, kToTerminal,
     Bytes{}, {}},
    {"a terminal output is refused before standard input is read", {}, "$PTY out $KOBIC; s=$?; cat; exit $s",
     text("still there"), 1, kToTerminal, text("still there"), {}},
    {"a named output while standard output is a terminal", {{"in", kAb}}, "$PTY out $KOBIC in out", {}, 0, "",
     Bytes{}, {{"out", kAbStream}}},
    // A second read of the terminal would wait for a second ^D, which never comes.
    {"a terminal as input is read, and one ^D ends it", {}, "$PTY in $KOBIC", text("AB\n"), 0, "",
     stream(bytes({0x03, 0x41, 0x42, 0x0A})),
     {}},

    // tar's filter convention: tar runs kobic to compress and kobic -d to
    // decompress; unkobic, as a decompressor, gets -d too.
    {"tar -I kobic, and --use-compress-program=unkobic, both ways", {{"a", kMixed}, {"c", kAb}},
     "need tar tar; mkdir -p tree/b && mv a tree && mv c tree/b && tar -I \"$KOBIC\" -cf t.tar.kob tree && mkdir one two && tar -I \"$KOBIC\" -xf t.tar.kob -C one && "
     "tar --use-compress-program=\"$UNKOBIC\" -xf t.tar.kob -C two && diff -r tree one/tree && diff -r tree two/tree && "
     "\"$UNKOBIC\" t.tar.kob | tar -tf - | sort",
     {}, 0, "", text("tree/\ntree/a\ntree/b/\ntree/b/c\n"), {}},

    // The frame's same-file check comes after the shell has truncated the file.
    {"standard output truncating the input does not grow it", {{"in", kAb}}, "$KOBIC in >in", {}, 1,
     "input and output are the same file\n", std::nullopt, {{"in", Bytes{}}}},
};

class KobicCli : public testing::TestWithParam<CliCase> {};

TEST_P(KobicCli, Run) { check_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, KobicCli, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CliCase>& p) { return case_name(p.param.name); });

}  // namespace
}  // namespace kobic::test
