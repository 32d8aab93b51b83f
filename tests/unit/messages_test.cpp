/*
 * Checks the rule by which an error text gets a full stop before it is shown, first on short byte
 * strings and then on the program's own messages.
 */
#include "base/messages.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace scankeys {
namespace {

// The last character is compared with the full stop, 0x2E. A closing bracket, 0x29, sorts before
// it and the stop itself is equal, so neither gets another; an empty text stays empty.
TEST(ErrorDisplay, AddsAFullStopAfterACharacterThatSortsAfterIt) {
    const struct {
        std::string message, shown;
    } cases[] = {
        {"abc", "abc."},
        {"a)", "a)"},
        {"a.", "a."},
        {"", ""},
        {"1", "1."},  // "1" (0x31) sorts after "."
        {"-", "-"},   // 0x2D sorts before
        {"\x82\xA0", "\x82\xA0."},          // あ
        {"x\x95\x5C", "x\x95\x5C."},        // 表: lead byte decides, not the 0x5C
        {"\xB1", "\xB1."},                  // half-width katakana
        {"a\x81", "a\x81."},                // a lone lead byte at the end
    };
    for (const auto& c : cases) EXPECT_EQ(messages::ForErrorDisplay(c.message), c.shown) << c.message;
}

TEST(ErrorDisplay, TheProgramsOwnMessagesFollowTheRule) {
    EXPECT_EQ(messages::ForErrorDisplay(messages::AlreadyRunning()), messages::AlreadyRunning() + ".");
    // Ends in a bracket, so it is shown as it is, while the message about writing ends in kana and
    // gains a stop.
    const std::string listIndex = messages::ListIndexOutOfBounds(8);
    EXPECT_EQ(Cp932ToUtf8(listIndex), "リストのインデックスが範囲を超えています (8)");
    EXPECT_EQ(messages::ForErrorDisplay(listIndex), listIndex);
    EXPECT_EQ(Cp932ToUtf8(messages::ForErrorDisplay(messages::CannotWrite("C:\\x\\scankeys.ini"))),
              "C:\\x\\scankeys.ini に書き込めません.");
    EXPECT_EQ(Cp932ToUtf8(messages::InvalidComponentName("SheetPage 2")),
              "コンポーネント名に ''SheetPage 2'' は使えません");
    EXPECT_EQ(Cp932ToUtf8(messages::DuplicateComponentName("SheetABC")), "コンポーネント名 SheetABC はすでに使われています");
}

}  // namespace
}  // namespace scankeys
