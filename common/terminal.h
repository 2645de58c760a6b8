// Whether the stream a program would read or write is a terminal, decided from
// `prog [input [output]]` alone: a KOBIC stream is binary, and is neither sent
// to a terminal nor taken from one. Nothing is read, written or created.
#pragma once

namespace kobic {

// The output: the second argument, else standard output.
bool output_is_terminal(int argc, char** argv);

// The input: the first argument, else standard input.
bool input_is_terminal(int argc, char** argv);

}  // namespace kobic
