// The output's part that every system shares (frame/output_file_shared.h).
#include "frame/output_file_shared.h"

#include "frame/temporary_name.h"

namespace kobic {

void clean_up_on_failure(Output& output, const Cleanup& cleanup)
{
    output.cleaned_up = true;
    output.cleanup = cleanup;
    set_cleanup(cleanup);
}

void finish_closed(Output& output, bool closed, const char* final_name)
{
    if (output.cleaned_up) {
        // From here on a failure empties the file by name, or removes the
        // temporary, which no other name holds.
        output.cleanup.fd = -1;
        if (output.temporary[0] != 0)
            output.cleanup.empty_name = nullptr;
        hold_output();
        set_cleanup(output.cleanup);
        release_output();
    }
    if (!closed)
        fail("can't write %s\n", output.name);
    if (output.temporary[0] != 0 && !rename_without_replacing(output.temporary, final_name))
        fail("can't create %s\n", output.name);
}

}  // namespace kobic
