#pragma once
// The characters that keys type on a Japanese 109-key keyboard (kana input
// off, Caps Lock off), as the program's key codes give them to the window
// with the focus.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/text_encoding.h"

namespace scankeys {

// The character of a key, with or without Shift held; nothing for a key that
// types none (arrows, Esc, function keys, Shift+0 ...). Enter types "\n".
std::optional<char32_t> CharOfKey(std::uint8_t virtualKey, bool shift);

// What a stream of key events types: Shift (IsShiftKey) is followed
// as it goes down and up; every other key types its character as it goes
// down. A key that types nothing makes the whole result empty-handed: the
// text is then not what a user wanted, and `typed` is nothing.
class TypedText {
public:
    void Key(std::uint8_t virtualKey, bool down);
    // Characters sent as they are, whatever keys are down.
    void Append(std::u32string_view text) {
        if (text_) *text_ += text;
    }
    // The text typed so far, or nothing once a key typed no character.
    const std::optional<std::u32string>& Text() const { return text_; }

private:
    bool shift_ = false;
    std::optional<std::u32string> text_ = std::u32string();
};

// UTF-8 to code points; nothing when the text is not valid UTF-8. A byte
// order mark at the start is no character of the text; a CR LF pair and a
// lone CR become "\n", as Enter types them.
std::optional<std::u32string> DecodeTypingText(const std::string& utf8);

}  // namespace scankeys
