#include "codec/decoder/zero_blocks.h"

#include "codec/decoder/decode_step.h"
#include "codec/decoder/expand.h"

#include "tests/reference_expander.h"
#include "tests/reference_packetiser.h"
#include "tests/test_bytes.h"

#include <gtest/gtest.h>

namespace kobic {
namespace {

using namespace kobic::test;

const Bytes kZeroBlock = reference::packetise(repeat(0, 512));

TEST(ZeroBlocks, ThePatternIsWhatTheEncoderWritesForABlockOfZeros)
{
    EXPECT_EQ(hex(kZeroBlock), "FF 00 FF 00 FF 00 FF 00 84 00");
    EXPECT_TRUE(starts_with_zero_block(kZeroBlock));
    EXPECT_EQ(reference::expand(kZeroBlock), repeat(0, 512));
}

Bytes blocks(std::size_t n)
{
    Bytes out;
    for (std::size_t i = 0; i < n; ++i)
        out.insert(out.end(), kZeroBlock.begin(), kZeroBlock.end());
    return out;
}

TEST(ZeroBlocks, CountsWholeGroupsAndStopsAtAnythingElse)
{
    // Around the 64-block rows that are compared at once.
    for (std::size_t n : std::initializer_list<std::size_t>{0, 1, 2, 63, 64, 65, 127, 128, 129, 1000}) {
        EXPECT_EQ(count_zero_blocks(blocks(n)), n) << n;
        EXPECT_EQ(count_zero_blocks(cat({blocks(n), text("x")})), n) << n;
        EXPECT_EQ(count_zero_blocks(cat({blocks(n), Bytes(kZeroBlock.begin(), kZeroBlock.end() - 1)})), n) << n;
        Bytes changed = cat({blocks(n), kZeroBlock, blocks(70)});
        changed[n * 10 + 9] = 1;  // a block of 508 zeros and 4 ones ends the row
        EXPECT_EQ(count_zero_blocks(changed), n) << n;
    }
    EXPECT_EQ(count_zero_blocks(bytes({0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x84})), 0u);
}

TEST(ZeroBlocks, ExpandStopsBeforeThemOnlyAtAPacketBoundary)
{
    Bytes out(4096);
    ExpandState state;
    const Bytes packets = cat({bytes({0x01, 0x41}), kZeroBlock, bytes({0x01, 0x42})});
    ExpandResult r = expand(packets, out, state);
    EXPECT_EQ(r.consumed, 2u);
    EXPECT_EQ(r.produced, 1u);
    EXPECT_TRUE(r.zero_block);
    // At the start of the input they are expanded like any packets.
    r = expand(std::span(packets).subspan(2), out, state);
    EXPECT_EQ(r.consumed, packets.size() - 2);
    EXPECT_EQ(r.produced, 513u);
    EXPECT_FALSE(r.zero_block);
    // The same ten bytes inside a literal are data.
    const Bytes literal = cat({bytes({0x01, 0x41, 0x0A}), kZeroBlock});
    r = expand(literal, out, state);
    EXPECT_EQ(r.consumed, literal.size());
    EXPECT_FALSE(r.zero_block);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 11), cat({text("A"), kZeroBlock}));
}

// The decoder's driver at a row of blocks of zeros: in bulk as far as the
// room goes, as a count from `count_from` blocks, as packets when not one
// block fits, and nothing at all when not one packet's room is left.
TEST(ZeroBlocks, TheDriverTakesARowByTheRoomAndTheCount)
{
    struct Case {
        const char* name;
        std::size_t room;
        std::size_t count_from;
        DecodeStep expected;
    };
    const Case cases[] = {
        {"all of the row", 4096, 0, {.consumed = 30, .produced = 1536}},
        {"as many blocks as fit", 1100, 0, {.consumed = 20, .produced = 1024}},
        {"a count once long enough", 4096, 3, {.row_to_count = 3}},
        {"bytes when shorter than the count", 4096, 4, {.consumed = 30, .produced = 1536}},
        {"packets when not a block fits", 300, 0, {.consumed = 4, .produced = 254}},
        {"nothing with less than a packet's room", 100, 0, {.out_short = true}},
    };
    const Bytes row = cat({blocks(3), bytes({0x01, 0x41})});
    for (const Case& c : cases) {
        Bytes out(c.room);
        ExpandState state;
        const DecodeStep got = decode_step(row, out, state, c.count_from);
        EXPECT_EQ(got.consumed, c.expected.consumed) << c.name;
        EXPECT_EQ(got.produced, c.expected.produced) << c.name;
        EXPECT_EQ(got.row_to_count, c.expected.row_to_count) << c.name;
        EXPECT_EQ(got.out_short, c.expected.out_short) << c.name;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got.produced)), repeat(0, got.produced))
            << c.name;
    }
    // Inside a literal the same bytes are data, expanded as they are.
    ExpandState in_literal{.literal_left = 10};
    Bytes out(4096);
    const DecodeStep got = decode_step(row, out, in_literal, 1);
    EXPECT_EQ(got.row_to_count, 0u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), Bytes(row.begin(), row.begin() + 10));
}

}  // namespace
}  // namespace kobic
