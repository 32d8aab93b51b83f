/*
 * Turns key presses into the characters a Japanese 109-key keyboard gives, and converts text
 * between UTF-8 and UTF-32. TypedText feeds key events through CharOfKey and gathers the result,
 * tracking Shift between calls, so events must arrive in the order they were sent.
 * DecodeTypingText is strict and also evens out line ends, so encoding its result again need not
 * give back the same bytes.
 */
#include "keyboard_jp109.h"

namespace scankeys::tool {

std::optional<char32_t> CharOfKey(std::uint8_t vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char32_t>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') {
        if (!shift) return static_cast<char32_t>(vk);
        static constexpr char32_t kShifted[] = U"\0!\"#$%&'()";  // Shift+0 types nothing
        // The digit is the index: Shift+2 reads element 2, the double quote. The zero at index 0
        // becomes "no character" below.
        const char32_t c = kShifted[vk - '0'];
        return c ? std::optional<char32_t>(c) : std::nullopt;
    }
    if (vk >= 0x60 && vk <= 0x69) {  // the number pad's digits; with Shift they move the caret
        if (shift) return std::nullopt;
        return static_cast<char32_t>('0' + (vk - 0x60));
    }
    struct Pair {
        std::uint8_t key;
        char32_t plain, shifted;  // 0: none
    };
    static constexpr Pair kKeys[] = {
        {0x20, U' ', U' '},  {0x0D, U'\n', U'\n'}, {0x09, U'\t', 0},    {0x6A, U'*', U'*'},  {0x6B, U'+', U'+'},
        {0x6D, U'-', U'-'},  {0x6E, U'.', 0},      {0x6F, U'/', U'/'},  {0xBA, U':', U'*'},  {0xBB, U';', U'+'},
        {0xBC, U',', U'<'},  {0xBD, U'-', U'='},   {0xBE, U'.', U'>'},  {0xBF, U'/', U'?'},  {0xC0, U'@', U'`'},
        {0xDB, U'[', U'{'},  {0xDC, U'\\', U'|'},  {0xDD, U']', U'}'},  {0xDE, U'^', U'~'},  {0xE2, U'\\', U'_'},
    };
    for (const Pair& p : kKeys) {
        if (p.key != vk) continue;
        const char32_t c = shift ? p.shifted : p.plain;
        return c ? std::optional<char32_t>(c) : std::nullopt;
    }
    return std::nullopt;
}

void TypedText::Key(std::uint8_t vk, bool down) {
    if (vk == 0x10 || vk == 0xA0 || vk == 0xA1) {
        shift_ = down;
        return;
    }
    // A key acts on its press; its release adds nothing. Once a key without a character has
    // emptied text_, later keys leave it empty, so one such key spoils the whole text for good.
    if (!down || !text_) return;
    if (const auto c = CharOfKey(vk, shift_)) {
        *text_ += *c;
    } else {
        text_.reset();
    }
}

std::optional<std::u32string> DecodeTypingText(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits give the length; 0 marks a stray continuation byte or an
        // invalid lead. A sequence cut off by the end of the text is refused too.
        int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) return std::nullopt;
        // The mask keeps the lead byte's payload: for three bytes 0x7F >> 3 is 0x0F. E3 81 82
        // gives 3, then 0xC1, then U+3042.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto t = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes must
        // reach, and is refused.
        if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
        i += static_cast<std::size_t>(length);
        // CR LF and a lone CR both become one LF, the character CharOfKey gives for Enter, so a
        // text compares equal whatever its line ends.
        if (c == U'\r') {
            if (i < utf8.size() && utf8[i] == '\n') ++i;
            c = U'\n';
        }
        out += c;
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace scankeys::tool
