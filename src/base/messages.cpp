#include "base/messages.h"

#include <initializer_list>

#include "base/sjis.h"
#include "base/text.h"

namespace scankeys {

namespace messages {
namespace {

// Replaces the first occurrence of the placeholder. No trail byte of
// Shift_JIS is "%", so the search on bytes is safe.
std::string Fill(const std::string& pattern, std::string_view placeholder, const std::string& value) {
    std::string out = pattern;
    const auto at = out.find(placeholder);
    if (at != std::string::npos) out.replace(at, placeholder.size(), value);
    return out;
}

// Replaces the placeholders of the pattern in order by the values: text put
// in is never searched again, so a path that holds "%d" stays as it is.
std::string FillInOrder(const std::string& pattern, std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
            value != values.end()) {
            out += *value++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

std::string NotAnInteger(const std::string& text) {
    return Fill(SJIS_TEXT("'%s' は整数ではありません"), "%s", text);
}
std::string CannotWrite(const std::string& path) {
    return Fill(SJIS_TEXT("%s に書き込めません"), "%s", path);
}
std::string ListIndexOutOfBounds(int index) {
    return Fill(SJIS_TEXT("リストのインデックスが範囲を超えています (%d)"), "%d", std::to_string(index));
}
std::string InvalidComponentName(const std::string& name) {
    return Fill(SJIS_TEXT("コンポーネント名に ''%s'' は使えません"), "%s", name);
}
std::string DuplicateComponentName(const std::string& name) {
    return Fill(SJIS_TEXT("コンポーネント名 %s はすでに使われています"), "%s", name);
}
std::string CannotHoldCharacter(const std::string& path, std::size_t line) {
    return FillInOrder(SJIS_TEXT("%s の %d 行目にシフトJISで表せない文字があります"), {path, std::to_string(line)});
}
std::string TooManyLabels(const std::string& path, std::int64_t labelNum, std::size_t records) {
    return FillInOrder(SJIS_TEXT("%s の label_num %d はラベルの数 %d を大きく超えています"),
                       {path, std::to_string(labelNum), std::to_string(records)});
}
const std::string& AlreadyRunning() { return SJIS_TEXT("scankeysはすでに起動されています"); }
const std::string& CannotLaunch() { return SJIS_TEXT("ソフトウエアを起動することができませんでした"); }
const std::string& LaunchTimeout() { return SJIS_TEXT("起動タイムアウト(1秒)エラー"); }
const std::string& SomeError() { return SJIS_TEXT("何らかのエラー"); }
const std::string& NoTimer() { return SJIS_TEXT("タイマーを取得できません"); }

std::string ForErrorDisplay(const std::string& message) {
    const auto last = LastCharOffset(message);
    if (last != std::string::npos && static_cast<unsigned char>(message[last]) > '.') return message + ".";
    return message;
}

}  // namespace messages
}  // namespace scankeys
