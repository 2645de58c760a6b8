// What each system's output file (frame/output_file.h) shares, written once in
// frame/output_file.cpp.
#pragma once

#include "frame/fail.h"
#include "frame/output_file.h"

namespace kobic {

// From now on a failure undoes `cleanup` for the output. Called holding the
// output.
void clean_up_on_failure(Output& output, const Cleanup& cleanup);

// The finish of a named output once its descriptor is closed (`closed` false
// when the close failed): from then on a failure empties the file by name, or
// removes the temporary, which then takes the name `final_name`.
void finish_closed(Output& output, bool closed, const char* final_name);

}  // namespace kobic
