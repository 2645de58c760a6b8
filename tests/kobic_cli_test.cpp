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
const Bytes kLargeStream = stream(reference::packetise(kLarge));
const Bytes kHeader = stream({});
const std::string kToTerminal = "not writing a KOBIC stream to a terminal\n";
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
    {"a file named -, not standard input", {{"-", kAb}}, "$KOBIC -", text("not read"), 0, "", kAbStream, {}},
    {"an output file named -", {{"in", kAb}}, "$KOBIC in -", {}, 0, "", Bytes{}, {{"-", kAbStream}}},
    {"kobic *.txt overwrites the second file", {{"a.txt", kAb}, {"b.txt", kKeep}, {"c.txt", kKeep}}, "$KOBIC *.txt",
     {}, 0, "", Bytes{}, {{"a.txt", kAb}, {"b.txt", kAbStream}, {"c.txt", kKeep}}},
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
    {"a directory as input leaves an existing output", {{"out", kKeep}}, "mkdir d && $KOBIC d out", {}, 1,
     "can't read d\n", Bytes{}, {{"out", kKeep}}},
    {"a directory as input writes no header to standard output", {}, "mkdir d && $KOBIC d", {}, 1,
     "can't read d\n", Bytes{}, {}},
    {"closed standard input", {}, "$KOBIC <&-", {}, 1, "can't read standard input\n", Bytes{}, {}},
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
    // Streams of some MiB, more than a pipe holds.
    {"reader that stops early, SIGPIPE at its default", {{"in", kLarge}},
     "for i in $(seq 12); do cat in 2>/dev/null; done | $KOBIC | head -c 10 >/dev/null; echo ${PIPESTATUS[1]}", {}, 0, "",
     text("141\n"), {}},
    {"reader that stops early, SIGPIPE ignored", {{"in", kLarge}},
     "trap '' PIPE; for i in $(seq 12); do cat in 2>/dev/null; done | $KOBIC | head -c 10 >/dev/null; exit ${PIPESTATUS[1]}",
     {}, 1, "can't write standard output\n", Bytes{}, {}},

    // However a run ends, a named output holds a whole stream or nothing.
    {"a file-size limit with SIGXFSZ at its default", {{"in", kLarge}, {"out", kKeep}},
     "ulimit -f 64; $KOBIC in out", {}, 1, "can't write out\n", Bytes{}, {{"out", std::nullopt}}},
    {"a failed write empties a second hard link", {{"in", kLarge}, {"out", kKeep}},
     "ln out other; trap '' XFSZ; ulimit -f 64; $KOBIC in out", {}, 1, "can't write out\n", Bytes{},
     {{"out", std::nullopt}, {"other", Bytes{}}}},
    {"a failed write empties the file where its name cannot be removed", {{"in", kLarge}, {"out", kKeep}},
     "chmod 755 .; mkdir d; mv out d; chmod 666 d/out; chmod 555 d; "
     "user=; [ $(id -u) = 0 ] && user='setpriv --reuid=65534 --regid=65534 --clear-groups'; "
     "ulimit -f 64; $user $KOBIC in d/out; s=$?; stat -c %s d/out; exit $s",
     {}, 1, "can't write d/out\n", text("0\n"), {}},
    {"an empty output the run did not create is emptied, not removed", {{"in", kLarge}, {"out", Bytes{}}},
     "ulimit -f 64; $KOBIC in out", {}, 1, "can't write out\n", Bytes{}, {{"out", Bytes{}}}},
    {"a signal removes a new output", {{"in", kLarge}},
     kSignalRun + "for s in INT TERM HUP; do signal_run $s in '[ -s out ]' '$KOBIC f out'; "
                  "[ -e out ] && echo left || echo gone; done",
     {}, 0, "", text("INT 130\ngone\nTERM 143\ngone\nHUP 129\ngone\n"), {}},
    {"a signal removes an output it truncated", {{"in", kLarge}, {"header", kHeader}},
     kSignalRun + "for s in INT TERM HUP; do echo keep >out; signal_run $s in 'cmp -s -n 8 out header' '$KOBIC f out'; "
                  "[ -e out ] && echo left || echo gone; done",
     {}, 0, "", text("INT 130\ngone\nTERM 143\ngone\nHUP 129\ngone\n"), {}},
    {"a signal empties a file named through a link and keeps the link", {{"in", kLarge}, {"header", kHeader}},
     kSignalRun + "ln -s real link; for s in INT TERM HUP; do echo keep >real; "
                  "signal_run $s in 'cmp -s -n 8 real header' '$KOBIC f link'; [ -L link ] && stat -c %s real; done",
     {}, 0, "", text("INT 130\n0\nTERM 143\n0\nHUP 129\n0\n"), {}},
    {"a signal leaves standard output alone", {{"in", kLarge}},
     kSignalRun + "for s in INT TERM HUP; do signal_run $s in '[ -s o ]' '$KOBIC f >o'; "
                  "[ -s o ] && echo kept; rm o; done",
     {}, 0, "", text("INT 130\nkept\nTERM 143\nkept\nHUP 129\nkept\n"), {}},
    {"signals ignored at the start stay ignored", {{"in", kLarge}},
     "trap '' INT TERM HUP; set -m; mkfifo f; exec 4>&2 2>/dev/null; $KOBIC f out 2>&4 & pid=$!; exec 3>f; head -c 5000 in >&3; "
     "until [ -s out ]; do sleep 0.01; done; kill -INT $pid; kill -TERM $pid; kill -HUP $pid; "
     "tail -c +5001 in >&3; exec 3>&-; wait $pid",
     {}, 0, "", Bytes{}, {{"out", kLargeStream}}},

    // A name that leads to the placeholder of a closed standard descriptor.
    {"standard output closed, /dev/stdout named as output", {{"in", kAb}}, "$KOBIC in /dev/stdout >&-", {}, 1,
     "can't create /dev/stdout\n", std::nullopt, {}},
    {"standard input closed, /dev/stdin named as input", {}, "$KOBIC /dev/stdin out <&-", {}, 1,
     "can't open /dev/stdin\n", Bytes{}, {{"out", std::nullopt}}},
    {"standard output closed, /dev/null named as output", {{"in", kAb}}, "$KOBIC in /dev/null >&-", {}, 0, "",
     std::nullopt, {}},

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
