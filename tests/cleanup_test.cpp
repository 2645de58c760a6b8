// The end of a run owns what its cleanup names: the names given to
// set_cleanup are copied, so what the caller's strings hold later, or whether
// they still exist, changes nothing. Each case ends a child process by fail()
// and looks at what its cleanup left.
#include "frame/fail.h"
#include "frame/output_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace kobic {
namespace {

// Filled in place, never copied: nothing can keep a pointer into a copy.
static_assert(!std::is_copy_constructible_v<Output> && !std::is_copy_assignable_v<Output>);

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void make_file(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
}

struct Folder {
    std::string path;
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kobic-cleanup-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder()
    {
        for (const char* name : {"/mine", "/other"})
            unlink((path + name).c_str());
        rmdir(path.c_str());
    }
};

// Registers the name in a buffer of the caller's, then reuses the buffer for
// another name, or lets it go, before the run fails.
void register_then_fail(const std::string& mine, const std::string& other, bool reuse)
{
    char* name = static_cast<char*>(std::malloc(mine.size() + other.size() + 1));
    std::strcpy(name, mine.c_str());
    hold_output();
    set_cleanup({-1, nullptr, name});
    release_output();
    if (reuse) {
        std::strcpy(name, other.c_str());
    } else {
        std::memset(name, 'x', mine.size());
        std::free(name);
    }
    fail("failed\n");
}

TEST(CleanupDeathTest, OwnsTheNamesItIsGiven)
{
    for (const bool reuse : {true, false}) {
        Folder folder;
        const std::string mine = folder.path + "/mine", other = folder.path + "/other";
        make_file(mine);
        make_file(other);
        EXPECT_EXIT(register_then_fail(mine, other, reuse), testing::ExitedWithCode(1), "failed");
        EXPECT_FALSE(exists(mine)) << "reuse " << reuse;
        EXPECT_TRUE(exists(other)) << "reuse " << reuse;
    }
}

}  // namespace
}  // namespace kobic
