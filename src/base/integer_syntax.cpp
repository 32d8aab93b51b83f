/*
 * Reads a 32-bit integer from text. TryParseInteger skips leading spaces, chooses the base by
 * prefix and hands the rest to ParseHex or ParseDecimal, which give nothing at the first bad
 * character or overflow. ParseInteger turns that nothing into an exception.
 */
#include "base/integer_syntax.h"

#include <string>

#include "base/errors.h"
#include "base/messages.h"

namespace scankeys {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(d);
        // Checked after every digit, so the 64-bit value cannot wrap however long the text is.
        if (value > 0xFFFFFFFFull) return std::nullopt;  // leading zeros never get here
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > limit) return std::nullopt;
    }
    // Negated in 64 bits, because 2147483648 does not fit in 32 signed bits.
    const auto magnitude = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<std::int32_t> TryParseInteger(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    // No sign is handled after a prefix: in "$-1" the "-" fails as a hexadecimal digit.
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return ParseHex(text.substr(1));
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return ParseHex(text.substr(2));
    return ParseDecimal(text);
}

std::int32_t ParseInteger(std::string_view text) {
    if (auto value = TryParseInteger(text)) return *value;
    throw NotAnIntegerError(text);
}

EConvertError NotAnIntegerError(std::string_view text) { return EConvertError(messages::NotAnInteger(std::string(text))); }

}  // namespace scankeys
