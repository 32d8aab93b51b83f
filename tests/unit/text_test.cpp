#include "base/text.h"

#include <gtest/gtest.h>

#include "exact_conversion_cases.h"

namespace scankeys {
namespace {

struct Pair {
    const char* cp932;
    const char* utf8;
};

// Microsoft's code page 932, not plain Shift_JIS: the NEC and IBM extensions
// and the full-width forms of "～" and "－".
const Pair kPairs[] = {
    {"abc", "abc"},
    {"\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "ＭＳ Ｐゴシック"},
    {"\xD7\xCD\xDE\xD9\xC3\xDE\xB0\xC0", "ﾗﾍﾞﾙﾃﾞｰﾀ"},
    {"\x95\x5C", "表"},
    {"\x83\x7C", "ポ"},
    {"\x81\x60", "\xEF\xBD\x9E"},  // U+FF5E
    {"\x81\x7C", "\xEF\xBC\x8D"},  // U+FF0D
    {"\x87\x40", "①"},            // NEC row 13
    {"\xFA\x40", "ⅰ"},            // IBM extension
    {"\x81\x5F", "＼"},
};

TEST(Text, Cp932RoundTrips) {
    for (const auto& p : kPairs) {
        EXPECT_EQ(Cp932ToUtf8(p.cp932), p.utf8) << p.utf8;
        EXPECT_EQ(Utf8ToCp932(p.utf8), p.cp932) << p.utf8;
    }
}

TEST(Text, InvalidBytesNeverFail) {
    EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");             // lone lead byte at the end
    EXPECT_EQ(Cp932ToUtf8("\xA0z"), "\xEF\xBF\xBDz");             // unassigned single byte
    EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x98\x80z"), "a?z");          // no code page 932 form
    EXPECT_EQ(Utf8ToCp932("a\xFFz"), "a?z");                      // not UTF-8
    EXPECT_EQ(Cp932ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Text, ExactConversionGivesNothingForWhatCp932CannotHold) {
    testing::ExpectExactConversions();
}

}  // namespace
}  // namespace scankeys
