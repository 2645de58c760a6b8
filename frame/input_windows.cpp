#include "frame/input.h"

#include "frame/fail.h"
#include "frame/wide_names_windows.h"

namespace kobic {

Input open_input(const CommandLine& line, const Placeholders&)
{
    Input input;
    if (line.input != nullptr) {
        input.name = line.input;
        // A folder opens too (as on POSIX systems), and fails at its first read.
        input.fd = descriptor_of(open_named(line.input, GENERIC_READ, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN));
        if (input.fd < 0)
            fail("can't open %s\n", line.input);
    }
    return input;
}

std::size_t read_input(Input& input, std::span<std::uint8_t> buffer)
{
    while (!input.ended) {
        const DWORD count = buffer.size() < (1u << 30) ? static_cast<DWORD>(buffer.size()) : 1u << 30;
        DWORD got = 0;
        if (ReadFile(handle_of(input.fd), buffer.data(), count, &got, nullptr) != 0) {
            if (got > 0)
                return got;
            input.ended = true;  // the end of a file, or of a console's input (Ctrl-Z)
        } else if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) {
            input.ended = true;  // a pipe whose writers have all gone
        } else {
            fail("can't read %s\n", input.name);
        }
    }
    return 0;
}

}  // namespace kobic
