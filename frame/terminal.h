// Whether the stream a program would read or write is a terminal, decided from
// the command line alone: a KOBIC stream is binary, and is neither sent to a
// terminal nor taken from one. Nothing is read, written or created.
#pragma once

#include "frame/command_line.h"

namespace kobic {

// The output: the named file, else standard output.
bool output_is_terminal(const CommandLine& line);

// The input: the named file, else standard input.
bool input_is_terminal(const CommandLine& line);

}  // namespace kobic
