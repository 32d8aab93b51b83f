#pragma once
// The tool's paths are Shift_JIS text, as the program's; std::filesystem
// wants the platform's own (UTF-16 on Windows, UTF-8 here).

#include <filesystem>
#include <string>

#ifdef _WIN32
#include "platform/win32/wide_text.h"
#else
#include "base/text.h"
#endif

namespace scankeys::tool {

inline std::filesystem::path NativePath(const std::string& sjis) {
#ifdef _WIN32
    return std::filesystem::path(Cp932ToWide(sjis));
#else
    return std::filesystem::path(Cp932ToUtf8(sjis));
#endif
}

inline std::string FromNativePath(const std::filesystem::path& path) {
#ifdef _WIN32
    return WideToCp932(path.wstring());
#else
    return Utf8ToCp932(path.string());
#endif
}

}  // namespace scankeys::tool
