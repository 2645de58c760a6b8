#include "frame/command_line.h"

namespace kobic {

// The bytes of a POSIX name are the name: nothing to convert.
char** arguments_as_typed(int&, char** argv) { return argv; }

}  // namespace kobic
