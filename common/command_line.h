// `prog [input [output]]`, read once into the names it gives: the input is the
// first argument, the output the second; either missing means the standard
// stream, and later arguments are ignored.
#pragma once

namespace kobic {

struct CommandLine {
    const char* program = nullptr;  // "kobic" or "unkobic", for the temporary output's name
    const char* input = nullptr;    // as typed, or null for standard input
    const char* output = nullptr;   // as typed, or null for standard output
};

inline CommandLine read_command_line(int argc, char** argv, const char* program)
{
    return {program, argc >= 2 ? argv[1] : nullptr, argc >= 3 ? argv[2] : nullptr};
}

}  // namespace kobic
