// How a new output is kept from its own name until the run has succeeded, and
// how it then gets that name without replacing anything.
//
// Where the file system allows it, the file has no name at all until the
// finish: it is made in the output's folder with O_TMPFILE and linked to its
// name at the finish, a link that fails if the name has appeared meanwhile.
// However the run ends before that, SIGKILL and a crash of the system
// included, nothing is left under any name.
//
// Elsewhere (a file system that refuses such a file: vfat, some network and
// FUSE file systems; or no /proc to link it through) the file has a temporary
// name in the output's folder, so that the rename stays on one file system.
// Its name starts with a dot and ends in a mark of the program: out becomes
// .out.XXXXXX.kobic-tmp (or .unkobic-tmp), XXXXXX six random letters and
// digits. SIGKILL or a crash of the system can leave it there.
//
// Either file has mode 0666 less the umask.
#pragma once

#include <span>

namespace kobic {

// Creates a new file with no name in the folder where `name` is to be, and
// returns its descriptor; or -1, with errno. nameless_refused(errno) tells a
// file system (or a system with no /proc) that gives no such file.
int create_nameless(const char* name);
bool nameless_refused(int error);

// Gives the nameless file open on `fd` the name `name`, unless a file of that
// name exists: false then (EEXIST), and when the link fails.
bool link_nameless(int fd, const char* name);

// Creates a new file under a temporary name beside `name`, and returns its
// descriptor with the name in `temporary`; or returns -1.
int create_temporary(const char* name, const char* program, std::span<char> temporary);

// Gives `temporary` the name `name`, unless a file of that name exists: false
// then, and when the rename fails (the temporary is left as it was).
bool rename_without_replacing(const char* temporary, const char* name);

// The name a symbolic link leads to, through as many links as the system
// follows, when no file has that name; relative to the folder of each link
// that names it. False when it does not fit in `target`, or the links loop.
bool dangling_link_target(const char* link, std::span<char> target);

}  // namespace kobic
