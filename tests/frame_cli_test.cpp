// The frame both programs share, run for each of them from one table: the
// arguments, opening and creating, failed reads and writes, signals, the same
// file twice, and names that lead to the placeholders of closed standard
// descriptors. A rule of the frame is written here once. In each case $PROG is
// the program under test, `in` (where a case has it) an input it takes, and
// `expected` the output it gives for that input.
#include "tests/cli_harness.h"
#include "tests/cli_inputs.h"
#include "tests/reference_packetiser.h"

#include <gtest/gtest.h>

#include <tuple>

namespace kobic::test {
namespace {

struct Program {
    const char* name;
    const char* command;  // its variable in the harness
    const char* binary;   // the program itself, for a copy that another user may run
    Bytes small_input, small_output;
    Bytes large_input, large_output;  // larger than a pipe holds, and than 64 KiB
};

const Bytes kLargeData = mixed_input(300 * 1024, 2);

const Program kPrograms[] = {
    {"kobic", "$KOBIC", "$KOBIC_BINARY", text("AB"), stream(bytes({0x02, 0x41, 0x42})), kLargeData,
     stream(reference::packetise(kLargeData))},
    {"unkobic", "$UNKOBIC", "$UNKOBIC_BINARY", stream(bytes({0x84, 0x41, 0x01, 0x42})), text("AAAAB"),
     stream(reference::packetise(kLargeData)), kLargeData},
};

// What a file, standard input or standard output holds, in terms of the program.
struct Content {
    enum Kind { unchecked, absent, input, output, keep, given } kind;
    Bytes bytes;  // for `given`
};
const Content kUnchecked{Content::unchecked, {}};
const Content kAbsent{Content::absent, {}};
const Content kInput{Content::input, {}};    // the case's input
const Content kOutput{Content::output, {}};  // the program's output for it
const Content kKeep{Content::keep, {}};      // a file's contents before the run
const Content kEmpty{Content::given, {}};
Content given(const Bytes& b) { return {Content::given, b}; }
Content given(const std::string& s) { return given(text(s)); }

enum class Size { small, large };

struct FrameCase {
    const char* name;
    Size size;
    std::vector<std::pair<std::string, Content>> files;  // present before the run
    std::string command;
    Content stdin_content;
    int status;
    std::string stderr_text;
    Content stdout_content;
    std::vector<std::pair<std::string, Content>> files_after;
};

inline void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

const Bytes kKeepBytes = text("precious contents\n");

std::optional<Bytes> bytes_of(const Content& c, const Bytes& in, const Bytes& out)
{
    switch (c.kind) {
    case Content::input:
        return in;
    case Content::output:
        return out;
    case Content::keep:
        return kKeepBytes;
    case Content::given:
        return c.bytes;
    default:
        return std::nullopt;
    }
}

CliCase for_program(const FrameCase& f, const Program& p)
{
    const Bytes& in = f.size == Size::small ? p.small_input : p.large_input;
    const Bytes& out = f.size == Size::small ? p.small_output : p.large_output;
    CliCase c{f.name, {}, "PROG=" + std::string(p.command) + " PROG_BINARY=" + p.binary + "; " + f.command,
              bytes_of(f.stdin_content, in, out).value_or(Bytes{}), f.status, f.stderr_text,
              bytes_of(f.stdout_content, in, out), {}};
    for (const auto& [name, content] : f.files)
        c.files.emplace_back(name, *bytes_of(content, in, out));
    for (const auto& [name, content] : f.files_after)
        c.files_after.emplace_back(name, bytes_of(content, in, out));
    return c;
}

const std::vector<std::pair<std::string, Content>> kIn = {{"in", kInput}};

const FrameCase kCases[] = {
    // Arguments by position.
    {"no arguments: standard input to standard output", Size::small, {}, "$PROG", kInput, 0, "", kOutput, {}},
    {"one argument: the input", Size::small, kIn, "$PROG in", kUnchecked, 0, "", kOutput, {{"in", kInput}}},
    {"two arguments: input and output", Size::large, kIn, "$PROG in out", kUnchecked, 0, "", kEmpty,
     {{"out", kOutput}}},
    {"third argument ignored", Size::small, kIn, "$PROG in out extra", kUnchecked, 0, "", kEmpty,
     {{"out", kOutput}, {"extra", kAbsent}}},
    {"existing output truncated", Size::small, {{"in", kInput}, {"out", kKeep}}, "$PROG in out", kUnchecked, 0, "",
     kEmpty, {{"out", kOutput}}},
    {"a file named -, not standard input", Size::small, {{"-", kInput}}, "$PROG - out", given("not read"), 0, "",
     kEmpty, {{"out", kOutput}}},
    {"an output file named -", Size::small, kIn, "$PROG in -", kUnchecked, 0, "", kEmpty, {{"-", kOutput}}},
    // tar's filter convention: the one argument -d decodes standard input.
    {"the one argument -d decodes standard input", Size::small, {}, "$PROG -d",
     given(stream(bytes({0x84, 0x41, 0x01, 0x42}))), 0, "", given("AAAAB"), {}},
    {"a file named -d, as ./-d or with an output after it", Size::small, {{"-d", kInput}, {"expected", kOutput}},
     "$PROG ./-d && $PROG -d out && cmp out expected", kUnchecked, 0, "", kOutput, {}},
    {"output mode is 0666 less the umask", Size::small, kIn, "umask 027; $PROG in out && stat -c %a out",
     kUnchecked, 0, "", given("640\n"), {{"out", kOutput}}},

    // Opening and creating.
    {"missing input leaves an existing output", Size::small, {{"out", kKeep}}, "$PROG missing out", kUnchecked, 1,
     "can't open missing\n", kEmpty, {{"out", kKeep}}},
    {"output in a missing folder", Size::small, kIn, "$PROG in nowhere/out", kUnchecked, 1,
     "can't create nowhere/out\n", kEmpty, {{"in", kInput}}},

    // Failed reads and writes.
    {"a directory as input", Size::small, {}, "mkdir d && $PROG d out", kUnchecked, 1, "can't read d\n", kEmpty,
     {{"out", kAbsent}}},
    {"a directory as input leaves an existing output", Size::small, {{"out", kKeep}}, "mkdir d && $PROG d out",
     kUnchecked, 1, "can't read d\n", kEmpty, {{"out", kKeep}}},
    {"a directory as input writes nothing to standard output", Size::small, {}, "mkdir d && $PROG d", kUnchecked,
     1, "can't read d\n", kEmpty, {}},
    {"closed standard input", Size::small, {}, "$PROG <&-", kUnchecked, 1, "can't read standard input\n", kEmpty,
     {}},
    {"full device as named output", Size::small, kIn, "$PROG in /dev/full", kUnchecked, 1,
     "can't write /dev/full\n", kEmpty, {}},
    {"full device as standard output", Size::small, kIn, "$PROG in >/dev/full", kUnchecked, 1,
     "can't write standard output\n", kUnchecked, {}},
    {"closed standard output", Size::small, kIn, "$PROG in >&-", kUnchecked, 1, "can't write standard output\n",
     kUnchecked, {}},
    {"closed standard error: output still right", Size::small, kIn, "$PROG in out 2>&-", kUnchecked, 0, "",
     kEmpty, {{"out", kOutput}}},
    {"reader that stops early, SIGPIPE at its default", Size::large, kIn,
     "for i in $(seq 12); do cat in 2>/dev/null; done | $PROG | head -c 10 >/dev/null; echo ${PIPESTATUS[1]}",
     kUnchecked, 0, "", given("141\n"), {}},
    {"reader that stops early, SIGPIPE ignored", Size::large, kIn,
     "trap '' PIPE; for i in $(seq 12); do cat in 2>/dev/null; done | $PROG | head -c 10 >/dev/null; "
     "exit ${PIPESTATUS[1]}",
     kUnchecked, 1, "can't write standard output\n", kEmpty, {}},

    // However a run ends, a named output holds a whole result or nothing.
    {"a failed write removes the partial output", Size::large, {{"in", kInput}, {"out", kKeep}},
     "trap '' XFSZ; ulimit -f 64; $PROG in out", kUnchecked, 1, "can't write out\n", kEmpty, {{"out", kAbsent}}},
    {"a file-size limit with SIGXFSZ at its default", Size::large, {{"in", kInput}, {"out", kKeep}},
     "ulimit -f 64; $PROG in out", kUnchecked, 1, "can't write out\n", kEmpty, {{"out", kAbsent}}},
    {"a failed write through a link empties the file, keeps the link", Size::large, {{"in", kInput}, {"real", kKeep}},
     "trap '' XFSZ; ulimit -f 64; ln -s real link; $PROG in link; s=$?; [ -L link ] && stat -c %s real; exit $s",
     kUnchecked, 1, "can't write link\n", given("0\n"), {}},
    {"a failed write empties a second hard link", Size::large, {{"in", kInput}, {"out", kKeep}},
     "ln out other; trap '' XFSZ; ulimit -f 64; $PROG in out", kUnchecked, 1, "can't write out\n", kEmpty,
     {{"out", kAbsent}, {"other", kEmpty}}},
    // As root, the run is made another user's, who may write the file but not
    // remove its name. That user runs a copy of the program in the case's own
    // folder, which it can reach wherever the build lies.
    {"a failed write empties the file where its name cannot be removed", Size::large,
     {{"in", kInput}, {"out", kKeep}},
     "chmod 755 .; cp \"$PROG_BINARY\" prog; chmod 755 prog; mkdir d; mv out d; chmod 666 d/out; chmod 555 d; "
     "user=; if [ $(id -u) = 0 ]; then need setpriv util-linux; "
     "user='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi; "
     "ulimit -f 64; $user $EMULATOR ./prog in d/out; s=$?; stat -c %s d/out; exit $s",
     kUnchecked, 1, "can't write d/out\n", given("0\n"), {}},
    {"an empty output the run did not create is emptied, not removed", Size::large, {{"in", kInput}, {"out", kEmpty}},
     "ulimit -f 64; $PROG in out", kUnchecked, 1, "can't write out\n", kEmpty, {{"out", kEmpty}}},
    {"a signal removes a new output", Size::large, kIn,
     kSignalRun + "for s in INT TERM HUP; do signal_run $s in 'written out' '$PROG f out'; left out; done",
     kUnchecked, 0, "", given("INT 130\ngone\nTERM 143\ngone\nHUP 129\ngone\n"), {}},
    {"a signal removes an output it truncated", Size::large, {{"in", kInput}, {"expected", kOutput}},
     kSignalRun + "for s in INT TERM HUP; do echo keep >out; signal_run $s in 'cmp -s -n 8 out expected' '$PROG f out'; "
                  "[ -e out ] && echo left || echo gone; done",
     kUnchecked, 0, "", given("INT 130\ngone\nTERM 143\ngone\nHUP 129\ngone\n"), {}},
    {"a signal empties a file named through a link and keeps the link", Size::large,
     {{"in", kInput}, {"expected", kOutput}},
     kSignalRun + "ln -s real link; for s in INT TERM HUP; do echo keep >real; "
                  "signal_run $s in 'cmp -s -n 8 real expected' '$PROG f link'; [ -L link ] && stat -c %s real; done",
     kUnchecked, 0, "", given("INT 130\n0\nTERM 143\n0\nHUP 129\n0\n"), {}},
    {"a signal leaves standard output alone", Size::large, kIn,
     kSignalRun + "for s in INT TERM HUP; do signal_run $s in '[ -s o ]' '$PROG f >o'; "
                  "[ -s o ] && echo kept; rm o; done",
     kUnchecked, 0, "", given("INT 130\nkept\nTERM 143\nkept\nHUP 129\nkept\n"), {}},
    {"several signals back to back: cleaned up once, ended by the signal", Size::large, kIn,
     kSignalRun + "for s in TERM,TERM INT,INT HUP,HUP,HUP QUIT,QUIT; do signal_run $s in 'written out' '$PROG f out'; "
                  "left out; done; for i in 1 2 3; do signal_run INT,TERM,HUP in 'written out' '$PROG f out' | "
                  "grep -qE ' (129|130|143)$' && left out; done",
     kUnchecked, 0, "", given("TERM,TERM 143\ngone\nINT,INT 130\ngone\nHUP,HUP,HUP 129\ngone\nQUIT,QUIT 131\ngone\n"
                              "gone\ngone\ngone\n"),
     {}},
    {"a named FIFO as output: a signal ends the run while it waits for a reader", Size::small, kIn,
     "set -m; exec 4>&2 2>/dev/null; ulimit -c 0; mkfifo o; for s in INT TERM HUP QUIT; do $PROG in o 2>&4 & "
     "pid=$!; sleep 0.2; kill -$s $pid; wait $pid; echo \"$s $?\"; done; [ -p o ] && echo 'still a FIFO'",
     kUnchecked, 0, "", given("INT 130\nTERM 143\nHUP 129\nQUIT 131\nstill a FIFO\n"), {}},
    {"the terminal closed during a run", Size::large, kIn,
     kOutputChecks + "mkfifo f; for i in 1 2 3; do $PTY --hang-up-when '.out.*-tmp' none $PROG f out & pid=$!; "
                     "exec 3>f; head -c 5000 in >&3; wait $pid; echo \"status $?\"; exec 3>&-; left out; done",
     kUnchecked, 0, "", given("status 129\ngone\nstatus 129\ngone\nstatus 129\ngone\n"), {}},
    // SIGKILL cannot be cleaned up after: only the marked temporary may be
    // left, never a partial result under the output's name. SIGQUIT is.
    {"SIGKILL and SIGQUIT at random moments against a new output", Size::large, {{"in", kInput}, {"expected", kOutput}},
     // Each run reads a FIFO of its own, fed in pieces by a job whose whole
     // process group is ended with it, so that nothing of one run reaches the next.
     kSignalRun + "for s in KILL QUIT; do for i in $(seq 12); do mkfifo g$i; "
                  "$PROG g$i out 2>&4 & pid=$!; { for k in $(seq 6); do head -c $((k * 50000)) in | tail -c 50000; "
                  "sleep 0.02; done; tail -c +300001 in; } >g$i 2>/dev/null & feeder=$!; "
                  "sleep $(printf '0.%03d' $((RANDOM % 160))); kill -$s $pid; wait $pid 2>/dev/null; "
                  "kill -- -$feeder 2>/dev/null; wait $feeder 2>/dev/null; rm g$i; "
                  "[ ! -e out ] || cmp -s out expected || echo \"$s: a partial out\"; "
                  "[ $s = KILL ] || [ \"$(left out)\" = gone ] || [ \"$(left out)\" = out ] || echo \"$s: $(left out)\"; "
                  "ls -A | grep -v -x -e in -e expected -e f -e out -e '\\.out\\.[A-Za-z0-9]\\{6\\}\\.[a-z]*-tmp'; "
                  "rm -f out .out.*-tmp; done; done; echo checked",
     kUnchecked, 0, "", given("checked\n"), {}},
    {"signals ignored at the start stay ignored", Size::large, kIn,
     kOutputChecks + "trap '' INT TERM HUP QUIT; set -m; mkfifo f; exec 4>&2 2>/dev/null; $PROG f out 2>&4 & pid=$!; "
                     "exec 3>f; head -c 5000 in >&3; until written out; do sleep 0.01; done; "
                     "for s in INT TERM HUP QUIT; do kill -$s $pid; done; tail -c +5001 in >&3; exec 3>&-; wait $pid",
     kUnchecked, 0, "", kEmpty, {{"out", kOutput}}},

    // A new output's temporary name, beside it.
    {"a name that appears meanwhile is not replaced", Size::large, kIn,
     kOutputChecks + "mkfifo f; $PROG f out & pid=$!; exec 3>f; head -c 5000 in >&3; "
                     "until written out; do sleep 0.01; done; ls -A | grep -c '^\\.out\\.[A-Za-z0-9]\\{6\\}\\.[a-z]*-tmp$'; "
                     "echo other >out; tail -c +5001 in >&3; exec 3>&-; wait $pid; echo \"status $?\"; cat out; left out",
     kUnchecked, 0, "can't create out\n", given("1\nstatus 1\nother\nout\n"), {}},
    {"an output through a symbolic link to a folder", Size::small, {{"in", kInput}, {"expected", kOutput}},
     "mkdir real && ln -s real link && $PROG in link/out && cmp link/out expected && ls -A real", kUnchecked, 0, "",
     given("out\n"), {}},
    {"a name as long as a folder entry may be", Size::small, {{"in", kInput}, {"expected", kOutput}},
     "n=$(printf 'n%.0s' $(seq 255)); $PROG in $n && cmp $n expected && { ls -A | grep -- '-tmp$' || echo 'no temporary'; }",
     kUnchecked, 0, "", given("no temporary\n"), {}},
    // As root, the run is made another user's, for whom the folder is read-only.
    {"a new output in a read-only folder", Size::small, kIn,
     "chmod 755 .; cp \"$PROG_BINARY\" prog; chmod 755 prog; mkdir d; chmod 555 d; "
     "user=; if [ $(id -u) = 0 ]; then need setpriv util-linux; "
     "user='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi; "
     "$user $EMULATOR ./prog in d/out; s=$?; ls -A d; exit $s",
     kUnchecked, 1, "can't create d/out\n", kEmpty, {}},

    // A check that cannot be made fails the run: a failed fstat (injected)
    // does not pass for "not a regular file" nor for "not the same file".
    {"a failed fstat of an existing output", Size::small, {{"in", kInput}, {"out", kKeep}},
     "need strace strace; strace -f -o /dev/null -P \"$PWD/out\" -e trace=%fstat,statx -e inject=%fstat,statx:error=EIO "
     "$PROG in out",
     kUnchecked, 1, "can't create out\n", kEmpty, {{"out", kKeep}}},
    {"a failed fstat with the input named as output", Size::large, kIn,
     "need strace strace; cp in victim; strace -f -o /dev/null -P \"$PWD/victim\" -e trace=%fstat,statx "
     "-e inject=%fstat,statx:error=EIO $PROG victim victim; s=$?; cmp -s victim in && echo untouched; exit $s",
     kUnchecked, 1, "can't create victim\n", given("untouched\n"), {}},

    // A name that leads to the placeholder of a closed standard descriptor.
    {"standard output closed, /dev/stdout named as output", Size::small, kIn, "$PROG in /dev/stdout >&-",
     kUnchecked, 1, "can't create /dev/stdout\n", kUnchecked, {}},
    {"standard input closed, /dev/stdin named as input", Size::small, {}, "$PROG /dev/stdin out <&-", kUnchecked,
     1, "can't open /dev/stdin\n", kEmpty, {{"out", kAbsent}}},
    {"standard output closed, /dev/null named as output", Size::small, kIn, "$PROG in /dev/null >&-", kUnchecked, 0,
     "", kUnchecked, {}},

    // Input and output the same file.
    {"the same name twice", Size::small, kIn, "$PROG in in", kUnchecked, 1, "input and output are the same file\n",
     kEmpty, {{"in", kInput}}},
    {"output a link to the input", Size::small, kIn, "ln -s in link && $PROG in link", kUnchecked, 1,
     "input and output are the same file\n", kEmpty, {{"in", kInput}}},
    {"standard output appended to the input", Size::small, kIn, "$PROG in >>in", kUnchecked, 1,
     "input and output are the same file\n", kUnchecked, {{"in", kInput}}},
    {"standard input and output the same file", Size::small, kIn, "$PROG <in >>in", kUnchecked, 1,
     "input and output are the same file\n", kUnchecked, {{"in", kInput}}},
};

class FrameCli : public testing::TestWithParam<std::tuple<Program, FrameCase>> {};

TEST_P(FrameCli, Run) { check_case(for_program(std::get<1>(GetParam()), std::get<0>(GetParam()))); }

INSTANTIATE_TEST_SUITE_P(Cases, FrameCli, testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kCases)),
                         [](const testing::TestParamInfo<FrameCli::ParamType>& p) {
                             return case_name(std::get<0>(p.param).name) + "_" +
                                    case_name(std::get<1>(p.param).name);
                         });

}  // namespace
}  // namespace kobic::test
