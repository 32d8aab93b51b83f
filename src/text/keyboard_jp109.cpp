#include "text/keyboard_jp109.h"

#include "base/text_encoding.h"

namespace scankeys {

std::optional<char32_t> CharOfKey(std::uint8_t vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char32_t>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') {
        if (!shift) return static_cast<char32_t>(vk);
        static constexpr char32_t kShifted[] = U"\0!\"#$%&'()";  // Shift+0 types nothing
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
    std::u32string out;
    // Editors mark UTF-8 with a byte order mark; no key types it.
    const std::size_t start = utf8.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (std::size_t i = start; i < utf8.size();) {
        // Valid UTF-8: the lead byte says how many bytes follow.
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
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
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

}  // namespace scankeys
