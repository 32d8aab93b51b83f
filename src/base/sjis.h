#pragma once
// Byte-level rules of Shift_JIS (code page 932) text, which the program keeps
// as the bytes they are, and the path rules defined on those bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace scankeys {

// A byte that starts a double-byte character.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// A byte that may follow a lead byte in an assigned character.
constexpr bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
// A byte that is a character on its own: ASCII or half-width katakana.
constexpr bool IsSingleByteChar(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

// The width of the character at offset i: 2 for a lead byte with a byte
// after it, else 1. Walking text by this never takes a second byte for a
// character of its own.
constexpr std::size_t CharWidthAt(std::string_view text, std::size_t i) {
    return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// The offset of the last character of text (its lead byte when it is a
// double-byte character), or npos for the empty text.
std::size_t LastCharOffset(std::string_view text);

// The folder part of a path, up to and including its last "\\", "/" or ":";
// the second byte of a double-byte character is never taken for one.
std::string ExtractFilePath(std::string_view path);

// The working folder the shell gets for a chosen file: up to the last "\\"
// or ":" (never the second byte of a double-byte character), without that
// "\\" unless it follows a drive or another "\\".
std::string ShellDirectory(std::string_view path);

}  // namespace scankeys
