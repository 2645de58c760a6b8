// The number of cores this process may run on.
#pragma once

#include <cstddef>

namespace kobic {

// From the process's CPU affinity (taskset), at least 1.
std::size_t usable_cores();

}  // namespace kobic
