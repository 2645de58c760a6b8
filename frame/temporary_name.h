// The name a new output is written under until the run has succeeded, and the
// rename that then gives it its own name without replacing anything.
//
// The temporary lies in the output's directory, so that the rename stays on
// one file system. Its name starts with a dot and ends in a mark of the
// program: out becomes .out.XXXXXX.kobic-tmp (or .unkobic-tmp), XXXXXX six
// random letters and digits.
#pragma once

#include <span>

namespace kobic {

// Creates a new file under such a name, with mode 0666 less the umask, and
// returns its descriptor with the name in `temporary`; or returns -1.
int create_temporary(const char* name, const char* program, std::span<char> temporary);

// Gives `temporary` the name `name`, unless a file of that name exists: false
// then, and when the rename fails.
bool rename_without_replacing(const char* temporary, const char* name);

}  // namespace kobic
