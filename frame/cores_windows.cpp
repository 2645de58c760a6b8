/*
 * Counts the set bits of the process's affinity mask, so 0x0F gives 4; failure or an empty mask
 * gives 1.
 */
#include "frame/cores.h"

#include <windows.h>

#include <bit>

namespace kobic {

std::size_t usable_cores()
{
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0)
        return 1;
    const int count = std::popcount(static_cast<unsigned long long>(process));
    return count < 1 ? 1 : static_cast<std::size_t>(count);
}

}  // namespace kobic
