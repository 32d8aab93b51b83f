// The message the user writes, key by key, as the panel keeps it.
#include <gtest/gtest.h>

#include "text/keyboard_jp109.h"
#include "text/user_message.h"

namespace scankeys {
namespace {

TEST(UserMessageTest, KeysTextsBackspaceAndTheIme) {
    constexpr std::uint8_t kBack = 0x08, kKanji = 0x19, kLeft = 0x25, kShift = 0xFF;  // kShift: the next key with Shift
    const struct {
        const char* what;
        std::vector<std::uint8_t> keys;
        std::string text;  // appended after the keys
        std::string message;
    } cases[] = {
        {"letters, digits and punctuation as typed", {'H', 'I', 0xBC, 0x20, '2'}, "", "hi, 2"},
        {"Shift", {kShift, 'H', kShift, 'I', kShift, '1'}, "", "Hi!"},
        {"BS takes the last back", {'A', 'B', kBack}, "", "a"},
        {"BS on nothing", {kBack, 'A'}, "", "a"},
        {"kana through the IME", {kKanji, 'K', 'A', 'N', 'A'}, "", "かな"},
        {"romaji not yet kana shows as letters", {kKanji, 'K', 'A', 'K'}, "", "かk"},
        {"BS takes a pending letter first, then a kana", {kKanji, 'K', 'A', 'K', kBack, kBack}, "", ""},
        {"nn is ん", {kKanji, 'N', 'N'}, "", "ん"},
        {"半/全 again: letters", {kKanji, 'A', kKanji, 'A'}, "", "あa"},
        {"an arrow ends the composition and writes nothing", {kKanji, 'K', kLeft, 'A'}, "", "あ"},
        {"a text after keys", {'A'}, "b, c", "ab, c"},
        {"a text ends pending romaji as letters", {kKanji, 'K'}, "はい", "kはい"},
    };
    for (const auto& c : cases) {
        UserMessage message;
        ImeComposition ime;  // off, as the panel starts
        bool shift = false;
        for (const std::uint8_t key : c.keys) {
            if (key == kShift) {
                shift = !shift;
                continue;
            }
            message.Key(TypeKey(ime, key, shift));
        }
        // As the panel sends a text: romaji pending stays letters.
        if (!c.text.empty()) message.Append(EndRomajiAsLetters(ime) + *DecodeTypingText(c.text));
        EXPECT_EQ(EncodeUtf8(message.Text(ime)), c.message) << c.what;
        message.Clear();
        EXPECT_EQ(message.Text(ImeComposition()), U"") << c.what;
    }
}

}  // namespace
}  // namespace scankeys
