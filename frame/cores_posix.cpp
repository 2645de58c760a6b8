/*
 * Counts the CPUs in the calling thread's affinity mask; a failed call or an empty mask gives 1.
 */
#include "frame/cores.h"

#include <sched.h>

namespace kobic {

std::size_t usable_cores()
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return 1;
    const int count = CPU_COUNT(&cpus);
    return count < 1 ? 1 : static_cast<std::size_t>(count);
}

}  // namespace kobic
