/*
 * Checks which texts convert to a 32-bit integer and which raise the conversion error. Accepted
 * texts are compared by value, rejected ones by the exact message, which has to quote the input
 * unchanged. The last test spells that message out in bytes, so it does not lean on the message
 * function the others use.
 */
#include "base/integer_syntax.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/messages.h"

namespace scankeys {
namespace {

struct Accepted {
    const char* text;
    std::int32_t value;
};

// Decimal must fit the signed range, but hexadecimal is a 32-bit pattern: $80000000 gives the
// minimum, and leading zeros do not count toward its eight digits.
TEST(ParseInteger, AcceptsTheStrictSyntax) {
    const Accepted cases[] = {
        {"0", 0},
        {"-3", -3},
        {"+7", 7},
        {"012", 12},  // no octal
        {"   7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"0x10", 16},
        {"0X10", 16},
        {"$ff", 255},
        {"xFF", 255},
        {"XfF", 255},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"0xFFFFFFFF", -1},
        {"0x000000000000FFFFFFFF", -1},  // leading zeros beyond eight digits
        {"  $0", 0},
        {"00000000000000000000042", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << "'" << c.text << "'";
}

// Blanks may lead but not trail, a tab is no blank, and a sign cannot stand before a hexadecimal
// prefix.
TEST(ParseInteger, RejectsEverythingElseWithTheConversionError) {
    const char* cases[] = {
        "", " ", "1.5", "7 ", "\t7", "-", "+", "$", "x", "0x", "0X", "-0xFF", "-$FF", "+$1",
        "2147483648", "-2147483649", "0x100000000", "$1FFFFFFFF", "99999999999999999999",
        "#FF", "0xFFh", "1e3", "abc", "--1", "0x 1", "$-1", "1,000", "\xEF\xBC\x91",  // full-width 1 (UTF-8)
        "0b101", "7\n",
    };
    for (const char* text : cases) {
        try {
            ParseInteger(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), messages::NotAnInteger(text));
        }
    }
}

TEST(ParseInteger, ConversionErrorQuotesTheTextAsGiven) {
    try {
        ParseInteger("B");
        FAIL();
    } catch (const EConvertError& e) {
        // 'B' は整数ではありません in Shift_JIS
        EXPECT_EQ(e.Message(), "'B' \x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1");
    }
}

}  // namespace
}  // namespace scankeys
