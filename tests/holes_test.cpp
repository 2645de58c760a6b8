// The hole bookkeeping of an output, against a model file: whatever cuts the
// bytes arrive in, the file reads back the same, a file system block that only
// ever gets zeros is never written, and data goes out in runs as long as the
// calls allow.
#include "frame/holes.h"
#include "tests/test_bytes.h"
#include "tests/test_names.h"

#include <gtest/gtest.h>

#include <random>

namespace kobic::test {
namespace {

// One input and the block size its holes are counted in. The bytes need not fill whole blocks:
// 40000 bytes in blocks of 4096 end with a block of 3136.
struct HolesCase {
    const char* name;
    std::uint64_t block;
    Bytes bytes;
};

// Googletest finds this by argument lookup and prints the name in a failure, not the bytes.
void PrintTo(const HolesCase& c, std::ostream* os) { *os << c.name; }

// Kind 0 is a block of zeros, 1 a block of 0x41, any other number zeros up to a last byte of data,
// so that block looks like a hole until its end.
Bytes blocks_of(std::initializer_list<int> kinds, std::size_t block)
{
    Bytes out;
    for (int kind : kinds) {
        const Bytes b = kind == 0 ? repeat(0, block) : kind == 1 ? repeat(0x41, block) : cat({repeat(0, block - 1), text("x")});
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// Stretches of 1 to 9000 bytes, each all zeros or all data. Data bytes are 1 to 255, so a zero
// comes only from a zero stretch. The same seed gives the same bytes on each run.
Bytes random_zeros_and_data(unsigned seed, std::size_t size)
{
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        const std::size_t n = 1 + rng() % 9000;
        const bool zeros = rng() % 2 == 0;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(zeros ? 0 : static_cast<std::uint8_t>(1 + rng() % 255));
    }
    out.resize(size);
    return out;
}

const HolesCase kCases[] = {
    {"nothing but zeros", 4096, repeat(0, 40000)},
    {"nothing but data", 4096, repeat(0x41, 40000)},
    {"zero and data blocks in turn", 4096, blocks_of({0, 1, 0, 0, 1, 1, 0}, 4096)},
    {"a block whose last byte is data", 4096, blocks_of({0, 2, 0, 2, 2}, 4096)},
    {"blocks of 512", 512, blocks_of({1, 0, 2, 0, 0, 1}, 512)},
    {"zeros and data at random, blocks of 4096", 4096, random_zeros_and_data(1, 300000)},
    {"zeros and data at random, blocks of 512", 512, random_zeros_and_data(2, 100000)},
};

// A zero that was written and one left as a hole read the same in content; only written tells them
// apart.
struct ModelFile {
    Bytes content;
    std::vector<bool> written;
};

// Feeds the bytes through the bookkeeping in pieces cut at `cuts`, as
// write_output_sparse does, and checks each call's runs.
ModelFile feed(const HolesCase& c, const std::vector<std::size_t>& cuts)
{
    Holes holes;
    holes.block = c.block;
    ModelFile file;
    std::size_t from = 0;
    // One round more than there are cuts: the last call runs to the end of the bytes. The cuts
    // must ascend within the bytes, or to - from wraps.
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : c.bytes.size();
        const std::span<const std::uint8_t> call(c.bytes.data() + from, to - from);
        bool last_zeros = false;
        for (std::size_t at = 0; at < call.size();) {
            const SparseRun run = next_sparse_run(holes, call, at);
            EXPECT_GT(run.length, 0u);
            if (at > 0) {
                EXPECT_NE(run.zeros, last_zeros) << "two runs of one kind in a row";
            }
            last_zeros = run.zeros;
            if (run.zeros) {
                add_zeros(holes, run.length);
            } else {
                // Taken before add_data counts this run. Growing the vectors fills the gap that
                // skipped zeros left with unwritten zeros, as a hole reads.
                const auto offset = static_cast<std::size_t>(output_length(holes));
                file.content.resize(offset + run.length, 0);
                file.written.resize(offset + run.length, false);
                for (std::size_t k = 0; k < run.length; ++k) {
                    file.content[offset + k] = call[at + k];
                    file.written[offset + k] = true;
                }
                add_data(holes, run.length);
            }
            at += run.length;
        }
        from = to;
    }
    // Zeros at the end have no later write to extend the file, so its length is set here.
    file.content.resize(static_cast<std::size_t>(output_length(holes)), 0);
    file.written.resize(file.content.size(), false);
    return file;
}

void check(const HolesCase& c, const std::vector<std::size_t>& cuts, const std::string& how)
{
    const ModelFile file = feed(c, cuts);
    // This must stop the check on a difference, as the loop below indexes file.written by
    // positions in c.bytes.
    ASSERT_TRUE(file.content == c.bytes) << how;
    const auto block = static_cast<std::size_t>(c.block);
    for (std::size_t b = 0; b * block < c.bytes.size(); ++b) {
        const std::size_t begin = b * block;
        const std::size_t end = std::min<std::size_t>(begin + block, c.bytes.size());
        bool zeros = true, written = false;
        for (std::size_t i = begin; i < end; ++i) {
            zeros = zeros && c.bytes[i] == 0;
            written = written || file.written[i];
        }
        // One written byte makes the whole block count as written, since the file system then has
        // to store it.
        EXPECT_FALSE(zeros && written) << how << ": the zero block at " << begin << " was written";
        EXPECT_TRUE(zeros || written) << how << ": the data block at " << begin << " was not written";
    }
}

class HolesTest : public testing::TestWithParam<HolesCase> {};

TEST_P(HolesTest, SameBytesAndNoZeroBlockWrittenHoweverCut)
{
    const HolesCase& c = GetParam();
    check(c, {}, "in one call");
    std::vector<std::size_t> every_byte;
    for (std::size_t i = 1; i < c.bytes.size() && i < 20000; ++i)
        every_byte.push_back(i);
    // Longer inputs skip this round; of kCases, "blocks of 512" with its 6 x 512 = 3072 bytes
    // takes it.
    if (c.bytes.size() <= 20000)
        check(c, every_byte, "a byte a call");
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::size_t> cuts;
        // The first cut may be 0, which makes an empty first call; later cuts lie 1 to 7000 bytes
        // apart.
        for (std::size_t at = rng() % 7000; at < c.bytes.size(); at += 1 + rng() % 7000)
            cuts.push_back(at);
        check(c, cuts, "in random pieces, round " + std::to_string(round));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HolesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HolesCase>& p) { return case_name(p.param.name); });

}  // namespace
}  // namespace kobic::test
