#include "codec/wide_path.h"

namespace kobic {
namespace {

bool processor_runs_wide_path()
{
#if KOBIC_WIDE
    // The compiler's feature tests look at what the operating system enables
    // as well as at the processor.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx512bitalg") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

bool processor_runs_avx2_path()
{
#if KOBIC_WIDE
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

}  // namespace

const bool wide_path_runs_here = processor_runs_wide_path();
const bool avx2_path_runs_here = processor_runs_avx2_path();

}  // namespace kobic
