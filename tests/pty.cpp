// pty STREAMS COMMAND [ARG...]: runs COMMAND in a session of its own whose
// controlling terminal is a new pseudo-terminal, so /dev/tty names it. STREAMS
// says which standard streams of COMMAND are that terminal: in, out, inout or
// none; the others are pty's own.
//
// What COMMAND writes to the terminal is copied to pty's standard output, byte
// for byte (no echo, no output processing). When COMMAND's standard input is the
// terminal, pty's standard input is typed at it, then end of input (Ctrl-D).
// pty ends with COMMAND's status (128 + N after signal N), or with 124 and a
// message if COMMAND has not ended after 10 seconds: a test never hangs.
//
// pty --hang-up-when GLOB STREAMS COMMAND [ARG...] closes the terminal, as
// closing a terminal window does, once a file matching GLOB exists: the
// kernel then sends SIGHUP to COMMAND, the session's leader.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kTimeoutSeconds = 10;

void copy_to_stdout(int master)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            return;  // nothing more for now (EAGAIN), or no terminal left (EIO)
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(1, buffer + done, static_cast<std::size_t>(got - done));
            if (put <= 0)
                return;
            done += put;
        }
    }
}

std::string read_all_stdin()
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(0, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

bool exists(const char* pattern)
{
    glob_t found{};
    const bool any = glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

int main(int argc, char** argv)
{
    const char* hang_up_when = nullptr;
    if (argc >= 3 && std::string(argv[1]) == "--hang-up-when") {
        hang_up_when = argv[2];
        argc -= 2;
        argv += 2;
    }
    const std::string streams = argc >= 3 ? argv[1] : "";
    if (streams != "in" && streams != "out" && streams != "inout" && streams != "none") {
        std::fprintf(stderr, "usage: pty [--hang-up-when GLOB] in|out|inout|none COMMAND [ARG...]\n");
        return 2;
    }
    const bool terminal_in = streams == "in" || streams == "inout";
    const bool terminal_out = streams == "out" || streams == "inout";

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("pty: no pseudo-terminal");
        return 125;
    }
    // Kept open here too, so the terminal stays while COMMAND runs without it.
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios mode{};
    if (slave < 0 || tcgetattr(slave, &mode) != 0) {
        std::perror("pty: can't open the terminal");
        return 125;
    }
    // Lines and Ctrl-D as end of input stay; echo, signals, flow control and
    // every translation of bytes go.
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ISIG | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &mode);

    const pid_t child = fork();
    if (child == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        if (terminal_in)
            dup2(slave, 0);
        if (terminal_out)
            dup2(slave, 1);
        close(slave);
        close(master);
        execvp(argv[2], argv + 2);
        std::perror("pty: can't run the command");
        _exit(127);
    }

    if (terminal_in) {
        std::string typed = read_all_stdin();
        // Ctrl-D ends a line without a newline; at the start of a line, the input.
        typed += '\x04';
        if (typed.size() > 1 && typed[typed.size() - 2] != '\n')
            typed += '\x04';
        if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
            std::perror("pty: can't type");
    }

    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    const double deadline = now() + kTimeoutSeconds;
    int status = 0;
    bool hung_up = false;
    for (;;) {
        if (hung_up) {
            usleep(5000);
        } else {
            pollfd ready{master, POLLIN, 0};
            poll(&ready, 1, 5);
            copy_to_stdout(master);
            if (hang_up_when != nullptr && exists(hang_up_when)) {
                close(slave);
                close(master);
                hung_up = true;
            }
        }
        if (waitpid(child, &status, WNOHANG) == child)
            break;
        if (now() > deadline) {
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            std::fprintf(stderr, "pty: %s still running after %d s\n", argv[2], kTimeoutSeconds);
            return 124;
        }
    }
    if (!hung_up)
        copy_to_stdout(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
