// Whether a stream is the console, which on Windows is the terminal: a
// character device whose console mode can be read. A name is the console
// only as one of the console's own names (CON, CONIN$, CONOUT$, in any folder
// and any case) or a device name (\\.\...); only such a name is opened, and
// only to ask, so nothing is created.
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

bool may_be_console(const char* name)
{
    if (std::strncmp(name, "\\\\.\\", 4) == 0 || std::strncmp(name, "//./", 4) == 0)
        return true;
    const char* base = name;
    for (const char* p = name; *p != 0; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':')
            base = p + 1;
    }
    // CON is CON with any extension, as Windows reads it.
    const std::size_t stem = std::strcspn(base, ".");
    for (const char* console : {"CON", "CONIN$", "CONOUT$"}) {
        if (stem == std::strlen(console) && strncasecmp(base, console, stem) == 0)
            return true;
    }
    return false;
}

bool names_console(const char* name, DWORD access)
{
    if (!may_be_console(name))
        return false;
    const HANDLE handle = open_named(name, access, OPEN_EXISTING, 0);
    const bool console = is_console(handle);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return console;
}

}  // namespace

bool output_is_terminal(const CommandLine& line)
{
    return line.output == nullptr ? is_console(handle_of(1)) : names_console(line.output, GENERIC_READ | GENERIC_WRITE);
}

bool input_is_terminal(const CommandLine& line)
{
    return line.input == nullptr ? is_console(handle_of(0)) : names_console(line.input, GENERIC_READ | GENERIC_WRITE);
}

}  // namespace kobic
