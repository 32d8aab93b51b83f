#pragma once
// The Windows side of the program's text: Shift_JIS (code page 932) bytes to
// and from the UTF-16 that every "W" system call takes. Both directions give
// the same results as the native build's iconv "CP932", so the program and
// its simulator agree on every byte. Kept free of <windows.h>.

#include <cstddef>
#include <string>
#include <string_view>

namespace scankeys {

// Each byte that does not start a valid code page 932 character becomes
// U+FFFD, and decoding resumes at the next byte; the call never fails.
std::wstring Cp932ToWide(std::string_view cp932);

// Each character without a code page 932 form becomes one "?".
std::string WideToCp932(std::wstring_view wide);
// The same, but false (out unspecified) when any character has no form.
bool WideToCp932Exact(std::wstring_view wide, std::string& out);

// A text length as the int that the conversion calls take; raises
// std::length_error beyond INT_MAX rather than passing a wrapped length.
int ApiLength(std::size_t size);

}  // namespace scankeys
