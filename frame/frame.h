// The frame both programs share: `prog [input [output]]`, the input, the
// output, and the end of the run.
//
// Every failure prints one fixed message on standard error and ends the run
// with status 1, after the output's cleanup (frame/fail.h); the signals that
// end runs take the same path (frame/signals.h).
#pragma once

#include "frame/command_line.h"
#include "frame/input.h"
#include "frame/output_file.h"
#include "frame/placeholders.h"

namespace kobic {

struct Run {
    CommandLine line;
    Placeholders placeholders;
    Input input;
    Output output;
};

// Holds the closed standard descriptors and takes the signals that end runs,
// for the run of `program` that `line` asks for; opens nothing. Call before
// anything else the run does, and before any thread is started.
void start_run(Run& run, const CommandLine& line, const char* program);

// Takes the end of the run, finishes the output, closes the input and ends
// the run with status 0.
[[noreturn]] void finish_run(Run& run);

}  // namespace kobic
