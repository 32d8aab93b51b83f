#pragma once
// The program's own texts, as Shift_JIS bytes. The source holds them as UTF-8;
// each is converted once, on first use.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text.h"

// A Shift_JIS text of the program, written as UTF-8 in the source and
// converted on first use.
#define SJIS_TEXT(utf8)                                              \
    ([]() -> const std::string& {                                    \
        static const std::string converted = ::scankeys::Utf8ToCp932(utf8); \
        return converted;                                            \
    }())

namespace scankeys::messages {

std::string NotAnInteger(const std::string& text);        // 'text' は整数ではありません
std::string CannotWrite(const std::string& path);         // path に書き込めません
std::string ListIndexOutOfBounds(int index);              // リストのインデックスが範囲を超えています (index)
std::string InvalidComponentName(const std::string& name);
std::string DuplicateComponentName(const std::string& name);
// path の line 行目にシフトJISで表せない文字があります
std::string CannotHoldCharacter(const std::string& path, std::size_t line);
// path の label_num labelNum はラベルの数 records を大きく超えています
std::string TooManyLabels(const std::string& path, std::int64_t labelNum, std::size_t records);
const std::string& AlreadyRunning();                      // scankeysはすでに起動されています
const std::string& CannotLaunch();
const std::string& LaunchTimeout();
const std::string& SomeError();
const std::string& NoTimer();

// What the error display shows for a message: a full stop is added when the
// last character (its lead byte, for a double-byte one) sorts after ".".
std::string ForErrorDisplay(const std::string& message);

}  // namespace scankeys::messages
