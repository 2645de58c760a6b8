// Runs the built programs as a user would, from bash in a scratch folder, and
// checks what they leave behind: status, standard error, standard output, files.
#pragma once

#include "tests/test_bytes.h"
#include "tests/test_names.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kobic::test {

struct CliCase {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> files;  // present before the run
    // A bash command line; $KOBIC and $UNKOBIC name the programs (under an
    // emulator, scripts that start them in it: $EMULATOR with $KOBIC_BINARY
    // or $UNKOBIC_BINARY does the same), $KOBIC_WORKERS and $UNKOBIC_WORKERS
    // run them with a given number of workers (tests/kobic_workers.cpp,
    // tests/unkobic_workers.cpp), $NONBLOCKING runs a command with
    // non-blocking standard streams, $PTY runs one on a pseudo-terminal
    // (tests/pty.cpp), $EXTENTS prints where a file holds data
    // (tests/extents.cpp), and $GIVES_NAMELESS FOLDER tells whether a new
    // output there has no name until the finish (tests/gives_nameless.cpp). `need TOOL PACKAGE` ends the command with a
    // message naming TOOL when it is missing.
    std::string command;
    Bytes stdin_bytes;
    int status;
    std::string stderr_text;
    std::optional<Bytes> stdout_bytes;  // unchecked when absent
    // After the run: each file's contents, or nullopt for a file that must not exist.
    std::vector<std::pair<std::string, std::optional<Bytes>>> files_after;
};

struct CliResult {
    int status;
    std::string stderr_text;
    Bytes stdout_bytes;
    bool timed_out;
};

// Long enough for any command of the tests many times over, on a loaded
// machine and under an emulator.
int command_timeout_seconds();

// Runs `command` with bash in `folder`, standard input taken from stdin_bytes.
// A command still running after `timeout_seconds` is killed, with all it
// started, and reported as a failure.
CliResult run_command(const std::string& folder, const std::string& command, const Bytes& stdin_bytes,
                      int timeout_seconds = command_timeout_seconds());

// A new empty folder, removed with everything in it by remove_folder.
std::string make_folder();
void remove_folder(const std::string& folder);

Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& contents);
bool file_exists(const std::string& path);

// gtest prints a case by its name.
inline void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

// Whether the programs are built for Windows (and run under Wine here).
bool programs_for_windows();

// Why the case of that name cannot run on the system the programs are built
// for, naming what it lacks; null where it runs (tests/cli_skips.cpp).
const char* skip_reason(const std::string& case_name);

// Skips the test where the case of that name cannot run, saying why.
#define KOBIC_SKIP_WHERE_IT_CANNOT_RUN(case_name)                   \
    if (const char* kobic_why = ::kobic::test::skip_reason(case_name)) \
    GTEST_SKIP() << kobic_why

// Runs one case in a folder of its own and reports every difference through
// gtest; or skips it, saying why, where it cannot run.
void check_case(const CliCase& c);


// The encoded header, followed by the given packets.
Bytes stream(const Bytes& packets);

}  // namespace kobic::test
