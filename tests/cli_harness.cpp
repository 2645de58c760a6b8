/*
 * Runs a bash command line in a scratch folder and holds what it leaves against the expected
 * values of a case. check_case makes the folder, writes the case's files, passes the command to
 * run_command and compares the result; its checks are non-fatal, so the folder is removed even
 * after a mismatch. run_command forks bash with its standard streams tied to files in a second
 * folder, polls for its end until a deadline, then reads those files back into a CliResult.
 */
#include "tests/cli_harness.h"

#include "codec/stream_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace kobic::test {

Bytes read_file(const std::string& path)
{
    // A file that cannot be opened reads as empty, so a caller that must tell missing from empty
    // asks file_exists as well.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const Bytes& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
}

bool file_exists(const std::string& path)
{
    // symlink_status does not follow the last link, so a symbolic link to nothing counts as
    // existing. With ec given, an error yields false instead of an exception.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string make_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kobic-cli-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "mkdtemp failed";
    return pattern;
}

void remove_folder(const std::string& folder) { std::filesystem::remove_all(folder); }

int command_timeout_seconds() { return KOBIC_EMULATOR[0] == 0 ? 60 : 300; }

CliResult run_command(const std::string& folder, const std::string& command, const Bytes& stdin_bytes,
                      int timeout_seconds)
{
    // Standard streams go through files kept outside the folder, so the folder
    // holds only what the command made.
    const std::string io = make_folder();
    write_file(io + "/stdin", stdin_bytes);
    const pid_t pid = fork();
    if (pid == 0) {
        // A group of its own, so that a command that does not end is killed
        // with everything it started.
        setpgid(0, 0);
        const int in = open((io + "/stdin").c_str(), O_RDONLY);
        const int out = open((io + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((io + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Comes after the three opens; 127 is also what a shell gives for a command it cannot run.
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        setenv("KOBIC", KOBIC_PATH, 1);
        setenv("UNKOBIC", UNKOBIC_PATH, 1);
        setenv("KOBIC_BINARY", KOBIC_BINARY, 1);
        setenv("UNKOBIC_BINARY", UNKOBIC_BINARY, 1);
        setenv("EMULATOR", KOBIC_EMULATOR, 1);
        setenv("NONBLOCKING", NONBLOCKING_PATH, 1);
        setenv("PTY", PTY_PATH, 1);
        setenv("EXTENTS", EXTENTS_PATH, 1);
        setenv("GIVES_NAMELESS", GIVES_NAMELESS_PATH, 1);
        setenv("KOBIC_WORKERS", KOBIC_WORKERS_PATH, 1);
        setenv("UNKOBIC_WORKERS", UNKOBIC_WORKERS_PATH, 1);
        // need TOOL PACKAGE: a command that needs a tool beyond the base system
        // says which, when it is missing.
        const std::string script = "need() { command -v \"$1\" >/dev/null || "
                                   "{ echo \"$1 not found (apt-get install $2)\" >&2; exit 127; }; }\n" +
                                   command;
        execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers it inherited from the test process.
        _exit(127);
    }
    CliResult result{};
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    // With WNOHANG, waitpid gives 0 while the child still runs, so the loop looks every 2 ms and
    // ends as soon as the child is reaped.
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timed_out = true;
            // The negative number addresses the whole group. The second kill reaches the child
            // itself should it not have made its group yet, and the waitpid after it fills
            // wstatus.
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        usleep(2000);
    }
    // A death by signal is told as a shell tells it: SIGKILL, 9, gives 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    const Bytes err = read_file(io + "/stderr");
    result.stderr_text.assign(err.begin(), err.end());
    // qemu-user reports, on the program's standard error, a signal whose
    // default action dumps core: the emulator's words, not the program's.
    if (KOBIC_EMULATOR[0] != 0) {
        const std::string emulator_line = "qemu: uncaught target signal ";
        for (std::size_t at; (at = result.stderr_text.find(emulator_line)) != std::string::npos;)
            result.stderr_text.erase(at, result.stderr_text.find('\n', at) - at + 1);
    }
    result.stdout_bytes = read_file(io + "/stdout");
    remove_folder(io);
    // Reported only now, so that the message can carry the standard error read above. The result
    // is still returned.
    if (result.timed_out) {
        ADD_FAILURE() << "killed after " << timeout_seconds << " s, not ended: " << command
                      << "\nits standard error: " << result.stderr_text;
    }
    return result;
}

bool programs_for_windows() { return std::string(KOBIC_TARGET_SYSTEM) == "Windows"; }

void check_case(const CliCase& c)
{
    // GTEST_SKIP returns from check_case here, before a folder exists that would need removing.
    if (const char* why = skip_reason(c.name))
        GTEST_SKIP() << why;
    const std::string folder = make_folder();
    for (const auto& [name, contents] : c.files)
        write_file(folder + "/" + name, contents);
    const CliResult r = run_command(folder, c.command, c.stdin_bytes);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.stderr_text, c.stderr_text) << c.command;
    // An absent value leaves standard output unchecked, while an empty one demands that nothing
    // was written.
    if (c.stdout_bytes) {
        EXPECT_EQ(hex(r.stdout_bytes), hex(*c.stdout_bytes)) << c.command;
    }
    for (const auto& [name, contents] : c.files_after) {
        const std::string path = folder + "/" + name;
        if (!contents) {
            EXPECT_FALSE(file_exists(path)) << name << " should not exist after: " << c.command;
        } else {
            // Needed beside the comparison of contents: a missing file reads as empty and would
            // pass for an expected empty one.
            EXPECT_TRUE(file_exists(path)) << name << " should exist after: " << c.command;
            EXPECT_EQ(hex(read_file(path)), hex(*contents)) << name << " after: " << c.command;
        }
    }
    remove_folder(folder);
}

Bytes stream(const Bytes& packets)
{
    const auto header = encoded_header();
    Bytes out(header.size() + packets.size());
    std::copy(header.begin(), header.end(), out.begin());
    std::copy(packets.begin(), packets.end(), out.begin() + static_cast<std::ptrdiff_t>(header.size()));
    return out;
}

}  // namespace kobic::test
