// Shift_JIS conversions through Windows' own code page 932 tables (with the
// NEC and IBM extensions: 0x8160 is U+FF5E, 0x817C is U+FF0D), adjusted in
// Cp932ToWide / WideToCp932 to give the same bytes as the native build.
// Invalid UTF-8 becomes U+FFFD as Windows decodes it, and so "?".

#include "base/text.h"

#include <windows.h>

#include <stdexcept>

#include "platform/win32/wide_text.h"

namespace scankeys {
namespace {

std::wstring Utf8ToWide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = ApiLength(utf8.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (needed <= 0) throw std::runtime_error("MultiByteToWideChar(CP_UTF8) failed");
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), needed);
    return out;
}

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = ApiLength(wide.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) throw std::runtime_error("WideCharToMultiByte(CP_UTF8) failed");
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), needed, nullptr, nullptr);
    return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return WideToUtf8(Cp932ToWide(cp932)); }

std::string Utf8ToCp932(std::string_view utf8) { return WideToCp932(Utf8ToWide(utf8)); }

std::optional<std::string> Utf8ToCp932Exact(std::string_view utf8) {
    std::wstring wide;
    if (!utf8.empty()) {
        const int length = ApiLength(utf8.size());
        const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
        if (needed <= 0) return std::nullopt;  // not UTF-8
        wide.resize(static_cast<std::size_t>(needed));
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), needed);
    }
    std::string out;
    if (!WideToCp932Exact(wide, out)) return std::nullopt;
    return out;
}

}  // namespace scankeys
