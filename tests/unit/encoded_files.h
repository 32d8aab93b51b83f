#pragma once
// A text as the bytes each editor encoding saves it as, for tests of files
// in every encoding the program reads. UTF-16 comes from a u"" literal, not
// from the program's own transcoding.

#include <string>
#include <string_view>

#include "base/text.h"

namespace scankeys::testing {

enum class Saved { kShiftJis, kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };

inline const char* NameOf(Saved saved) {
    switch (saved) {
        case Saved::kShiftJis: return "Shift_JIS";
        case Saved::kUtf8: return "UTF-8";
        case Saved::kUtf8Bom: return "UTF-8 with BOM";
        case Saved::kUtf16Le: return "UTF-16 LE";
        case Saved::kUtf16Be: return "UTF-16 BE";
    }
    return "?";
}

// UTF-16 units as bytes, after the byte order mark.
inline std::string Utf16Bytes(std::u16string_view units, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : units) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The same text twice: as UTF-8 (plain literal) and as UTF-16 (u"" literal).
inline std::string SavedAs(Saved saved, std::string_view utf8, std::u16string_view utf16) {
    switch (saved) {
        case Saved::kShiftJis: return Utf8ToCp932(utf8);
        case Saved::kUtf8: return std::string(utf8);
        case Saved::kUtf8Bom: return "\xEF\xBB\xBF" + std::string(utf8);
        case Saved::kUtf16Le: return Utf16Bytes(utf16, false);
        case Saved::kUtf16Be: return Utf16Bytes(utf16, true);
    }
    return {};
}

constexpr Saved kAllSaved[] = {Saved::kShiftJis, Saved::kUtf8, Saved::kUtf8Bom, Saved::kUtf16Le, Saved::kUtf16Be};

}  // namespace scankeys::testing
