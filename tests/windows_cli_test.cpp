// What Windows asks of the programs beyond the tables every system shares:
// standard streams that pass CR, LF and Ctrl-Z as they are, names in any
// script, a read-only output, the console refused by its own names, and
// Ctrl-C, which under Wine is SIGINT sent to the program's process and ends
// the run with STATUS_CONTROL_C_EXIT (the shell sees its low byte, 58).
// Skipped, saying so, for programs built for any other system.
#include "tests/cli_harness.h"
#include "tests/cli_inputs.h"
#include "tests/reference_packetiser.h"

#include <gtest/gtest.h>

#include <tuple>

namespace kobic::test {
namespace {

constexpr const char* kNotWindows = "for programs built for Windows";

// Every byte that a text stream of Windows would change, in runs and alone.
const Bytes kConsoleBytes = cat({text("line\r\nnext\n"), bytes({0x1A}), text("\r\r\n\n"), repeat(0x1A, 5), repeat(0x0D, 3),
                                 repeat(0x0A, 130), bytes({0x1A, 0x0A, 0x0D, 0x1A}), text("end")});
const Bytes kAb = text("AB");
const Bytes kAbStream = stream(bytes({0x02, 0x41, 0x42}));
const std::string kToTerminal = "not writing a KOBIC stream to a terminal\n";
const std::string kFromTerminal = "not reading a KOBIC stream from a terminal\n";

// Runs the program named by the command ("$PROG_BINARY") as another user,
// who cannot write a file of mode 444 as root can, in a Wine prefix of that
// user's own; as anyone else, through the emulator.
const std::string kAsAnotherUser =
    "as_another_user() { if [ $(id -u) = 0 ]; then need setpriv util-linux; chmod 755 .; mkdir -p p; "
    "chown 65534:65534 p; set -- $EMULATOR \"$@\"; local run=$2; shift 3; "
    "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=\"$PWD/p\" sh \"$run\" \"$PWD/p\" \"$@\"; "
    "else $EMULATOR \"$@\"; fi; }; ";

const CliCase kCases[] = {
    {"CR, LF and Ctrl-Z through standard input and output, both ways", {{"in", kConsoleBytes}},
     "$KOBIC <in >s && $UNKOBIC <s && cat in | $KOBIC | $UNKOBIC | cmp - in", kConsoleBytes, 0, "", kConsoleBytes,
     {{"s", stream(reference::packetise(kConsoleBytes))}}},
    {"names in any script, as input, as output and in a message", {{"ünï ☃ 中文.txt", kAb}},
     "export LC_ALL=C.UTF-8; $KOBIC 'ünï ☃ 中文.txt' 'ö☃.kob' && $UNKOBIC 'ö☃.kob' 'back ☃' && "
     "cmp 'back ☃' 'ünï ☃ 中文.txt' && $KOBIC 'nö_文件'",
     {}, 1, "can't open nö_文件\n", Bytes{}, {{"ö☃.kob", kAbStream}, {"back ☃", kAb}}},
    {"a read-only output is not written", {{"in", kAb}, {"s", kAbStream}},
     kAsAnotherUser + "echo keep >ro; chmod 444 ro; as_another_user \"$KOBIC_BINARY\" in ro; echo $?; "
                      "as_another_user \"$UNKOBIC_BINARY\" s ro; echo $?; cat ro",
     {}, 0, "can't create ro\ncan't create ro\n", text("1\n1\nkeep\n"), {}},
    {"the console named as output or input is refused", {{"in", kAb}, {"s", kAbStream}},
     "for name in CONOUT$ CON con.txt; do $PTY out $KOBIC in $name >/dev/null; echo $?; done; "
     "$PTY out $UNKOBIC CONIN$ out >/dev/null; echo $?",
     {}, 0, kToTerminal + kToTerminal + kToTerminal + kFromTerminal, text("1\n1\n1\n1\n"), {{"out", std::nullopt}}},
};

class WindowsCli : public testing::TestWithParam<CliCase> {};

TEST_P(WindowsCli, Run)
{
    if (!programs_for_windows())
        GTEST_SKIP() << kNotWindows;
    check_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsCli, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CliCase>& p) { return case_name(p.param.name); });

// Ctrl-C for each program: $PROG is the program, `in` its input and
// `expected` its output for it. Each run reads the FIFO f, fed 5000 bytes of
// `in`, and gets SIGINT once it has written (tests/cli_inputs.h).
struct CtrlCCase {
    const char* name;
    std::string command;
    std::string printed;
};

const CtrlCCase kCtrlC[] = {
    {"Ctrl-C removes a new output and its temporary",
     "signal_run INT in 'written out' '$PROG f out'; left out", "INT 58\ngone\n"},
    {"Ctrl-C removes an output it truncated, and empties its other link",
     "echo keep >out; ln out other; signal_run INT in 'cmp -s -n 8 out expected' '$PROG f out'; left out; "
     "stat -c %s other",
     "INT 58\ngone\n0\n"},
    {"Ctrl-C empties an existing output that was empty, and keeps it",
     ": >out; signal_run INT in 'cmp -s -n 8 out expected' '$PROG f out'; stat -c %s out", "INT 58\n0\n"},
    {"Ctrl-C leaves standard output alone", "signal_run INT in '[ -s o ]' '$PROG f >o'; [ -s o ] && echo kept",
     "INT 58\nkept\n"},
};

struct Program {
    const char* name;
    const char* command;
    Bytes input, output;
};

const Bytes kLarge = mixed_input(300 * 1024, 4);
const Program kPrograms[] = {
    {"kobic", "$KOBIC", kLarge, stream(reference::packetise(kLarge))},
    {"unkobic", "$UNKOBIC", stream(reference::packetise(kLarge)), kLarge},
};

inline void PrintTo(const CtrlCCase& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class WindowsCtrlC : public testing::TestWithParam<std::tuple<Program, CtrlCCase>> {};

TEST_P(WindowsCtrlC, Run)
{
    if (!programs_for_windows())
        GTEST_SKIP() << kNotWindows;
    const auto& [p, c] = GetParam();
    check_case({c.name, {{"in", p.input}, {"expected", p.output}},
                "PROG=" + std::string(p.command) + "; " + kSignalRun + c.command, {}, 0, "", text(c.printed), {}});
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsCtrlC, testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCtrlC)),
                         [](const testing::TestParamInfo<WindowsCtrlC::ParamType>& p) {
                             return case_name(std::get<0>(p.param).name) + "_" + case_name(std::get<1>(p.param).name);
                         });

}  // namespace
}  // namespace kobic::test
