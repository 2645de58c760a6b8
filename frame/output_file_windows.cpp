// The output on Windows (frame/output_file.h): a new named output is written
// under a marked temporary beside it and given its name at the finish by a
// move that fails where a file of that name has appeared; an existing one is
// written in place. Only a new output keeps holes, and only where its file
// system takes the sparse mark (NTFS does, FAT does not): an existing file's
// attributes stay the user's, and standard output, whose opening the program
// cannot see (>> appends whatever the offset), gets every zero written.
#include "frame/output_file.h"

#include "frame/fail.h"
#include "frame/output_file_shared.h"
#include "frame/temporary_name.h"
#include "frame/wide_names_windows.h"

#include <io.h>
#include <winioctl.h>

#include <cstring>

namespace kobic {
namespace {

constexpr const char* kSameFile = "input and output are the same file\n";

// Whether two descriptors are one file on a disk: the same volume serial
// number and file index. A check that cannot be made fails the run.
bool same_file(int a, int b, const char* failure, const char* name)
{
    const HANDLE x = handle_of(a), y = handle_of(b);
    if (!is_disk_file(x) || !is_disk_file(y))
        return false;
    // The 128-bit identity where the system gives it, else the older 64-bit
    // one. Wine gives a handle that came from a POSIX descriptor (a standard
    // one) the volume serial number 0, which is taken as any volume's.
    FILE_ID_INFO p, q;
    if (GetFileInformationByHandleEx(x, FileIdInfo, &p, sizeof p) != 0 &&
        GetFileInformationByHandleEx(y, FileIdInfo, &q, sizeof q) != 0)
        return (p.VolumeSerialNumber == q.VolumeSerialNumber || p.VolumeSerialNumber == 0 ||
                q.VolumeSerialNumber == 0) &&
               std::memcmp(&p.FileId, &q.FileId, sizeof p.FileId) == 0;
    BY_HANDLE_FILE_INFORMATION r, t;
    if (GetFileInformationByHandle(x, &r) == 0 || GetFileInformationByHandle(y, &t) == 0)
        fail(failure, name);
    return r.dwVolumeSerialNumber == t.dwVolumeSerialNumber && r.nFileIndexHigh == t.nFileIndexHigh &&
           r.nFileIndexLow == t.nFileIndexLow;
}

// Holes where the file system takes the mark, sought over in blocks of 4 KiB
// (a cluster of most volumes). NTFS frees only whole units of 64 KiB; the
// rest of a unit reads as zeros all the same.
void keep_holes(Output& output)
{
    DWORD returned = 0;
    if (DeviceIoControl(handle_of(output.fd), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) != 0)
        output.keeps_holes = true;
}

// A new name: a temporary beside it until the finish. Created holding the
// output, so that no console event comes between creating it and knowing to
// remove it.
void create_new(Output& output, const CommandLine& line)
{
    hold_output();
    output.fd = create_temporary(line.output, line.program, output.temporary);
    if (output.fd < 0) {
        release_output();
        fail("can't create %s\n", line.output);
    }
    clean_up_on_failure(output, {output.fd, nullptr, output.temporary});
    release_output();
    keep_holes(output);
}

// An existing name, written in place: opened without truncating, which waits
// until the checks have been made (the file may be the input). A read-only
// or locked file cannot be opened: "can't create".
void open_existing(Output& output, const CommandLine& line, const Input& input, DWORD attributes)
{
    const HANDLE file = open_named(line.output, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    output.fd = descriptor_of(file);
    if (output.fd < 0)
        fail("can't create %s\n", line.output);
    if (same_file(input.fd, output.fd, "can't create %s\n", line.output))
        fail(kSameFile);
    if (!is_disk_file(file))
        return;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) == 0)
        fail("can't create %s\n", line.output);
    // A file that is empty already is not truncated. It is emptied, not
    // removed, after a failure.
    const bool truncated = size.QuadPart != 0;
    hold_output();
    if (truncated && !set_length(file, 0)) {
        release_output();
        fail("can't create %s\n", line.output);
    }
    // A name that is a link (a reparse point) is not the run's own to remove.
    const bool own_name = truncated && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    clean_up_on_failure(output, {output.fd, line.output, own_name ? line.output : nullptr});
    release_output();
}

}  // namespace

void create_output(Output& output, const CommandLine& line, const Input& input, const Placeholders&)
{
    if (line.output == nullptr) {
        if (handle_of(output.fd) == INVALID_HANDLE_VALUE)
            fail("can't write %s\n", output.name);
        if (same_file(input.fd, output.fd, "can't write %s\n", output.name))
            fail(kSameFile);
        return;
    }
    output.name = line.output;
    wchar_t wide[kWideNameLength];
    if (!wide_name(line.output, wide))
        fail("can't create %s\n", line.output);
    // A name that is not found is new; any other, a device such as NUL
    // included, is opened as it stands.
    const DWORD attributes = GetFileAttributesW(wide);
    if (attributes != INVALID_FILE_ATTRIBUTES ||
        (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND))
        open_existing(output, line, input, attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes);
    else
        create_new(output, line);
}

void finish_output(Output& output)
{
    give_output_its_length(output);
    finish_closed(output, _close(output.fd) == 0, output.name);
}

}  // namespace kobic
