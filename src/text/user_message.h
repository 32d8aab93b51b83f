#pragma once
// What the user has written through the panel since the last clear, kept to
// be said aloud: the characters its keys made (through the panel's one IME
// state, which follows the 半/全 key and the sheets), the texts of text
// labels, BS taking one back. It lives in memory only.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/ime_romaji.h"

namespace scankeys {

class UserMessage {
public:
    // A key went down, as the IME state took it. A key that writes nothing
    // (an arrow, Esc, a conversion key) leaves the text as it is.
    void Key(const KeyStep& step);
    void Append(std::u32string_view text);
    void Clear();
    // The text, with the romaji the IME has not yet made into kana at its end.
    std::u32string Text(const ImeComposition& ime) const;

private:
    std::u32string text_;
};

}  // namespace scankeys
