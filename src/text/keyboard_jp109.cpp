/*
 * Tells which character a key of the 109 keyboard types with the IME off, and brings a text file's
 * contents into the same form. TypedText feeds key events through CharOfKey and gives up its text
 * at the first key that types none. DecodeTypingText turns line ends into the '\n' that CharOfKey
 * gives for Enter, so the two texts can be compared.
 */
#include "text/keyboard_jp109.h"

#include "base/text_encoding.h"
#include "text/key_names.h"

namespace scankeys {

std::optional<char32_t> CharOfKey(std::uint8_t vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char32_t>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') {
        if (!shift) return static_cast<char32_t>(vk);
        static constexpr char32_t kShifted[] = U"\0!\"#$%&'()";  // Shift+0 types nothing
        // The digit is the index: Shift+2 takes entry 2, the double quote.
        const char32_t c = kShifted[vk - '0'];
        return c ? std::optional<char32_t>(c) : std::nullopt;
    }
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) {  // the number pad's digits; with Shift they move the caret
        if (shift) return std::nullopt;
        return static_cast<char32_t>('0' + (vk - kVkNumpad0));
    }
    struct Pair {
        std::uint8_t key;
        char32_t plain, shifted;  // 0: none
    };
    // Number pad signs have rows of their own; a 0 under shifted, as for Tab, comes out as no
    // character.
    static constexpr Pair kKeys[] = {
        {kVkSpace, U' ', U' '},        {kVkReturn, U'\n', U'\n'},     {kVkTab, U'\t', 0},
        {kVkMultiply, U'*', U'*'},     {kVkAdd, U'+', U'+'},          {kVkSubtract, U'-', U'-'},
        {kVkDecimal, U'.', 0},         {kVkDivide, U'/', U'/'},       {kVkColon, U':', U'*'},
        {kVkSemicolon, U';', U'+'},    {kVkComma, U',', U'<'},        {kVkMinus, U'-', U'='},
        {kVkPeriod, U'.', U'>'},       {kVkSlash, U'/', U'?'},        {kVkAt, U'@', U'`'},
        {kVkOpenBracket, U'[', U'{'},  {kVkYen, U'\\', U'|'},         {kVkCloseBracket, U']', U'}'},
        {kVkCaret, U'^', U'~'},        {kVkBackslash, U'\\', U'_'},
    };
    for (const Pair& p : kKeys) {
        if (p.key != vk) continue;
        const char32_t c = shift ? p.shifted : p.plain;
        return c ? std::optional<char32_t>(c) : std::nullopt;
    }
    return std::nullopt;
}

void TypedText::Key(std::uint8_t vk, bool down) {
    if (IsShiftKey(vk)) {
        shift_ = down;
        return;
    }
    // The text, once dropped, never starts again, though Shift is still followed.
    if (!down || !text_) return;
    if (const auto c = CharOfKey(vk, shift_)) {
        *text_ += *c;
    } else {
        text_.reset();
    }
}

std::optional<std::u32string> DecodeTypingText(const std::string& utf8) {
    bool multiByte = false;
    if (!IsUtf8(utf8, multiByte)) return std::nullopt;
    // Editors mark UTF-8 with a byte order mark; no key types it.
    const std::u32string decoded = DecodeUtf8(std::string_view(utf8).substr(utf8.starts_with("\xEF\xBB\xBF") ? 3 : 0));
    std::u32string out;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] != U'\r') {
            out += decoded[i];
            continue;
        }
        // A CR becomes one '\n' and swallows an LF right after it: "a\r\nb\rc" gives "a\nb\nc".
        out += U'\n';
        if (i + 1 < decoded.size() && decoded[i + 1] == U'\n') ++i;
    }
    return out;
}

}  // namespace scankeys
