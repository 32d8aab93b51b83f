#pragma once
// Byte-level rules of Shift_JIS (code page 932) text, which the program keeps
// as the bytes they are.

#include <cstddef>
#include <string>
#include <string_view>

namespace scankeys {

// A byte that starts a double-byte character.
constexpr bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The offset of the last character of text (its lead byte when it is a
// double-byte character), or npos for the empty text.
std::size_t LastCharOffset(std::string_view text);

// The folder part of a path, up to and including its last "\\", "/" or ":";
// the second byte of a double-byte character is never taken for one.
std::string ExtractFilePath(std::string_view path);

}  // namespace scankeys
