/*
 * Builds the list of key codes and the names shown for them once, on the first call, and hands out
 * a view of it. The parts are appended in the order in which the list is to be read, so a new key
 * belongs in the part it fits, not at the end.
 */
#include "text/key_names.h"

#include <vector>

namespace scankeys {

std::span<const KeyNameRow> KeyNameRows() {
    // A static local that is never changed after it is built, so the returned span stays valid on
    // later calls.
    static const std::vector<KeyNameRow> rows = [] {
        std::vector<KeyNameRow> list = {
            {kVkBack, "BackSpace (後退)"},
            {kVkTab, "Tab"},
            {kVkReturn, "Enter (改行)"},
            {kVkEscape, "Esc"},
            {kVkSpace, "スペース"},
            {kVkShift, "Shift"},
            {kVkControl, "Ctrl"},
            {kVkMenu, "Alt"},
            {kVkLeftWindows, "Windows"},
            {kVkApps, "アプリケーション"},
            {kVkCapital, "英数 (Caps Lock)"},
            {kVkKanji, "半角/全角"},
            {kVkNonConvert, "無変換"},
            {kVkConvert, "変換"},
            {kVkKatakanaHiragana, "カタカナ/ひらがな"},
            {kVkLeft, "← (左)"},
            {kVkUp, "↑ (上)"},
            {kVkRight, "→ (右)"},
            {kVkDown, "↓ (下)"},
            {kVkHome, "Home"},
            {kVkEnd, "End"},
            {kVkPageUp, "Page Up"},
            {kVkPageDown, "Page Down"},
            {kVkInsert, "Insert (挿入)"},
            {kVkDelete, "Delete (削除)"},
            {kVkPrintScreen, "Print Screen"},
            {kVkNumLock, "Num Lock"},
        };
        // The codes of these keys equal the ASCII characters, so one value serves as code and as
        // name: '7' is key 0x37, named "7".
        for (char c = '0'; c <= '9'; ++c) list.push_back({static_cast<std::uint8_t>(c), std::string(1, c)});
        for (char c = 'A'; c <= 'Z'; ++c) list.push_back({static_cast<std::uint8_t>(c), std::string(1, c)});
        // The kana in brackets tells apart keys whose signs alone would not: CharOfKey gives a
        // backslash for both kVkYen and kVkBackslash.
        list.insert(list.end(), {
            {kVkMinus, "- (ほ)"},
            {kVkCaret, "^ (へ)"},
            {kVkYen, "￥ (ー)"},
            {kVkAt, "@ (゛)"},
            {kVkOpenBracket, "[ (゜)"},
            {kVkSemicolon, "; (れ)"},
            {kVkColon, ": (け)"},
            {kVkCloseBracket, "] (む)"},
            {kVkComma, ", (ね)"},
            {kVkPeriod, ". (る)"},
            {kVkSlash, "/ (め)"},
            {kVkBackslash, "\\ (ろ)"},
        });
        // Appended, not prefixed: GCC 12 at -O3 takes a prefixed literal for an overlapping copy.
        auto numbered = [](std::string name, int number) { return name += std::to_string(number); };
        // Counted from one: kVkF12 is 0x7B, and 0x7B - 0x70 + 1 = 12.
        for (std::uint8_t vk = kVkF1; vk <= kVkF12; ++vk) list.push_back({vk, numbered("F", vk - kVkF1 + 1)});
        for (int digit = 0; digit <= 9; ++digit)
            list.push_back({static_cast<std::uint8_t>(kVkNumpad0 + digit), numbered("テンキー ", digit)});
        // The prefix keeps each name unique, since the main keys have digits and a minus too.
        list.insert(list.end(), {
            {kVkMultiply, "テンキー *"},
            {kVkAdd, "テンキー +"},
            {kVkSubtract, "テンキー -"},
            {kVkDecimal, "テンキー ."},
            {kVkDivide, "テンキー /"},
        });
        return list;
    }();
    return rows;
}

}  // namespace scankeys
