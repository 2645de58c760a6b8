// The end of a run on Windows: the same one end and one cleanup as on POSIX
// systems (frame/fail.h), over Windows' locks and file calls. A run ended by
// the console (Ctrl-C, Ctrl-Break, its window closed) ends with the status
// Windows gives a process that the console ends, STATUS_CONTROL_C_EXIT.
#include "frame/fail.h"

#include "frame/messages.h"
#include "frame/wide_names_windows.h"

#include <cstring>

namespace kobic {
namespace {

// The one object the whole process shares: a failure can come from any call
// on any thread, and the console's end from its handler's thread, and each
// must find the same end and the same cleanup.
struct RunEnd {
    // Taken by the first thread to end the run, and never given back.
    SRWLOCK end = SRWLOCK_INIT;
    // Held by each operation on an output file that cleanup may empty, and by
    // cleanup, which keeps it.
    SRWLOCK output = SRWLOCK_INIT;
    // What cleanup undoes, under `output`: the run's own copy of the names.
    int fd = -1;
    char empty_name[kCleanupNameSize] = {};  // "" for none
    char remove_name[kCleanupNameSize] = {};
};

RunEnd run_end;
thread_local bool this_thread_has_the_end = false;

// Ends the process at once, as _exit does: nothing of it runs any more.
[[noreturn]] void end_process(UINT status)
{
    TerminateProcess(GetCurrentProcess(), status);
    ExitProcess(status);
}

void clean_up()
{
    AcquireSRWLockExclusive(&run_end.output);
    const RunEnd& c = run_end;
    // Results are not looked at: there is nothing more to do if they fail.
    if (c.fd >= 0) {
        (void)set_length(handle_of(c.fd), 0);
    } else if (c.empty_name[0] != 0) {
        const HANDLE file = open_named(c.empty_name, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        if (file != INVALID_HANDLE_VALUE) {
            (void)set_length(file, 0);
            CloseHandle(file);
        }
    }
    if (c.remove_name[0] != 0) {
        // The file may still be open here: it was opened to be removed so, and
        // its name goes once the process has ended.
        wchar_t wide[kWideNameLength];
        if (wide_name(c.remove_name, wide))
            (void)DeleteFileW(wide);
    }
}

void copy_name(char (&to)[kCleanupNameSize], const char* name)
{
    const std::size_t length = name == nullptr ? 0 : std::strlen(name);
    if (length >= sizeof to) {
        to[0] = 0;
        return;
    }
    std::memcpy(to, name == nullptr ? "" : name, length + 1);
}

}  // namespace

void take_the_end()
{
    if (this_thread_has_the_end)
        return;
    AcquireSRWLockExclusive(&run_end.end);  // for ever, when another thread has it
    this_thread_has_the_end = true;
}

void fail(const char* format, const char* argument)
{
    take_the_end();
    print_message(format, argument);
    clean_up();
    end_process(1);
}

void end_by_signal(int)
{
    take_the_end();
    clean_up();
    end_process(STATUS_CONTROL_C_EXIT);
}

void hold_output() { AcquireSRWLockExclusive(&run_end.output); }

void release_output() { ReleaseSRWLockExclusive(&run_end.output); }

void set_cleanup(const Cleanup& cleanup)
{
    run_end.fd = cleanup.fd;
    copy_name(run_end.empty_name, cleanup.empty_name);
    copy_name(run_end.remove_name, cleanup.remove_name);
}

}  // namespace kobic
