#pragma once
// ASCII letter case, for the names the program matches without regard to
// case (INI sections and keys, component names). Bytes beyond ASCII, and so
// Shift_JIS characters, are compared as they are.

#include <algorithm>
#include <string>
#include <string_view>

namespace scankeys {

constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace scankeys
