// Windows' pipes hand over what a write gives, whatever its size, and its
// descriptors never say "try again": nothing to do for either.
#include "frame/descriptors.h"

namespace kobic {

void enlarge_pipe(int) {}

void wait_until_ready(int, short) {}

void wait_until_writable(int) {}

}  // namespace kobic
