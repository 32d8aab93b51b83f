#include "base/messages.h"

#include "base/sjis.h"
#include "platform/text.h"

namespace scankeys {

std::size_t LastCharOffset(std::string_view text) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < text.size();) {
        last = i;
        i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    }
    return last;
}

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

}  // namespace

#define SCANKEYS_TEXT(utf8)                                   \
    [] () -> const std::string& {                             \
        static const std::string converted = Utf8ToCp932(utf8); \
        return converted;                                     \
    }()

std::string NotAnInteger(const std::string& text) {
    return Fill(SCANKEYS_TEXT("'%s' は整数ではありません"), "%s", text);
}
std::string CannotWrite(const std::string& path) {
    return Fill(SCANKEYS_TEXT("%s に書き込めません"), "%s", path);
}
std::string ListIndexOutOfBounds(int index) {
    return Fill(SCANKEYS_TEXT("リストのインデックスが範囲を超えています (%d)"), "%d", std::to_string(index));
}
std::string InvalidComponentName(const std::string& name) {
    return Fill(SCANKEYS_TEXT("コンポーネント名に ''%s'' は使えません"), "%s", name);
}
std::string DuplicateComponentName(const std::string& name) {
    return Fill(SCANKEYS_TEXT("コンポーネント名 %s はすでに使われています"), "%s", name);
}
const std::string& AlreadyRunning() { return SCANKEYS_TEXT("scankeysはすでに起動されています"); }
const std::string& CannotLaunch() { return SCANKEYS_TEXT("ソフトウエアを起動することができませんでした"); }
const std::string& LaunchTimeout() { return SCANKEYS_TEXT("起動タイムアウト(1秒)エラー"); }
const std::string& SomeError() { return SCANKEYS_TEXT("何らかのエラー"); }
const std::string& NoTimer() { return SCANKEYS_TEXT("タイマーを取得できません"); }

#undef SCANKEYS_TEXT

std::string ForErrorDisplay(const std::string& message) {
    const auto last = LastCharOffset(message);
    if (last != std::string::npos && static_cast<unsigned char>(message[last]) > '.') return message + ".";
    return message;
}

}  // namespace messages
}  // namespace scankeys
