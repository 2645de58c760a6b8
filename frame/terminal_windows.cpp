// Whether a stream is the console, which on Windows is the terminal: a
// character device whose console mode can be read. A name is the console
// only as one of the console's own names (CON with any extension, CONIN$,
// CONOUT$, in any folder and any case) or a device name (\\.\...); only such
// a name is opened, and only to ask, so nothing is created.
#include "frame/terminal.h"

#include "frame/wide_names_windows.h"

#include <cstring>
#include <strings.h>

namespace kobic {
namespace {

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetFileType(handle) == FILE_TYPE_CHAR &&
           GetConsoleMode(handle, &mode) != 0;
}

// 0 for a name that cannot be the console, 1 for one that may be (CONIN$,
// CONOUT$, a device), 2 for CON itself.
int may_be_console(const char* name)
{
    if (std::strncmp(name, "\\\\.\\", 4) == 0 || std::strncmp(name, "//./", 4) == 0)
        return 1;
    const char* base = name;
    for (const char* p = name; *p != 0; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':')
            base = p + 1;
    }
    // CON is CON with any extension, as Windows reads it.
    const std::size_t stem = std::strcspn(base, ".");
    if (stem == 3 && strncasecmp(base, "CON", 3) == 0)
        return 2;
    for (const char* console : {"CONIN$", "CONOUT$"}) {
        if (stem == std::strlen(console) && strncasecmp(base, console, stem) == 0)
            return 1;
    }
    return 0;
}

// CON is opened the way the program would use it, the one way it may be, and
// a handle to it for writing cannot be asked its mode: it is the console when
// the process has one. Any other is opened both ways, to be asked.
bool names_console(const char* name, DWORD access)
{
    const int may_be = may_be_console(name);
    if (may_be == 0)
        return false;
    const HANDLE handle = open_named(name, may_be == 2 ? access : GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, 0);
    const bool console = is_console(handle) || (may_be == 2 && handle != INVALID_HANDLE_VALUE &&
                                                GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleCP() != 0);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return console;
}

}  // namespace

bool output_is_terminal(const CommandLine& line)
{
    return line.output == nullptr ? is_console(handle_of(1)) : names_console(line.output, GENERIC_WRITE);
}

bool input_is_terminal(const CommandLine& line)
{
    return line.input == nullptr ? is_console(handle_of(0)) : names_console(line.input, GENERIC_READ);
}

}  // namespace kobic
