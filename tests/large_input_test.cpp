// An input past 4 GiB streamed through both programs: the same bytes come back,
// and neither program's memory grows with the input. Slow: labelled so.
#include "tests/cli_harness.h"

#include <gtest/gtest.h>

namespace kobic::test {
namespace {

TEST(LargeInput, PastFourGibibytesThroughPipes)
{
    const std::string script = R"sh(
        set -e
        need /usr/bin/time time
        truncate -s 4G big
        # Data at the start, across the 4 GiB offset and past it; zeros between.
        head -c 300000 "$KOBIC" | dd of=big conv=notrunc status=none
        head -c 200000 "$UNKOBIC" | dd of=big bs=64K seek=$(( (4 << 30) - 100000 )) oflag=seek_bytes conv=notrunc status=none
        head -c 100000 "$KOBIC" >>big
        /usr/bin/time -f %M -o kobic.kib "$KOBIC" big | /usr/bin/time -f %M -o unkobic.kib "$UNKOBIC" | cmp - big
        echo same
        [ "$(cat kobic.kib)" -lt 8192 ] && [ "$(cat unkobic.kib)" -lt 8192 ] && echo "under 8 MiB"
        rm big)sh";
    check_case({"past 4 GiB", {}, script, {}, 0, "", text("same\nunder 8 MiB\n"), {}});
}

}  // namespace
}  // namespace kobic::test
