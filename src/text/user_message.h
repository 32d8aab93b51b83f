#pragma once
// What the user has written through the panel since the last clear, kept to
// be said aloud: the characters its keys typed (kana through the IME model,
// which follows the 半/全 key and starts off), the texts of text labels, BS
// taking one back. It lives in memory only.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/ime_romaji.h"

namespace scankeys {

class UserMessage {
public:
    // A key going down, with Shift held or not. A key that writes nothing
    // (an arrow, Esc, a conversion key) leaves the text and ends any
    // composition.
    void Key(std::uint8_t virtualKey, bool shift);
    void Append(std::u32string_view text);
    void Clear();
    // The text, with the romaji the IME has not yet made into kana at its end.
    std::u32string Text() const;

private:
    std::u32string text_;
    ImeComposition ime_;
};

}  // namespace scankeys
