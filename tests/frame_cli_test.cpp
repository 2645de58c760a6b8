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

// A case of the table, by field name; what a case leaves out is the usual:
// a small input, no files, nothing on standard input, status 0, nothing on
// standard error or standard output.
struct FrameCase {
    const char* name;
    Size size = Size::small;
    std::vector<std::pair<std::string, Content>> files = {};  // present before the run
    std::string command;
    Content stdin_content = kUnchecked;
    int status = 0;
    std::string stderr_text = {};
    Content stdout_content = kEmpty;
    std::vector<std::pair<std::string, Content>> files_after = {};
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
    CliCase c{f.name, {},
              "PROG=" + std::string(p.command) + " PROG_BINARY=" + p.binary + " PROG_NAME=" + p.name +
                  " RELEASE=" KOBIC_RELEASE "; " + f.command,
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
    {.name = "no arguments: standard input to standard output",
     .command = "$PROG",
     .stdin_content = kInput,
     .stdout_content = kOutput},
    {.name = "one argument: the input",
     .files = kIn,
     .command = "$PROG in",
     .stdout_content = kOutput,
     .files_after = {{"in", kInput}}},
    {.name = "two arguments: input and output",
     .size = Size::large,
     .files = kIn,
     .command = "$PROG in out",
     .files_after = {{"out", kOutput}}},
    {.name = "third argument ignored",
     .files = kIn,
     .command = "$PROG in out extra",
     .files_after = {{"out", kOutput}, {"extra", kAbsent}}},
    {.name = "existing output truncated",
     .files = {{"in", kInput}, {"out", kKeep}},
     .command = "$PROG in out",
     .files_after = {{"out", kOutput}}},
    {.name = "a file named -, not standard input",
     .files = {{"-", kInput}},
     .command = "$PROG - out",
     .stdin_content = given("not read"),
     .files_after = {{"out", kOutput}}},
    {.name = "an output file named -",
     .files = kIn,
     .command = "$PROG in -",
     .files_after = {{"-", kOutput}}},

    // tar's filter convention: the one argument -d decodes standard input.
    {.name = "the one argument -d decodes standard input",
     .command = "$PROG -d",
     .stdin_content = given(stream(bytes({0x84, 0x41, 0x01, 0x42}))),
     .stdout_content = given("AAAAB")},
    {.name = "a file named -d, as ./-d or with an output after it",
     .files = {{"-d", kInput}, {"expected", kOutput}},
     .command = "$PROG ./-d && $PROG -d out && cmp out expected",
     .stdout_content = kOutput},

    // --help and --version alone: what the program is, on standard output.
    {.name = "the one argument --help prints the usage",
     .command = "$PROG --help >o; s=$?; sed -n '1p;$p' o | sed \"s/$PROG_NAME/PROGRAM/g\"; grep -c '^  -d ' o; exit $s",
     .stdin_content = given("not read"),
     .stdout_content = given("Usage: PROGRAM [INPUT [OUTPUT]]\nThe manual: man PROGRAM\n1\n")},
    {.name = "the one argument --version prints the release and the format's version",
     .command = "$PROG --version >o; s=$?; sed \"s/^$PROG_NAME $RELEASE\\$/PROGRAM RELEASE/\" o; exit $s",
     .stdin_content = given("not read"),
     .stdout_content = given("PROGRAM RELEASE\nKOBIC stream format 0.1\n")},
    {.name = "--help and --version at a terminal",
     .command = "$PTY inout $PROG --help >o; s=$?; $PTY inout $PROG --version >v; t=$?; "
                "head -n 1 o | sed \"s/$PROG_NAME/PROGRAM/\"; sed \"s/^$PROG_NAME $RELEASE\\$/PROGRAM RELEASE/\" v; "
                "exit $((s + t))",
     .stdout_content = given("Usage: PROGRAM [INPUT [OUTPUT]]\nPROGRAM RELEASE\nKOBIC stream format 0.1\n")},
    {.name = "files named --help and --version, as ./--help or with an output after it",
     .files = {{"--help", kInput}, {"--version", kInput}, {"expected", kOutput}},
     .command = "$PROG ./--help && $PROG --version out && cmp out expected",
     .stdout_content = kOutput},
    {.name = "--help to a full standard output",
     .command = "$PROG --help >/dev/full",
     .status = 1,
     .stderr_text = "can't write standard output\n",
     .stdout_content = kUnchecked},

    {.name = "output mode is 0666 less the umask",
     .files = kIn,
     .command = "umask 027; $PROG in out && stat -c %a out",
     .stdout_content = given("640\n"),
     .files_after = {{"out", kOutput}}},

    // Opening and creating.
    {.name = "missing input leaves an existing output",
     .files = {{"out", kKeep}},
     .command = "$PROG missing out",
     .status = 1,
     .stderr_text = "can't open missing\n",
     .files_after = {{"out", kKeep}}},
    {.name = "output in a missing folder",
     .files = kIn,
     .command = "$PROG in nowhere/out",
     .status = 1,
     .stderr_text = "can't create nowhere/out\n",
     .files_after = {{"in", kInput}}},

    // Failed reads and writes.
    {.name = "a directory as input",
     .command = "mkdir d && $PROG d out",
     .status = 1,
     .stderr_text = "can't read d\n",
     .files_after = {{"out", kAbsent}}},
    {.name = "a directory as input leaves an existing output",
     .files = {{"out", kKeep}},
     .command = "mkdir d && $PROG d out",
     .status = 1,
     .stderr_text = "can't read d\n",
     .files_after = {{"out", kKeep}}},
    {.name = "a directory as input writes nothing to standard output",
     .command = "mkdir d && $PROG d",
     .status = 1,
     .stderr_text = "can't read d\n"},
    {.name = "closed standard input",
     .command = "$PROG <&-",
     .status = 1,
     .stderr_text = "can't read standard input\n"},
    {.name = "full device as named output",
     .files = kIn,
     .command = "$PROG in /dev/full",
     .status = 1,
     .stderr_text = "can't write /dev/full\n"},
    {.name = "full device as standard output",
     .files = kIn,
     .command = "$PROG in >/dev/full",
     .status = 1,
     .stderr_text = "can't write standard output\n",
     .stdout_content = kUnchecked},
    {.name = "closed standard output",
     .files = kIn,
     .command = "$PROG in >&-",
     .status = 1,
     .stderr_text = "can't write standard output\n",
     .stdout_content = kUnchecked},
    {.name = "closed standard error: output still right",
     .files = kIn,
     .command = "$PROG in out 2>&-",
     .files_after = {{"out", kOutput}}},
    {.name = "reader that stops early, SIGPIPE at its default",
     .size = Size::large,
     .files = kIn,
     .command = "for i in $(seq 12); do cat in 2>/dev/null; done | $PROG | head -c 10 >/dev/null; echo ${PIPESTATUS[1]}",
     .stdout_content = given("141\n")},
    {.name = "reader that stops early, SIGPIPE ignored",
     .size = Size::large,
     .files = kIn,
     .command = "trap '' PIPE; for i in $(seq 12); do cat in 2>/dev/null; done | $PROG | head -c 10 >/dev/null; "
        "exit ${PIPESTATUS[1]}",
     .status = 1,
     .stderr_text = "can't write standard output\n"},

    // However a run ends, a named output holds a whole result or nothing.
    {.name = "a failed write removes the partial output",
     .size = Size::large,
     .files = {{"in", kInput}, {"out", kKeep}},
     .command = "trap '' XFSZ; ulimit -f 64; $PROG in out",
     .status = 1,
     .stderr_text = "can't write out\n",
     .files_after = {{"out", kAbsent}}},
    {.name = "a file-size limit with SIGXFSZ at its default",
     .size = Size::large,
     .files = {{"in", kInput}, {"out", kKeep}},
     .command = "ulimit -f 64; $PROG in out",
     .status = 1,
     .stderr_text = "can't write out\n",
     .files_after = {{"out", kAbsent}}},
    {.name = "a failed write through a link empties the file, keeps the link",
     .size = Size::large,
     .files = {{"in", kInput}, {"real", kKeep}},
     .command = "trap '' XFSZ; ulimit -f 64; ln -s real link; $PROG in link; s=$?; [ -L link ] && stat -c %s real; exit $s",
     .status = 1,
     .stderr_text = "can't write link\n",
     .stdout_content = given("0\n")},
    {.name = "a failed write empties a second hard link",
     .size = Size::large,
     .files = {{"in", kInput}, {"out", kKeep}},
     .command = "ln out other; trap '' XFSZ; ulimit -f 64; $PROG in out",
     .status = 1,
     .stderr_text = "can't write out\n",
     .files_after = {{"out", kAbsent}, {"other", kEmpty}}},

    // As root, the run is made another user's, who may write the file but not
    // remove its name. That user runs a copy of the program in the case's own
    // folder, which it can reach wherever the build lies.
    {.name = "a failed write empties the file where its name cannot be removed",
     .size = Size::large,
     .files = {{"in", kInput}, {"out", kKeep}},
     .command = "chmod 755 .; cp \"$PROG_BINARY\" prog; chmod 755 prog; mkdir d; mv out d; chmod 666 d/out; chmod 555 d; "
        "user=; if [ $(id -u) = 0 ]; then need setpriv util-linux; "
        "user='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi; "
        "ulimit -f 64; $user $EMULATOR ./prog in d/out; s=$?; stat -c %s d/out; exit $s",
     .status = 1,
     .stderr_text = "can't write d/out\n",
     .stdout_content = given("0\n")},
    {.name = "an empty output the run did not create is emptied, not removed",
     .size = Size::large,
     .files = {{"in", kInput}, {"out", kEmpty}},
     .command = "ulimit -f 64; $PROG in out",
     .status = 1,
     .stderr_text = "can't write out\n",
     .files_after = {{"out", kEmpty}}},
    {.name = "a signal removes a new output",
     .size = Size::large,
     .files = kIn,
     .command = kSignalRun + "for s in INT TERM HUP; do signal_run $s in 'written out' '$PROG f out'; left out; done",
     .stdout_content = given("INT 130\ngone\nTERM 143\ngone\nHUP 129\ngone\n")},
    {.name = "a signal removes an output it truncated",
     .size = Size::large,
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = kSignalRun + "for s in INT TERM HUP; do echo keep >out; signal_run $s in 'cmp -s -n 8 out expected' '$PROG f out'; "
        "[ -e out ] && echo left || echo gone; done",
     .stdout_content = given("INT 130\ngone\nTERM 143\ngone\nHUP 129\ngone\n")},
    {.name = "a signal empties a file named through a link and keeps the link",
     .size = Size::large,
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = kSignalRun + "ln -s real link; for s in INT TERM HUP; do echo keep >real; "
        "signal_run $s in 'cmp -s -n 8 real expected' '$PROG f link'; [ -L link ] && stat -c %s real; done",
     .stdout_content = given("INT 130\n0\nTERM 143\n0\nHUP 129\n0\n")},
    {.name = "a signal leaves standard output alone",
     .size = Size::large,
     .files = kIn,
     .command = kSignalRun + "for s in INT TERM HUP; do signal_run $s in '[ -s o ]' '$PROG f >o'; "
        "[ -s o ] && echo kept; rm o; done",
     .stdout_content = given("INT 130\nkept\nTERM 143\nkept\nHUP 129\nkept\n")},
    {.name = "several signals back to back: cleaned up once, ended by the signal",
     .size = Size::large,
     .files = kIn,
     .command = kSignalRun + "for s in TERM,TERM INT,INT HUP,HUP,HUP QUIT,QUIT; do signal_run $s in 'written out' '$PROG f out'; "
        "left out; done; for i in 1 2 3; do signal_run INT,TERM,HUP in 'written out' '$PROG f out' | "
        "grep -qE ' (129|130|143)$' && left out; done",
     .stdout_content = given("TERM,TERM 143\ngone\nINT,INT 130\ngone\nHUP,HUP,HUP 129\ngone\nQUIT,QUIT 131\ngone\n"
        "gone\ngone\ngone\n")},
    {.name = "a named FIFO as output: a signal ends the run while it waits for a reader",
     .files = kIn,
     .command = "set -m; exec 4>&2 2>/dev/null; ulimit -c 0; mkfifo o; for s in INT TERM HUP QUIT; do $PROG in o 2>&4 & "
        "pid=$!; sleep 0.2; kill -$s $pid; wait $pid; echo \"$s $?\"; done; [ -p o ] && echo 'still a FIFO'",
     .stdout_content = given("INT 130\nTERM 143\nHUP 129\nQUIT 131\nstill a FIFO\n")},
    {.name = "the terminal closed during a run",
     .size = Size::large,
     .files = kIn,
     .command = kOutputChecks + "mkfifo f; for i in 1 2 3; do $PTY --hang-up-when hang none $PROG f out & pid=$!; "
        "exec 3>f; head -c 5000 in >&3; until written out; do sleep 0.01; done; touch hang; wait $pid; "
        "echo \"status $?\"; exec 3>&-; rm hang; left out; done",
     .stdout_content = given("status 129\ngone\nstatus 129\ngone\nstatus 129\ngone\n")},

    // SIGKILL cannot be cleaned up after, but a new output has no name until
    // the finish: nothing at all is left, never a partial result under the
    // output's name. SIGQUIT is cleaned up after. Each run reads a FIFO of its own, fed in pieces by a job whose whole process
    // group is ended with it, so that nothing of one run reaches the next.
    {.name = "SIGKILL and SIGQUIT at random moments against a new output",
     .size = Size::large,
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = kSignalRun + "need_nameless; for s in KILL QUIT; do for i in $(seq 12); do mkfifo g$i; "
        "$PROG g$i out 2>&4 & pid=$!; { for k in $(seq 6); do head -c $((k * 50000)) in | tail -c 50000; "
        "sleep 0.02; done; tail -c +300001 in; } >g$i 2>/dev/null & feeder=$!; "
        "sleep $(printf '0.%03d' $((RANDOM % 160))); kill -$s $pid; wait $pid 2>/dev/null; "
        "kill -- -$feeder 2>/dev/null; wait $feeder 2>/dev/null; rm g$i; "
        "[ ! -e out ] || cmp -s out expected || echo \"$s: a partial out\"; "
        "[ $s = KILL ] || [ \"$(left out)\" = gone ] || [ \"$(left out)\" = out ] || echo \"$s: $(left out)\"; "
        "ls -A | grep -v -x -e in -e expected -e f -e out; rm -f out; done; done; echo checked",
     .stdout_content = given("checked\n")},
    // Every signal whose default action ends a process, from outside it: the
    // cleanup, then the end by that signal (128 + its number), a new output
    // and one it truncated alike. The real-time signal is the program's
    // SIGRTMIN + 1, which qemu-user gives a program for the host's SIGRTMIN + 3.
    {.name = "every signal that ends a run cleans up",
     .size = Size::large,
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = kSignalRun + "ended_by() { local n; n=$(kill -l \"${1#SIG}\"); read -r s status; "
        "[ \"$status\" = $((128 + n)) ] && echo \"ended by $2\" || echo \"$2: $s $status\"; }; "
        "rt=RTMIN+1; [ -z \"$EMULATOR\" ] || rt=RTMIN+3; "
        "for s in USR1 USR2 ALRM VTALRM PROF XCPU PIPE ABRT $rt; do name=$s; [ $s = $rt ] && name=RTMIN+1; "
        "signal_run $s in 'written out' '$PROG f out' | ended_by $s $name; left out; echo keep >out; "
        "signal_run $s in 'cmp -s -n 8 out expected' '$PROG f out' | ended_by $s $name; left out; done",
     .stdout_content = given("ended by USR1\ngone\nended by USR1\ngone\nended by USR2\ngone\nended by USR2\ngone\n"
        "ended by ALRM\ngone\nended by ALRM\ngone\nended by VTALRM\ngone\nended by VTALRM\ngone\n"
        "ended by PROF\ngone\nended by PROF\ngone\nended by XCPU\ngone\nended by XCPU\ngone\n"
        "ended by PIPE\ngone\nended by PIPE\ngone\nended by ABRT\ngone\nended by ABRT\ngone\n"
        "ended by RTMIN+1\ngone\nended by RTMIN+1\ngone\n")},
    // No thread to take the signals (injected: the first thread the program
    // asks for; under an emulator, the emulator's own thread comes first).
    {.name = "without the thread that takes signals the run does not start",
     .files = {{"in", kInput}, {"out", kKeep}},
     .command = "need strace strace; n=1; [ -z \"$EMULATOR\" ] || n=2; for o in out new; do "
        "strace -f -o /dev/null -e trace=clone,clone3 -e inject=clone,clone3:error=EAGAIN:when=$n $PROG in $o; "
        "echo \"status $?\"; done; ls",
     .stderr_text = "can't start the thread that takes signals\ncan't start the thread that takes signals\n",
     .stdout_content = given("status 1\nstatus 1\nin\nout\n"),
     .files_after = {{"out", kKeep}}},
    {.name = "signals ignored at the start stay ignored",
     .size = Size::large,
     .files = kIn,
     .command = kOutputChecks + "trap '' INT TERM HUP QUIT USR1 ALRM XCPU RTMIN+1; set -m; mkfifo f; "
        "exec 4>&2 2>/dev/null; $PROG f out 2>&4 & pid=$!; exec 3>f; head -c 5000 in >&3; "
        "until written out; do sleep 0.01; done; for s in INT TERM HUP QUIT USR1 ALRM XCPU RTMIN+1; do kill -$s $pid; "
        "done; tail -c +5001 in >&3; exec 3>&-; wait $pid",
     .files_after = {{"out", kOutput}}},

    // A new output has no name until the finish: nothing new in its folder,
    // one file open in it, nameless.
    {.name = "a name that appears meanwhile is not replaced",
     .size = Size::large,
     .files = kIn,
     .command = kOutputChecks + "need_nameless; mkfifo f; $PROG f out & pid=$!; exec 3>f; head -c 5000 in >&3; "
        "until written out; do sleep 0.01; done; ls -A; nameless_files out | wc -l; "
        "echo other >out; tail -c +5001 in >&3; exec 3>&-; wait $pid; echo \"status $?\"; cat out; "
        "left out; nameless_files out | wc -l",
     .stderr_text = "can't create out\n",
     .stdout_content = given("f\nin\n1\nstatus 1\nother\nout\n0\n")},
    // Nothing waits for the disk, as the manual pages say: a status of 0
    // promises nothing after a crash of the system.
    {.name = "no call waits for the disk",
     .size = Size::large,
     .files = {{"in", kInput}, {"old", kKeep}},
     .command = "need strace strace; for o in new old; do strace -f -qq -o trace -e trace=fsync,fdatasync,"
        "sync_file_range,syncfs,sync,msync -e signal=none $PROG in $o && grep -v '^[0-9]* +++ exited' trace; done; "
        "echo checked",
     .stdout_content = given("checked\n"),
     .files_after = {{"new", kOutput}, {"old", kOutput}}},
    {.name = "SIGKILL against a new output on tmpfs leaves nothing",
     .size = Size::large,
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = kSignalRun + "t=$(mktemp -d /dev/shm/kobic-test-XXXXXX) || exit 1; trap 'rm -rf \"$t\"' EXIT; "
        "cd \"$t\" && need_nameless && cd - >/dev/null; for i in 1 2 3; do "
        "signal_run KILL in \"written $t/out\" \"\\$PROG f $t/out\"; ls -A \"$t\"; done",
     .stdout_content = given("KILL 137\nKILL 137\nKILL 137\n")},
    // A link to nothing names a new file where it leads: made in that folder,
    // whole at the finish or absent, however the run ends.
    {.name = "a symbolic link to nothing as output",
     .size = Size::large,
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = kSignalRun + "need_nameless; mkdir d; ln -s d/target link; for s in TERM KILL; do "
        "signal_run $s in 'written d/target' '$PROG f link'; ls -A d; [ -L link ] && echo link; done; "
        "$PROG in link && cmp d/target expected && ls -A d",
     .stdout_content = given("TERM 143\nlink\nKILL 137\nlink\ntarget\n")},
    // Where the file system gives no nameless file, the marked temporary:
    // refused as the kernel refuses it (injected), then on FAT through FUSE,
    // which refuses it itself (EOPNOTSUPP), where SIGKILL leaves only it.
    {.name = "no nameless file: the marked temporary, renamed at the end",
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = "need strace strace; mkdir d; for e in EOPNOTSUPP EISDIR EINVAL EACCES; do strace -f -o /dev/null -P d/ "
        "-e trace=openat -e inject=openat:error=$e $PROG in d/out 2>err; echo \"$e $?\"; grep -v '^strace: ' err >&2; "
        "ls -A d; [ ! -e d/out ] || cmp d/out expected; rm -f d/out; done",
     .stderr_text = "can't create d/out\n",
     .stdout_content = given("EOPNOTSUPP 0\nout\nEISDIR 0\nout\nEINVAL 0\nout\nEACCES 1\n")},
    // Without /proc/self/fd (hidden, for the program alone, in a mount
    // namespace of the case's own: the sanitizers' runtime needs the rest) a
    // nameless file could not be linked: the marked temporary. And where the
    // rename falls back to a link, a temporary that cannot be removed is not
    // left as a second name of the result (injected): the run fails instead.
    {.name = "no /proc: the marked temporary, never a second name of the result",
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = "need unshare util-linux; need strace strace; mkdir d; ns='unshare -m'; [ $(id -u) = 0 ] || ns='unshare -rm'; "
        "hide='mount -t tmpfs none /proc/$$/fd && exec \"$0\" in d/out'; "
        "$ns sh -c \"$hide\" \"$PROG\"; echo \"status $?\"; cmp d/out expected && ls -A d && rm d/out; "
        "$ns strace -f -o /dev/null -e trace=renameat2,unlink,unlinkat -e inject=renameat2:error=EINVAL "
        "-e inject=unlink,unlinkat:error=EPERM:when=1 sh -c \"$hide\" \"$PROG\"; echo \"status $?\"; ls -A d",
     .stderr_text = "can't create d/out\n",
     .stdout_content = given("status 0\nout\nstatus 1\n")},
    {.name = "the folder renamed during the run: nothing is left in it",
     .size = Size::large,
     .files = kIn,
     .command = kOutputChecks + "need_nameless; mkdir d; mkfifo f; $PROG f d/out & pid=$!; exec 3>f; head -c 5000 in >&3; "
        "until written d/out; do sleep 0.01; done; mv d moved; tail -c +5001 in >&3; exec 3>&-; wait $pid; "
        "echo \"status $?\"; ls -A moved",
     .stderr_text = "can't create d/out\n",
     .stdout_content = given("status 1\n")},
    {.name = "FAT through FUSE: the marked temporary, which only SIGKILL leaves",
     .size = Size::large,
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = kSignalRun + "need fusefat fusefat; need mkfs.vfat dosfstools; truncate -s 16M fat.img; "
        "mkfs.vfat fat.img >/dev/null; mkdir m; fusefat -o rw+ fat.img m >/dev/null || exit 1; "
        "trap 'umount m' EXIT; \"$GIVES_NAMELESS\" m || echo 'no nameless file'; "
        "signal_run TERM in 'written m/out' '$PROG f m/out'; ls -A m; "
        "signal_run KILL in 'written m/out' '$PROG f m/out'; "
        "ls -A m | sed 's/^\\.out\\.[A-Za-z0-9]\\{6\\}\\.[a-z]*-tmp$/the marked temporary/'; rm -f m/.out.*; "
        "$PROG in m/out && cmp m/out expected && ls -A m",
     .stdout_content = given("no nameless file\nTERM 143\nKILL 137\nthe marked temporary\nout\n")},
    {.name = "an output through a symbolic link to a folder",
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = "mkdir real && ln -s real link && $PROG in link/out && cmp link/out expected && ls -A real",
     .stdout_content = given("out\n")},
    {.name = "a name as long as a folder entry may be",
     .files = {{"in", kInput}, {"expected", kOutput}},
     .command = "n=$(printf 'n%.0s' $(seq 255)); $PROG in $n && cmp $n expected && { ls -A | grep -- '-tmp$' || echo 'no temporary'; }",
     .stdout_content = given("no temporary\n")},

    // As root, the run is made another user's, for whom the folder is read-only.
    {.name = "a new output in a read-only folder",
     .files = kIn,
     .command = "chmod 755 .; cp \"$PROG_BINARY\" prog; chmod 755 prog; mkdir d; chmod 555 d; "
        "user=; if [ $(id -u) = 0 ]; then need setpriv util-linux; "
        "user='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi; "
        "$user $EMULATOR ./prog in d/out; s=$?; ls -A d; exit $s",
     .status = 1,
     .stderr_text = "can't create d/out\n"},

    // A check that cannot be made fails the run: a failed fstat (injected)
    // does not pass for "not a regular file" nor for "not the same file".
    {.name = "a failed fstat of an existing output",
     .files = {{"in", kInput}, {"out", kKeep}},
     .command = "need strace strace; strace -f -o /dev/null -P \"$PWD/out\" -e trace=%fstat,statx -e inject=%fstat,statx:error=EIO "
        "$PROG in out",
     .status = 1,
     .stderr_text = "can't create out\n",
     .files_after = {{"out", kKeep}}},
    {.name = "a failed fstat with the input named as output",
     .size = Size::large,
     .files = kIn,
     .command = "need strace strace; cp in victim; strace -f -o /dev/null -P \"$PWD/victim\" -e trace=%fstat,statx "
        "-e inject=%fstat,statx:error=EIO $PROG victim victim; s=$?; cmp -s victim in && echo untouched; exit $s",
     .status = 1,
     .stderr_text = "can't create victim\n",
     .stdout_content = given("untouched\n")},

    // A name that leads to the placeholder of a closed standard descriptor.
    {.name = "standard output closed, /dev/stdout named as output",
     .files = kIn,
     .command = "$PROG in /dev/stdout >&-",
     .status = 1,
     .stderr_text = "can't create /dev/stdout\n",
     .stdout_content = kUnchecked},
    {.name = "standard input closed, /dev/stdin named as input",
     .command = "$PROG /dev/stdin out <&-",
     .status = 1,
     .stderr_text = "can't open /dev/stdin\n",
     .files_after = {{"out", kAbsent}}},
    {.name = "standard output closed, /dev/null named as output",
     .files = kIn,
     .command = "$PROG in /dev/null >&-",
     .stdout_content = kUnchecked},

    // Input and output the same file.
    {.name = "the same name twice",
     .files = kIn,
     .command = "$PROG in in",
     .status = 1,
     .stderr_text = "input and output are the same file\n",
     .files_after = {{"in", kInput}}},
    {.name = "output a link to the input",
     .files = kIn,
     .command = "ln -s in link && $PROG in link",
     .status = 1,
     .stderr_text = "input and output are the same file\n",
     .files_after = {{"in", kInput}}},
    {.name = "standard output appended to the input",
     .files = kIn,
     .command = "$PROG in >>in",
     .status = 1,
     .stderr_text = "input and output are the same file\n",
     .stdout_content = kUnchecked,
     .files_after = {{"in", kInput}}},
    {.name = "standard input and output the same file",
     .files = kIn,
     .command = "$PROG <in >>in",
     .status = 1,
     .stderr_text = "input and output are the same file\n",
     .stdout_content = kUnchecked,
     .files_after = {{"in", kInput}}},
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
