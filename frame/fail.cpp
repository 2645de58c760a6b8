// The end of a run (frame/fail.h) as every system has it: the one end, the
// one cleanup and its copy of the names, over the system's locks and file
// calls (frame/fail_system.h).
#include "frame/fail.h"

#include "frame/fail_system.h"
#include "frame/messages.h"

#include <cstring>

namespace kobic {
namespace {

// The one object the whole process shares: a failure can come from any call
// on any thread, and the end by a signal from another thread, and each must
// find the same end and the same cleanup.
struct RunEnd {
    // What cleanup undoes, under the output's lock: the run's own copy of
    // the names.
    int fd = -1;
    char empty_name[kCleanupNameSize] = {};  // "" for none
    char remove_name[kCleanupNameSize] = {};
};

RunEnd run_end;
thread_local bool this_thread_has_the_end = false;

void clean_up()
{
    lock_output();
    const RunEnd& c = run_end;
    if (c.fd >= 0)
        empty_open_file(c.fd);
    else if (c.empty_name[0] != 0)
        empty_named_file(c.empty_name);
    if (c.remove_name[0] != 0)
        remove_named_file(c.remove_name);
}

void copy_name(char (&to)[kCleanupNameSize], const char* name)
{
    const std::size_t length = name == nullptr ? 0 : std::strlen(name);
    if (length >= sizeof to) {
        to[0] = 0;
        return;
    }
    std::memcpy(to, name == nullptr ? "" : name, length + 1);
}

}  // namespace

void take_the_end()
{
    if (this_thread_has_the_end)
        return;
    lock_the_end();  // for ever, when another thread has it
    this_thread_has_the_end = true;
}

void fail(const char* format, const char* argument)
{
    take_the_end();
    print_message(format, argument);
    clean_up();
    end_process(1);
}

void end_by_signal(int signal_number)
{
    take_the_end();
    clean_up();
    end_process_by_signal(signal_number);
}

void hold_output() { lock_output(); }

void release_output() { unlock_output(); }

void set_cleanup(const Cleanup& cleanup)
{
    run_end.fd = cleanup.fd;
    copy_name(run_end.empty_name, cleanup.empty_name);
    copy_name(run_end.remove_name, cleanup.remove_name);
}

}  // namespace kobic
