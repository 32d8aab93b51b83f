#pragma once
// The virtual keys of the Japanese 109-key keyboard: their codes, and the
// names a Japanese user knows them by.

#include <cstdint>
#include <span>
#include <string>

namespace scankeys {

// A letter's key is its capital ('A'), a digit's its digit ('0'); the others
// by what they are on this keyboard.
constexpr std::uint8_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
                       kVkMenu = 0x12, kVkCapital = 0x14, kVkKanji = 0x19 /* 半角/全角: the IME on and off */,
                       kVkEscape = 0x1B, kVkConvert = 0x1C, kVkNonConvert = 0x1D, kVkSpace = 0x20,
                       kVkPageUp = 0x21, kVkPageDown = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25,
                       kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkPrintScreen = 0x2C, kVkInsert = 0x2D,
                       kVkDelete = 0x2E, kVkLeftWindows = 0x5B, kVkApps = 0x5D;
// The number pad: its digits from kVkNumpad0 on, then its signs.
constexpr std::uint8_t kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D,
                       kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkNumLock = 0x90;
constexpr std::uint8_t kVkF1 = 0x70, kVkF12 = 0x7B;
constexpr std::uint8_t kVkLeftShift = 0xA0, kVkRightShift = 0xA1;
// The keys of signs and kana beside the letters, by their unshifted sign.
constexpr std::uint8_t kVkColon = 0xBA, kVkSemicolon = 0xBB, kVkComma = 0xBC, kVkMinus = 0xBD, kVkPeriod = 0xBE,
                       kVkSlash = 0xBF, kVkAt = 0xC0, kVkOpenBracket = 0xDB, kVkYen = 0xDC, kVkCloseBracket = 0xDD,
                       kVkCaret = 0xDE, kVkBackslash = 0xE2 /* ろ */, kVkKatakanaHiragana = 0xF2;

// Shift, or the left or right Shift alone.
constexpr bool IsShiftKey(std::uint8_t vk) { return vk == kVkShift || vk == kVkLeftShift || vk == kVkRightShift; }

struct KeyNameRow {
    std::uint8_t key;
    std::string name;  // UTF-8
};

// Every key of the keyboard a label may type, each name once, in the order a
// list of them is best read in: editing and control keys, digits, letters,
// signs, function keys, the number pad.
std::span<const KeyNameRow> KeyNameRows();

}  // namespace scankeys
