#include "text/user_message.h"

namespace scankeys {
namespace {

constexpr std::uint8_t kVkBack = 0x08;

}  // namespace

void UserMessage::Key(std::uint8_t virtualKey, bool shift) {
    if (virtualKey == kVkBack) {
        if (!ime_.TakeBackLetter() && !text_.empty()) text_.pop_back();
        return;
    }
    ImeComposition next = ime_;
    std::u32string made;
    if (next.Key(virtualKey, shift, made)) {
        ime_ = next;
        text_ += made;
        return;
    }
    ime_ = ime_.IsOn() ? ImeComposition::On() : ImeComposition();
}

void UserMessage::Append(std::u32string_view text) {
    if (text.empty()) return;
    // Characters sent as they are end the romaji: its letters stay letters.
    for (const char letter : ime_.Pending()) text_ += static_cast<char32_t>(letter);
    ime_ = ime_.IsOn() ? ImeComposition::On() : ImeComposition();
    text_ += text;
}

void UserMessage::Clear() {
    text_.clear();
    ime_ = ime_.IsOn() ? ImeComposition::On() : ImeComposition();
}

std::u32string UserMessage::Text() const {
    std::u32string text = text_;
    for (const char letter : ime_.Pending()) text += static_cast<char32_t>(letter);
    return text;
}

}  // namespace scankeys
