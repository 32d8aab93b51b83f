#pragma once
// The strict 32-bit integer syntax of the settings and label data files:
// leading spaces (0x20 only), then decimal with an optional sign, or
// hexadecimal after "$", "x", "X", "0x" or "0X" with no sign; nothing after
// the digits. Hexadecimal values up to 0xFFFFFFFF wrap to negative numbers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace scankeys {

class EConvertError;

// The value, or nothing when the text does not follow the syntax.
std::optional<std::int32_t> TryParseInteger(std::string_view text);

// The value, or EConvertError "'text' は整数ではありません".
std::int32_t ParseInteger(std::string_view text);
// That error, for a caller that raises it later.
EConvertError NotAnIntegerError(std::string_view text);

}  // namespace scankeys
