#pragma once
// Text from a file that must stay what it says: a character without a code
// page 932 form, or bytes that are not UTF-8, give nothing; the JIS-style
// code points and a real "?" are characters like any other. Both builds'
// conversions must agree on every case.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/text.h"

namespace scankeys::testing {

struct ExactConversionCase {
    const char* utf8;
    const char* cp932;  // nullptr: nothing
};

inline constexpr ExactConversionCase kExactConversionCases[] = {
    {"", ""},
    {"a?b", "a?b"},
    {"表示", "\x95\x5C\x8E\xA6"},
    {"\u301C\u2212", "\x81\x60\x81\x7C"},
    {"café", nullptr},
    {"a\xF0\x9F\x98\x80", nullptr},
    {"\u0080", nullptr},
    {"\uFFFD", nullptr},
    {"a\xFFz", nullptr},
    {"\xED\xA0\x80", nullptr},  // a surrogate written as UTF-8
    {"\xE3\x81", nullptr},       // a sequence cut short
};

// Utf8ToCp932Exact, whichever build defines it, on every case.
inline void ExpectExactConversions() {
    for (const auto& c : kExactConversionCases) {
        const auto converted = Utf8ToCp932Exact(c.utf8);
        if (c.cp932) {
            EXPECT_EQ(converted, std::optional<std::string>(c.cp932)) << c.utf8;
        } else {
            EXPECT_EQ(converted, std::nullopt) << c.utf8;
        }
    }
}

}  // namespace scankeys::testing
