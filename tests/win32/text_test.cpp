#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/text.h"
#include "exact_conversion_cases.h"
#include "platform/win32/wide_text.h"
#include "case_name.h"

namespace scankeys {
namespace {

using testing::CaseName;

struct TextCase {
    const char* name;
    std::string cp932;
    std::string utf8;
    std::string cp932Back;  // what the UTF-8 turns back into, when not cp932
};

// Windows' code page 932 with the NEC and IBM extensions. Some characters
// have two codes; converting back picks the one Microsoft's table prefers.
const TextCase kRoundTrips[] = {
    {"ascii, backslash and tilde stay", "C:\\data\\a~b|c", "C:\\data\\a~b|c", ""},
    {"empty", "", "", ""},
    {"embedded zero byte", std::string("a\0b", 3), std::string("a\0b", 3), ""},
    {"full-width font name", "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "ＭＳ Ｐゴシック", ""},
    {"half-width katakana", "\xD7\xCD\xDE\xD9\xC3\xDE\xB0\xC0", "ﾗﾍﾞﾙﾃﾞｰﾀ", ""},
    {"second byte 0x5C", "\x95\x5C\x8E\xA6\x83\x5C", "表示ソ", ""},
    {"second byte 0x7C", "\x8A\x7C", "掛", ""},
    {"wave dash is U+FF5E", "\x81\x60", "\uFF5E", ""},
    {"minus is U+FF0D", "\x81\x7C", "\uFF0D", ""},
    {"parallel is U+2225", "\x81\x61", "\u2225", ""},
    {"not sign is U+FFE2", "\x81\xCA", "\uFFE2", ""},
    {"NEC row 13", "\x87\x40\x87\x54", "①Ⅰ", ""},
    {"IBM extension", "\xFA\x40", "ⅰ", ""},
    {"NEC-selected IBM extension", "\xED\x40\xEE\xEF", "纊ⅰ", "\xFA\x5C\xFA\x40"},
    {"IBM not sign", "\xEE\xF9", "\uFFE2", "\x81\xCA"},
    {"user-defined area", "\xF0\x40", "\uE000", ""},
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TextRoundTrip : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRoundTrip, ConvertsBothWays) {
    const TextCase& c = GetParam();
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932Back.empty() ? c.cp932 : c.cp932Back);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextRoundTrip, ::testing::ValuesIn(kRoundTrips), CaseName<TextCase>);

struct OneWayCase {
    const char* name;
    std::string from;
    std::string to;
};

// Bytes that are not code page 932 become U+FFFD one byte at a time, as in
// the native build, instead of Windows' U+30FB or private-use characters.
const OneWayCase kFromCp932[] = {
    {"lone lead byte at the end", "a\x82", "a\uFFFD"},
    {"lead byte before an invalid second byte", "a\x81\x20z", "a\uFFFD z"},
    {"unassigned double byte", "\x85\x40", "\uFFFD@"},
    {"bytes Windows passes through", "\x80\xA0\xFD\xFE\xFFz", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz"},
    {"valid text around a bad byte", "\x95\x5C\x80\x95\x5C", "表\uFFFD表"},
};

// Characters without a code page 932 form become one "?" each, with no
// best-fit look-alikes; the JIS-style code points map as iconv maps them.
const OneWayCase kToCp932[] = {
    {"accented letter", "café", "caf?"},
    {"euro sign", "€1", "?1"},
    {"outside the basic plane", "a😀z", "a?z"},
    {"not UTF-8", "a\xFFz", "a?z"},
    {"Windows pass-through characters", "\u0080\uF8F0\uF8F3", "???"},
    {"JIS wave dash", "\u301C", "\x81\x60"},
    {"JIS minus", "\u2212", "\x81\x7C"},
    {"em dash", "\u2014", "\x81\x5C"},
    {"double vertical line", "\u2016", "\x81\x61"},
    {"yen and overline", "\u00A5\u203E", "\\~"},
    {"cent, pound, not", "\u00A2\u00A3\u00AC", "\x81\x91\x81\x92\x81\xCA"},
};

void PrintTo(const OneWayCase& c, std::ostream* out) { *out << c.name; }

class TextFromCp932 : public ::testing::TestWithParam<OneWayCase> {};
class TextToCp932 : public ::testing::TestWithParam<OneWayCase> {};

TEST_P(TextFromCp932, ReplacesEachBadByte) { EXPECT_EQ(Cp932ToUtf8(GetParam().from), GetParam().to); }
TEST_P(TextToCp932, ReplacesEachMissingCharacter) { EXPECT_EQ(Utf8ToCp932(GetParam().from), GetParam().to); }

INSTANTIATE_TEST_SUITE_P(Cases, TextFromCp932, ::testing::ValuesIn(kFromCp932), CaseName<OneWayCase>);
INSTANTIATE_TEST_SUITE_P(Cases, TextToCp932, ::testing::ValuesIn(kToCp932), CaseName<OneWayCase>);

TEST(WideText, ConvertsToAndFromUtf16) {
    EXPECT_EQ(Cp932ToWide("\x90\xDD\x92\xE8\x95\x5C.ini"), L"設定表.ini");
    EXPECT_EQ(WideToCp932(L"設定表.ini"), "\x90\xDD\x92\xE8\x95\x5C.ini");
    // A lone half of a surrogate pair is one missing character too.
    EXPECT_EQ(WideToCp932(std::wstring(L"a") + wchar_t(0xD800) + L"b" + wchar_t(0xDC00)), "a?b?");
}

TEST(Text, ExactConversionGivesNothingForWhatCp932CannotHold) {
    testing::ExpectExactConversions();
}

}  // namespace
}  // namespace scankeys
