#include "codec/decoder/header.h"

#include "codec/stream_format.h"

#include <limits>

namespace kobic {
namespace {

// What the "C" locale calls a blank, which "%lf" skips.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int decimal_digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (lower(c) >= 'a' && lower(c) <= 'f')
        return lower(c) - 'a' + 10;
    return -1;
}

// A version text is never longer than kVersionTextLength characters: so its
// digits form an integer of at most 3 digits, its decimal exponent lies
// between -2 and 9, and a number with a fraction has at most 2 digits. An
// integer times a power of ten is then exact in a double. The fractions come
// from tables made at compile time, correctly rounded as a scan rounds them:
// a division at run time would, on x87, be rounded twice and hand the caller
// more precision than a double holds.
struct Fractions {
    double tenths[100];
    double hundredths[100];
};

constexpr Fractions make_fractions()
{
    Fractions f{};
    for (int i = 0; i < 100; ++i) {
        f.tenths[i] = i / 10.0;
        f.hundredths[i] = i / 100.0;
    }
    return f;
}

constexpr Fractions kFractions = make_fractions();

struct TextReader {
    std::span<const char> text;
    std::size_t at = 0;

    char peek(std::size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }

    bool takes_word(const char* word)
    {
        std::size_t k = 0;
        while (word[k] != '\0' && lower(peek(k)) == word[k])
            ++k;
        if (word[k] != '\0')
            return false;
        at += k;
        return true;
    }
};

// Hex digits after "0x", a point among them: their value, or false when the
// text holds neither a digit nor a point there (the scan then takes nothing).
bool read_hex(TextReader& r, double& value)
{
    if (hex_digit(r.peek()) < 0 && r.peek() != '.')
        return false;
    double mantissa = 0;
    double scale = 1;
    bool after_point = false;
    for (;; ++r.at) {
        if (!after_point && r.peek() == '.') {
            after_point = true;
            continue;
        }
        const int digit = hex_digit(r.peek());
        if (digit < 0)
            break;
        mantissa = mantissa * 16 + digit;
        if (after_point)
            scale *= 16;
    }
    value = mantissa / scale;
    return true;
}

bool read_decimal(TextReader& r, double& value)
{
    std::uint32_t mantissa = 0;
    int exponent = 0;
    bool any_digit = false;
    for (; decimal_digit(r.peek()) >= 0; ++r.at, any_digit = true)
        mantissa = mantissa * 10 + static_cast<std::uint32_t>(decimal_digit(r.peek()));
    if (r.peek() == '.') {
        ++r.at;
        for (; decimal_digit(r.peek()) >= 0; ++r.at, any_digit = true, --exponent)
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(decimal_digit(r.peek()));
    }
    if (!any_digit)
        return false;
    // An 'e' without digits after it is left unread, the number standing.
    if (lower(r.peek()) == 'e') {
        std::size_t k = 1;
        const bool negative = r.peek(k) == '-';
        if (r.peek(k) == '+' || r.peek(k) == '-')
            ++k;
        if (decimal_digit(r.peek(k)) >= 0) {
            int power = 0;
            for (; decimal_digit(r.peek(k)) >= 0; ++k)
                power = power * 10 + decimal_digit(r.peek(k));
            exponent += negative ? -power : power;
            r.at += k;
        }
    }
    if (exponent < 0 && exponent >= -2 && mantissa < 100) {
        value = exponent == -1 ? kFractions.tenths[mantissa] : kFractions.hundredths[mantissa];
        return true;
    }
    double ten_power = 1;  // beyond a version text's reach when the exponent is negative
    for (int e = exponent < 0 ? -exponent : exponent; e > 0; --e)
        ten_power *= 10;
    value = exponent < 0 ? mantissa / ten_power : mantissa * ten_power;
    return true;
}

}  // namespace

double read_version_text(std::span<const char> text)
{
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\0')
        ++length;
    TextReader r{text.first(length)};
    while (is_blank(r.peek()))
        ++r.at;
    const bool negative = r.peek() == '-';
    if (r.peek() == '+' || r.peek() == '-')
        ++r.at;
    double value = 0;
    if (lower(r.peek()) == 'i') {
        if (!r.takes_word("inf"))
            return 0.0;
        value = std::numeric_limits<double>::infinity();
    } else if (lower(r.peek()) == 'n') {
        return r.takes_word("nan") ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    } else if (r.peek() == '0' && lower(r.peek(1)) == 'x') {
        r.at += 2;
        if (!read_hex(r, value))
            return 0.0;
    } else if (!read_decimal(r, value)) {
        return 0.0;
    }
    return negative ? -value : value;
}

bool agrees_with_magic(std::span<const std::uint8_t> start)
{
    for (std::size_t i = 0; i < start.size() && i < kMagicLength; ++i) {
        if ((start[i] & ~kHeaderBit & 0xFF) != static_cast<std::uint8_t>(kMagic[i]))
            return false;
    }
    return true;
}

HeaderCheck check_header(std::span<const std::uint8_t> header)
{
    if (header.size() > kHeaderLength)
        header = header.first(kHeaderLength);
    // The version text is what follows the magic, as much of it as there is.
    char text[kVersionTextLength] = {};
    for (std::size_t i = kMagicLength; i < header.size(); ++i)
        text[i - kMagicLength] = static_cast<char>(header[i] & ~kHeaderBit & 0xFF);
    const std::size_t text_length = header.size() > kMagicLength ? header.size() - kMagicLength : 0;
    // The version is what "%lf" makes of the text: 1.0 as 1, "abc" or "" as 0.
    return {header.size() >= kMagicLength && agrees_with_magic(header),
            read_version_text(std::span<const char>(text, text_length))};
}

HeaderTaken take_header(HeaderBytes& header, std::span<const std::uint8_t> in, std::size_t& at, bool at_end)
{
    while (header.have < kHeaderLength && at < in.size())
        header.bytes[header.have++] = in[at++];
    const std::span<const std::uint8_t> so_far(header.bytes, header.have);
    if (!agrees_with_magic(so_far))
        return HeaderTaken::refused;
    if (header.have < kHeaderLength && !at_end)
        return HeaderTaken::incomplete;
    return check_header(so_far).is_kobic ? HeaderTaken::complete : HeaderTaken::refused;
}

}  // namespace kobic
