// `prog [input [output]]`, read once into the names it gives: the input is the
// first argument, the output the second; either missing means the standard
// stream, and later arguments are ignored. The one argument -d alone is tar's
// filter convention: both programs then decode standard input to standard
// output (a file named -d is still ./-d, or -d with an output after it). So
// are --help and --version alone: the program says what it is, and opens
// nothing.
#pragma once

#include <cstring>

namespace kobic {

struct CommandLine {
    const char* program = nullptr;  // "kobic" or "unkobic", for the temporary output's name
    const char* input = nullptr;    // as typed, or null for standard input
    const char* output = nullptr;   // as typed, or null for standard output
    bool decode = false;            // the one argument -d
    bool help = false;              // the one argument --help
    bool version = false;           // the one argument --version
};

// The program's arguments as typed, in UTF-8: `argv` itself, or, on Windows,
// the last `argc` of the wide command line's made into UTF-8, of which only
// the first three count (argc comes back saying so). Called once, by
// read_command_line.
char** arguments_as_typed(int& argc, char** argv);

inline CommandLine read_command_line(int argc, char** argv)
{
    argv = arguments_as_typed(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "-d") == 0)
        return {.decode = true};
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return {.help = true};
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return {.version = true};
    return {.input = argc >= 2 ? argv[1] : nullptr, .output = argc >= 3 ? argv[2] : nullptr};
}

}  // namespace kobic
