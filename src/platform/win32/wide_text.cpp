#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

#include "base/sjis.h"

namespace scankeys {
namespace {

constexpr UINT kCp932 = 932;
constexpr wchar_t kReplacement = 0xFFFD;

// Fails on any sequence the code page does not assign.
bool DecodeStrict(std::string_view in, std::wstring& out) {
    out.clear();
    if (in.empty()) return true;
    const int length = ApiLength(in.size());
    const int needed = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, in.data(), length, nullptr, 0);
    if (needed <= 0) return false;
    out.resize(static_cast<std::size_t>(needed));
    return MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, in.data(), length, out.data(), needed) == needed;
}

// Only the byte ranges of the published code page. Windows also passes 0x80,
// 0xA0 and 0xFD-0xFF through as private characters; iconv does not, and
// neither does this program.
bool AllInRange(std::string_view in) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (IsSingleByteChar(b)) continue;
        if (!IsLeadByte(b) || i + 1 == in.size() || !IsTrailByte(static_cast<unsigned char>(in[i + 1]))) return false;
        ++i;
    }
    return true;
}

// What one UTF-16 unit is sent to WideCharToMultiByte as. Windows has no code
// page 932 form for the JIS-style code points below, iconv maps them to the
// same bytes as their look-alikes; and Windows' private pass-through
// characters are not characters here.
wchar_t Canonical(wchar_t c) {
    switch (c) {
        case 0x00A2: return 0xFFE0;  // cent sign -> 0x8191
        case 0x00A3: return 0xFFE1;  // pound sign -> 0x8192
        case 0x00A5: return 0x005C;  // yen sign -> 0x5C
        case 0x00AC: return 0xFFE2;  // not sign -> 0x81CA
        case 0x2014: return 0x2015;  // em dash -> 0x815C
        case 0x2016: return 0x2225;  // double vertical line -> 0x8161
        case 0x203E: return 0x007E;  // overline -> 0x7E
        case 0x2212: return 0xFF0D;  // minus sign -> 0x817C
        case 0x301C: return 0xFF5E;  // wave dash -> 0x8160
        case 0x0080:
        case 0xF8F0:
        case 0xF8F1:
        case 0xF8F2:
        case 0xF8F3: return L'?';
        default: return c;
    }
}

bool IsSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

int ApiLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long to convert");
    return static_cast<int>(size);
}

std::wstring Cp932ToWide(std::string_view cp932) {
    std::wstring out;
    if (AllInRange(cp932) && DecodeStrict(cp932, out)) return out;

    // One character at a time, so that each bad byte costs one U+FFFD and
    // nothing more.
    out.clear();
    std::wstring piece;
    for (std::size_t i = 0; i < cp932.size();) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        const std::size_t width =
            IsLeadByte(b) && i + 1 < cp932.size() && IsTrailByte(static_cast<unsigned char>(cp932[i + 1])) ? 2
            : IsSingleByteChar(b)                                                                           ? 1
                                                                                                    : 0;
        if (width != 0 && DecodeStrict(cp932.substr(i, width), piece) && !piece.empty()) {
            out += piece;
            i += width;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

namespace {

// WideToCp932 and its exact variant: false when a character had no form.
bool ConvertToCp932(std::wstring_view wide, std::string& out) {
    bool exact = true;
    std::wstring units;
    units.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const wchar_t c = wide[i];
        if (IsSurrogate(c)) {
            // Nothing beyond the basic plane has a form: a pair is one "?".
            if (IsHighSurrogate(c) && i + 1 < wide.size() && IsSurrogate(wide[i + 1]) &&
                !IsHighSurrogate(wide[i + 1])) {
                ++i;
            }
            units += L'?';
            exact = false;
        } else {
            const wchar_t canonical = Canonical(c);
            exact = exact && !(canonical == L'?' && c != L'?');
            units += canonical;
        }
    }
    out.clear();
    if (units.empty()) return exact;
    // No best fit: Windows would otherwise write "e" for "é".
    const int length = ApiLength(units.size());
    const int needed =
        WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, units.data(), length, nullptr, 0, "?", nullptr);
    if (needed <= 0) throw std::runtime_error("WideCharToMultiByte(932) failed");
    out.resize(static_cast<std::size_t>(needed));
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, units.data(), length, out.data(), needed, "?", &usedDefault);
    return exact && !usedDefault;
}

}  // namespace

std::string WideToCp932(std::wstring_view wide) {
    std::string out;
    ConvertToCp932(wide, out);
    return out;
}

bool WideToCp932Exact(std::wstring_view wide, std::string& out) { return ConvertToCp932(wide, out); }

}  // namespace scankeys
