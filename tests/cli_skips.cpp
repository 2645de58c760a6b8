// The cases that need what the system the programs are built for lacks, each
// with the reason, which the skipped test prints. Natively, none.
#include "tests/cli_harness.h"

#include <cstring>

namespace kobic::test {
namespace {

// One row of the table below: a case and why it cannot run. Both pointers lead to string literals,
// so a reason handed out by skip_reason stays valid for the whole run.
struct Skip {
    // Has to equal the name skip_reason is asked for, character by character. A case renamed in
    // its own table but not here is no longer skipped.
    const char* case_name;
    // Printed after GTEST_SKIP by check_case or by KOBIC_SKIP_WHERE_IT_CANNOT_RUN, so it should
    // make sense on its own beside the case's name.
    const char* reason;
};

// Reasons shared by several cases.
constexpr const char* kSignals =
    "Windows has no signals but the console's: under Wine SIGINT reaches the program as Ctrl-C (its own rows, "
    "tests/windows_cli_test.cpp), and any other signal ends Wine at once";
// Under Wine the calls strace sees on the host are those Wine makes to serve the program, so a
// failure injected there would test how Wine copes with it.
constexpr const char* kStrace =
    "strace injects failures into POSIX calls, which under Wine are Wine's own, not the program's";
// Has no subject because it is read after the case's name. It serves the two rows that depend on a
// folder refusing changes to its names.
constexpr const char* kOtherUser =
    "runs the program as another user, for whom this build's Wine prefix is not theirs; Windows folders have no "
    "modes that let a user write a file but not make or remove one";
// Used by rows of all three program tables below: the frame's, kobic's and unkobic's.
constexpr const char* kPosixNames =
    "/dev/stdin, /dev/stdout and /dev/tty are POSIX names; Windows has none for its standard handles, and its "
    "console is CON or CONOUT$ (tests/windows_cli_test.cpp)";
// SIGXFSZ is sent to a process that writes past its file-size limit, and its default action ends
// that process; here the process is Wine.
constexpr const char* kFileSizeLimit =
    "ulimit -f is a POSIX limit: with SIGXFSZ at its default it ends Wine itself, and Wine sets a length past it";
// Writing the last byte puts a block of data at the end. A file that is one single hole then holds
// some data while its sparse copy holds none, so a comparison such as as_sparse_as makes would
// find too much.
constexpr const char* kWineLength =
    "Wine gives a file the length it is set to by writing its last byte, which a sparse copy does not hold";
// SEEK_DATA is the lseek request that moves to the next data past a hole.
constexpr const char* kInputHoles =
    "Windows reads an input's holes as zeros: there is no SEEK_DATA to find them with";
// The extra sequences and the CR would be part of the captured output, so a comparison with the
// program's exact bytes could not match.
constexpr const char* kWineConsole =
    "Wine's console wraps what a program shows in escape sequences of its own, and ends its lines in CR LF";
// For the two rows where something happens to the name or its folder while the output is still
// being written.
constexpr const char* kNoNameless =
    "Windows gives no nameless file: a new output is written under its marked temporary name, which the cases "
    "of the temporary test";
// For the two rows whose output is named through a link, where the file must be emptied and the
// link kept.
constexpr const char* kWineLinks =
    "Wine shows a symbolic link as the file it leads to, never as a reparse point, so the program cannot tell a "
    "link from a name of its own, as it can on Windows";

// Looked up by name alone, so the grouping and order of the rows matter only to the reader as long
// as no name occurs twice. Most names are those of table cases; those of the form Suite.Test stand
// for single tests. A reason needed by one row only is written in the row itself.
const Skip kOnWindows[] = {
    // The frame's table, for both programs.
    {"output mode is 0666 less the umask", "Windows files have no mode for the umask to take from"},
    {"a failed write empties the file where its name cannot be removed", kOtherUser},
    {"a new output in a read-only folder", kOtherUser},
    {"a file-size limit with SIGXFSZ at its default", kFileSizeLimit},
    {"an empty output the run did not create is emptied, not removed", kFileSizeLimit},
    {"a failed write through a link empties the file, keeps the link", kWineLinks},
    {"a signal empties a file named through a link and keeps the link", kWineLinks},
    {"reader that stops early, SIGPIPE at its default",
     "Windows has no SIGPIPE: the failed write is reported, as with SIGPIPE ignored (the next case)"},
    {"a signal removes a new output", kSignals},
    {"a signal removes an output it truncated", kSignals},
    {"a signal leaves standard output alone", kSignals},
    {"several signals back to back: cleaned up once, ended by the signal", kSignals},
    {"a named FIFO as output: a signal ends the run while it waits for a reader", kSignals},
    {"the terminal closed during a run", kSignals},
    {"SIGKILL and SIGQUIT at random moments against a new output", kSignals},
    {"signals ignored at the start stay ignored", kSignals},
    {"every signal that ends a run cleans up", kSignals},
    {"without the thread that takes signals the run does not start", kStrace},
    {"no call waits for the disk", kStrace},
    {"SIGKILL against a new output on tmpfs leaves nothing", kSignals},
    {"a symbolic link to nothing as output", kSignals},
    {"no nameless file: the marked temporary, renamed at the end", kStrace},
    {"no /proc: the marked temporary, never a second name of the result", kStrace},
    {"a name that appears meanwhile is not replaced", kNoNameless},
    {"the folder renamed during the run: nothing is left in it", kNoNameless},
    {"FAT through FUSE: the marked temporary, which only SIGKILL leaves", kSignals},
    {"a failed fstat of an existing output", kStrace},
    {"a failed fstat with the input named as output", kStrace},
    {"standard output closed, /dev/stdout named as output", kPosixNames},
    {"--help and --version at a terminal", kWineConsole},
    {"standard input closed, /dev/stdin named as input", kPosixNames},
    // kobic's table.
    {"output named as the terminal", kPosixNames},
    {"output named through a link to the terminal", kPosixNames},
    {"a terminal as input is read, and one ^D ends it",
     "Wine's console takes Ctrl-Z, not ^D, as the end of what is typed"},
    // unkobic's table.
    {"input named as the terminal creates no output", kPosixNames},
    {"input named through a link to the terminal leaves the output", kPosixNames},
    {"output named as the terminal shows the bytes", kPosixNames},
    {"a pipe into a named file, with /dev/stdin as the input", kPosixNames},
    {"standard output a terminal shows the bytes", kWineConsole},
    {"a redirected new output gets the holes a named one does",
     "on Windows standard output gets every zero written: the program cannot tell a shell's > from >>"},
    {"a file system that refuses a hole, the write after it or the length", kStrace},
    {"a failure to set the length", kFileSizeLimit},
    {"rows of 63, 64 and 65 zero blocks, to a named file and to a pipe", kWineLength},
    // Sparse inputs (tests/sparse_input_test.cpp).
    {"nothing but a hole", kWineLength},
    {"a size no multiple of 512 ending in a hole", kWineLength},
    {"SparseInput.ReadsOnlyTheData", kInputHoles},
    {"SparseInput.AHolePunchedWhileTheInputIsRead", kStrace},
    {"SparseInput.AnInputThatShrinksDuringTheRun",
     "Windows reads an input's holes as zeros, 4 GiB of them here, and Wine's descriptors in /proc are not the "
     "program's"},
};

}  // namespace

// Null means that the case runs. Callers test the pointer and print it only when it is set.
const char* skip_reason(const std::string& case_name)
{
    // Decides before the table is read, so the same case names run in full on a native build,
    // whatever rows are listed.
    if (!programs_for_windows())
        return nullptr;
    // A plain scan in which the first match wins; the table is short and is read once for each
    // case asked about.
    for (const Skip& s : kOnWindows) {
        // Compares the characters, not the addresses, since one side is a std::string.
        if (case_name == s.case_name)
            return s.reason;
    }
    // A name without a row runs, so a new case needs an entry only when Windows or Wine lacks
    // something it uses.
    return nullptr;
}

}  // namespace kobic::test
