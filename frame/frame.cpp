/*
 * Brackets a run: set up first, finished and ended last.
 */
#include "frame/frame.h"

#include "frame/fail.h"
#include "frame/signals.h"

#include <unistd.h>

namespace kobic {

void start_run(Run& run, const CommandLine& line, const char* program)
{
    run.placeholders = hold_closed_standard_descriptors();
    take_signals();
    run.line = line;
    run.line.program = program;
}

void finish_run(Run& run)
{
    // A failure inside finish_output still gets through, since this thread already has the end.
    take_the_end();
    finish_output(run.output);
    close(run.input.fd);
    _exit(0);
}

}  // namespace kobic
