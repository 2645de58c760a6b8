/*
 * Tells a regular file's size, offset, data and holes through fstat and lseek; the out parameters
 * are written only on success.
 */
#include "frame/input_extents.h"

#include "frame/large_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kobic {

bool regular_input(int fd, std::uint64_t& size, std::uint64_t& offset)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return false;
    // Standard input may come with its offset past the start, so the offset is asked for, not
    // taken as 0.
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    offset = static_cast<std::uint64_t>(at);
    return true;
}

bool seek_input(int fd, std::uint64_t offset) { return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0; }

Extent next_data(int fd, std::uint64_t from, std::uint64_t& at)
{
    const off_t found = lseek(fd, static_cast<off_t>(from), SEEK_DATA);
    if (found >= 0) {
        at = static_cast<std::uint64_t>(found);
        return Extent::found;
    }
    // ENXIO says that no data follows, also when `from` is at or past the end of the file; any
    // other error leaves the question open.
    return errno == ENXIO ? Extent::none : Extent::unknown;
}

bool next_hole(int fd, std::uint64_t from, std::uint64_t& at)
{
    const off_t found = lseek(fd, static_cast<off_t>(from), SEEK_HOLE);
    if (found < 0)
        return false;
    at = static_cast<std::uint64_t>(found);
    return true;
}

bool input_size(int fd, std::uint64_t& size)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

}  // namespace kobic
