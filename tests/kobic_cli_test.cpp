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
const Bytes kLarge = mixed_input(300 * 1024, 2);
const Bytes kA600Stream = stream(bytes({0xFF, 0x41, 0xFF, 0x41, 0xFF, 0x41, 0xFF, 0x41, 0x84, 0x41, 0xD8, 0x41}));

const CliCase kCases[] = {
    // Arguments by position.
    {"no arguments: standard input to standard output", {}, "$KOBIC", text("AAAAB"), 0, "",
     stream(bytes({0x84, 0x41, 0x01, 0x42})), {}},
    {"empty input: the header alone", {}, "$KOBIC", {}, 0, "", stream({}), {}},
    {"one argument: the input", {{"in", kAb}}, "$KOBIC in", {}, 0, "", kAbStream, {{"in", kAb}}},
    {"two arguments: input and output", {{"in", kMixed}}, "$KOBIC in out", {}, 0, "", Bytes{},
     {{"out", kMixedStream}}},
    {"third argument ignored", {{"in", kAb}}, "$KOBIC in out extra", {}, 0, "", Bytes{},
     {{"out", kAbStream}, {"extra", std::nullopt}}},
    {"existing output truncated", {{"in", kAb}, {"out", kKeep}}, "$KOBIC in out", {}, 0, "", Bytes{},
     {{"out", kAbStream}}},
    {"output mode is 0666 less the umask", {{"in", kAb}}, "umask 027; $KOBIC in out && stat -c %a out", {}, 0, "",
     text("640\n"), {{"out", kAbStream}}},

    // Opening and creating.
    {"missing input leaves an existing output", {{"out", kKeep}}, "$KOBIC missing out", {}, 1,
     "can't open missing\n", Bytes{}, {{"out", kKeep}}},
    {"output in a missing folder", {{"in", kAb}}, "$KOBIC in nowhere/out", {}, 1, "can't create nowhere/out\n",
     Bytes{}, {{"in", kAb}}},

    // Blocks lie at offsets 512 x j however the reads are cut.
    {"a pipe written in pieces gives the file's stream", {{"a600", repeat(0x41, 600)}},
     "for i in 1 2 3 4 5 6; do head -c 100 a600; sleep 0.02; done | $KOBIC", {}, 0, "", kA600Stream, {}},
    {"pieces at odd offsets", {{"in", kMixed}},
     "{ head -c 333 in; sleep 0.05; tail -c +334 in | head -c 700; sleep 0.05; tail -c +1034 in; } | $KOBIC", {},
     0, "", kMixedStream, {}},

    // Failed reads and writes.
    {"a directory as input", {}, "mkdir d && $KOBIC d out", {}, 1, "can't read d\n", Bytes{}, {{"out", std::nullopt}}},
    {"closed standard input", {}, "$KOBIC <&-", {}, 1, "can't read standard input\n", stream({}), {}},
    {"full device as named output", {{"in", kAb}}, "$KOBIC in /dev/full", {}, 1, "can't write /dev/full\n",
     Bytes{}, {}},
    {"full device as standard output", {{"in", kAb}}, "$KOBIC in >/dev/full", {}, 1,
     "can't write standard output\n", std::nullopt, {}},
    {"closed standard output", {{"in", kAb}}, "$KOBIC in >&-", {}, 1, "can't write standard output\n",
     std::nullopt, {}},
    {"a failed write removes the partial output", {{"in", kLarge}, {"out", kKeep}},
     "trap '' XFSZ; ulimit -f 64; $KOBIC in out", {}, 1, "can't write out\n", Bytes{}, {{"out", std::nullopt}}},
    {"a failed write through a link empties the file, keeps the link", {{"in", kLarge}, {"real", kKeep}},
     "trap '' XFSZ; ulimit -f 64; ln -s real link; $KOBIC in link; s=$?; [ -L link ] && stat -c %s real; exit $s",
     {}, 1, "can't write link\n", text("0\n"), {}},
    {"closed standard error: output still right", {{"in", kAb}}, "$KOBIC in out 2>&-", {}, 0, "", Bytes{},
     {{"out", kAbStream}}},
    {"reader that stops early, SIGPIPE at its default", {{"in", kLarge}},
     "$KOBIC in | head -c 10 >/dev/null; echo ${PIPESTATUS[0]}", {}, 0, "", text("141\n"), {}},
    {"reader that stops early, SIGPIPE ignored", {{"in", kLarge}},
     "trap '' PIPE; $KOBIC in | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}", {}, 1,
     "can't write standard output\n", Bytes{}, {}},

    // Input and output the same file.
    {"the same name twice", {{"in", kAb}}, "$KOBIC in in", {}, 1, "input and output are the same file\n", Bytes{},
     {{"in", kAb}}},
    {"output a link to the input", {{"in", kAb}}, "ln -s in link && $KOBIC in link", {}, 1,
     "input and output are the same file\n", Bytes{}, {{"in", kAb}}},
    {"standard output appended to the input", {{"in", kAb}}, "$KOBIC in >>in", {}, 1,
     "input and output are the same file\n", std::nullopt, {{"in", kAb}}},
    {"standard input and output the same file", {{"in", kAb}}, "$KOBIC <in >>in", {}, 1,
     "input and output are the same file\n", std::nullopt, {{"in", kAb}}},
    {"standard output truncating the input does not grow it", {{"in", kAb}}, "$KOBIC in >in", {}, 1,
     "input and output are the same file\n", std::nullopt, {{"in", Bytes{}}}},
};

class KobicCli : public testing::TestWithParam<CliCase> {};

TEST_P(KobicCli, Run) { check_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, KobicCli, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CliCase>& p) { return case_name(p.param.name); });

}  // namespace
}  // namespace kobic::test
