#pragma once
// Conversions between the program's Shift_JIS (code page 932) text and the
// encodings of the outside world. Chosen at link time: Windows uses its own
// code page 932 tables, the native build uses iconv's "CP932".
// Bytes that are not valid code page 932 never fail a conversion: each such
// byte becomes U+FFFD.

#include <string>
#include <string_view>

namespace scankeys {

std::string Cp932ToUtf8(std::string_view cp932);
// Characters without a code page 932 form become "?".
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace scankeys
