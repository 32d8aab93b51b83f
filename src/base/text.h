#pragma once
// Conversions between the program's Shift_JIS (code page 932) text and the
// encodings of the outside world. Declared here, defined by the platform and
// chosen at link time: Windows uses its own code page 932 tables
// (platform/win32), the native build iconv's "CP932" (platform/posix).
// Bytes that are not valid code page 932 never fail a conversion: each such
// byte becomes U+FFFD.

#include <optional>
#include <string>
#include <string_view>

namespace scankeys {

std::string Cp932ToUtf8(std::string_view cp932);
// Characters without a code page 932 form become "?".
std::string Utf8ToCp932(std::string_view utf8);
// The same conversion for text that must stay what it says: nothing when a
// character has no code page 932 form or the bytes are not UTF-8.
std::optional<std::string> Utf8ToCp932Exact(std::string_view utf8);

}  // namespace scankeys
