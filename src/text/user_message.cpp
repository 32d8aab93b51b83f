/*
 * Gathers finished characters in one string; romaji still pending in the IME state is joined only
 * to the copy handed out, never stored.
 */
#include "text/user_message.h"

namespace scankeys {

void UserMessage::Key(const KeyStep& step) {
    // BS on an empty text is ignored, as pop_back on an empty string is undefined.
    if (step.kind == KeyStep::kBack && !text_.empty()) text_.pop_back();
    if (step.kind == KeyStep::kMade) text_ += step.made;
}

void UserMessage::Append(std::u32string_view text) { text_ += text; }

void UserMessage::Clear() { text_.clear(); }

std::u32string UserMessage::Text(const ImeComposition& ime) const {
    std::u32string text = text_;
    for (const char letter : ime.Pending()) text += static_cast<char32_t>(letter);
    return text;
}

}  // namespace scankeys
