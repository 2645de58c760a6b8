// What the temporary name (frame/temporary_name.h) is on every system: the
// six random letters and digits, and the marked name tried until one is new.
#include "frame/temporary_name_system.h"

#include <cstdio>

namespace kobic {
namespace {

constexpr int kAttempts = 100;

// Writes exactly kRandomLength characters and no ending zero; the caller's zeroed array supplies
// that.
void random_letters(char* out)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint8_t random[kRandomLength];
    if (!system_random(random)) {
        // Without system randomness, the clock and the process number seed a mix whose top byte
        // gives each letter.
        std::uint64_t x = clock_reading() * 0x9E3779B97F4A7C15u ^ process_number() << 20;
        for (auto& r : random) {
            x ^= x >> 29;
            x *= 0xBF58476D1CE4E5B9u;
            r = static_cast<std::uint8_t>(x >> 56);
        }
    }
    // Of 62 characters, byte 255 picks number 7, 'h'. As 256 is 4 * 62 + 8, the first eight come
    // up slightly more often.
    for (std::size_t i = 0; i < kRandomLength; ++i)
        out[i] = letters[random[i] % (sizeof letters - 1)];
}

}  // namespace

int create_marked(const char* name, std::size_t dir_length, std::size_t base_length, const char* program,
                  std::span<char> temporary)
{
    const char* base = name + dir_length;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        char random[kRandomLength + 1] = {};
        random_letters(random);
        // With a folder length of 2 and a base length of 3, d/out becomes d/.out.XXXXXX.kobic-tmp
        // for the program kobic.
        std::snprintf(temporary.data(), temporary.size(), "%.*s.%.*s.%s.%s-tmp", static_cast<int>(dir_length), name,
                      static_cast<int>(base_length), base, random, program);
        bool taken = false;
        const int fd = create_new_file(temporary.data(), taken);
        // Only a name already taken is worth another try; any other failure returns at once.
        if (fd >= 0 || !taken)
            return fd;
    }
    return -1;
}

}  // namespace kobic
