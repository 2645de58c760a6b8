#include "bench/inputs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace kobic::bench {
namespace {

// The regular files below `roots` (sorted by path) that pass `keep`, end to end,
// repeated if they are fewer than `size` bytes; `fallback` when there are none.
template <class Keep>
Bytes from_files(std::initializer_list<const char*> roots, std::size_t size, Keep keep, Bytes (*fallback)(std::size_t))
{
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    for (const char* root : roots) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             it != end; it.increment(ec)) {
            if (it->is_regular_file(ec) && !it->is_symlink(ec) && keep(it->path(), it->file_size(ec)))
                paths.push_back(it->path());
        }
    }
    std::sort(paths.begin(), paths.end());
    Bytes out;
    for (std::size_t round = 0; out.size() < size && !paths.empty() && round < 1000; ++round) {
        for (const fs::path& p : paths) {
            std::ifstream in(p, std::ios::binary);
            out.insert(out.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (out.size() >= size)
                break;
        }
    }
    if (out.empty())
        return fallback(size);
    out.resize(size);
    return out;
}

}  // namespace

Bytes text_input(std::size_t size)
{
    return from_files(
        {"/usr/include"}, size,
        [](const std::filesystem::path& p, std::uintmax_t) {
            const auto ext = p.extension();
            return ext == ".h" || ext == ".hpp" || ext == ".tcc" || ext == "";
        },
        random_input);
}

Bytes binary_input(std::size_t size)
{
    return from_files(
        {"/usr/bin", "/usr/lib/x86_64-linux-gnu"}, size,
        [](const std::filesystem::path& p, std::uintmax_t bytes) {
            // Executables, and of the libraries the shared ones.
            const bool library_folder = p.parent_path().filename() == "x86_64-linux-gnu";
            return bytes > 100 * 1024 && (!library_folder || p.filename().string().find(".so") != std::string::npos);
        },
        random_input);
}

Bytes image_input(std::size_t size)
{
    // Bands of 64 rows: flat colours, smooth gradients, noisy photos, and a gray
    // ramp, as an uncompressed 8-bit RGB image.
    const std::size_t width = 1024;
    const std::size_t height = size / (3 * width) + 1;
    // Appended rather than prepended: g++ 12 warns, wrongly, of an overlapping copy
    // when a literal is put before a std::string (GCC bug 105329).
    const std::string head = std::string("P6\n").append(std::to_string(width) + " " + std::to_string(height) + "\n255\n");
    Bytes out(head.begin(), head.end());
    std::mt19937 rng(2024);
    for (std::size_t y = 0; y < height && out.size() < size; ++y) {
        const std::size_t band = (y / 64) % 4;
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t rgb[3];
            switch (band) {
            case 0:  // flat areas
                rgb[0] = static_cast<std::uint8_t>(x < 400 ? 200 : 30);
                rgb[1] = static_cast<std::uint8_t>(x < 700 ? 120 : 30);
                rgb[2] = 30;
                break;
            case 1:  // gradient
                rgb[0] = static_cast<std::uint8_t>(x / 4);
                rgb[1] = static_cast<std::uint8_t>(y);
                rgb[2] = static_cast<std::uint8_t>((x + y) / 8);
                break;
            case 2:  // noise over a gradient
                for (auto& c : rgb)
                    c = static_cast<std::uint8_t>(x / 8 + rng() % 24);
                break;
            default:  // gray ramp: R = G = B
                rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(x / 16);
                break;
            }
            out.insert(out.end(), rgb, rgb + 3);
        }
    }
    out.resize(size);
    return out;
}

Bytes sparse_input(std::size_t size)
{
    // Zero, with an extent of 4 to 64 KiB of data every 1 MiB or so, and a few
    // isolated bytes, as in a disk image.
    Bytes out(size, 0);
    std::mt19937 rng(77);
    const Bytes data = binary_input(64 * 1024);
    for (std::size_t at = 0; at < size; at += 512 * 1024 + rng() % (1024 * 1024)) {
        const std::size_t len = std::min<std::size_t>(4096 + rng() % (60 * 1024), size - at);
        std::copy_n(data.begin(), std::min(len, data.size()), out.begin() + static_cast<std::ptrdiff_t>(at));
    }
    for (std::size_t k = 0; k < size / 65536; ++k)
        out[rng() % size] = static_cast<std::uint8_t>(rng());
    return out;
}

Bytes random_input(std::size_t size)
{
    std::mt19937_64 rng(1);
    Bytes out(size);
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t v = rng();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            out[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    return out;
}

Bytes worst_input(std::size_t size)
{
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = i % 3 == 0 ? 0x78 : 0x79;
    return out;
}

}  // namespace kobic::bench
