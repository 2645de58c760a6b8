// The end of a run on Windows: the system's part (frame/fail_system.h), over
// Windows' locks and file calls. A run ended by the console (Ctrl-C,
// Ctrl-Break, its window closed) ends with the status Windows gives a process
// that the console ends, STATUS_CONTROL_C_EXIT.
#include "frame/fail_system.h"

#include "frame/wide_names_windows.h"

namespace kobic {
namespace {

SRWLOCK the_end = SRWLOCK_INIT;
SRWLOCK the_output = SRWLOCK_INIT;

}  // namespace

void lock_the_end() { AcquireSRWLockExclusive(&the_end); }

void lock_output() { AcquireSRWLockExclusive(&the_output); }

void unlock_output() { ReleaseSRWLockExclusive(&the_output); }

void empty_open_file(int fd)
{
    const HANDLE file = handle_of(fd);
    (void)set_length(file, 0);
    // Windows takes a name away only once the file's last handle is closed:
    // closed here, the name that cleanup removes next goes at once, not when
    // the system comes to close what the ended process left open. No write
    // follows: cleanup keeps the output's lock until the process ends.
    CloseHandle(file);
}

void empty_named_file(const char* name)
{
    const HANDLE file = open_named(name, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (file != INVALID_HANDLE_VALUE) {
        (void)set_length(file, 0);
        CloseHandle(file);
    }
}

void remove_named_file(const char* name)
{
    // The file may still be open here: it was opened to be removed so, and
    // its name goes once the process has ended.
    wchar_t wide[kWideNameLength];
    if (wide_name(name, wide))
        (void)DeleteFileW(wide);
}

void end_process(int status)
{
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}

void end_process_by_signal(int) { end_process(static_cast<int>(STATUS_CONTROL_C_EXIT)); }

}  // namespace kobic
