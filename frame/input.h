// The input stream: the named file, or standard input.
#pragma once

#include "frame/command_line.h"
#include "frame/placeholders.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

struct Input {
    int fd = 0;
    const char* name = "standard input";  // for messages: as typed
    bool ended = false;                   // a read has returned 0
};

// Opens the input. A missing or unreadable file, or a name that leads to a
// placeholder, ends the run with "can't open NAME".
Input open_input(const CommandLine& line, const Placeholders& placeholders);

// Reads what the input has, up to buffer.size() bytes; 0 only at its end, and
// from then on without asking again (a terminal gives one end per ^D). A
// failed read ends the run with "can't read NAME". One caller at a time.
std::size_t read_input(Input& input, std::span<std::uint8_t> buffer);

}  // namespace kobic
