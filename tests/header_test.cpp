#include "decoder/header.h"

#include "common/stream_format.h"
#include "tests/test_bytes.h"

#include <gtest/gtest.h>

namespace kobic {
namespace {

using namespace kobic::test;

Bytes with_bit7(const Bytes& b)
{
    Bytes out = b;
    for (auto& x : out)
        x = static_cast<std::uint8_t>(x | 0x80);
    return out;
}

struct HeaderCase {
    const char* name;
    Bytes header;
    bool is_kobic;
    double version;
};

const HeaderCase kCases[] = {
    {"as the encoder writes it", bytes({0xCB, 0xCF, 0xC2, 0xC9, 0xC3, 0xB0, 0xAE, 0xB1}), true, 0.1},
    {"plain ASCII", text("KOBIC0.1"), true, 0.1},
    {"bit 7 on some bytes only", bytes({0xCB, 'O', 0xC2, 'I', 'C', 0xB0, '.', '1'}), true, 0.1},
    {"lower-case magic", text("kobic0.1"), false, 0.1},
    {"one letter off", with_bit7(text("KOBIX0.1")), false, 0.1},
    {"empty", Bytes{}, false, 0.0},
    {"one byte", text("K"), false, 0.0},
    {"four bytes", with_bit7(text("KOBI")), false, 0.0},
    {"the magic alone", with_bit7(text("KOBIC")), true, 0.0},
    {"version 1.0", with_bit7(text("KOBIC1.0")), true, 1.0},
    {"version not a number", with_bit7(text("KOBICabc")), true, 0.0},
    {"version cut short", text("KOBIC2"), true, 2.0},
    {"leading blank", text("KOBIC 12"), true, 12.0},
    {"a zero byte ends the text", bytes({'K', 'O', 'B', 'I', 'C', '3', 0x80, '9'}), true, 3.0},
};

TEST(Header, Cases)
{
    for (const HeaderCase& c : kCases) {
        const HeaderCheck got = check_header(c.header);
        EXPECT_EQ(got.is_kobic, c.is_kobic) << c.name;
        if (c.is_kobic) {
            EXPECT_EQ(got.version, c.version) << c.name;
        }
    }
}

TEST(Header, SameVersionReadsAsExactlyTheDecodersVersion)
{
    const auto header = encoded_header();
    EXPECT_TRUE(check_header(header).version == kVersion);
}

}  // namespace
}  // namespace kobic
