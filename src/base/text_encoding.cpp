/*
 * Recognises the encoding of a file's bytes and converts them in two ways, both resting on
 * DetectTextEncoding. DecodeToShiftJis goes one way, to the text the program reads, and stops at
 * the first line that cannot be held. ToEditableText and FromEditableText make a round trip for
 * editing, in which the encoding and an odd last byte travel with the text. UTF-16 passes through
 * UTF-8 on both paths. The functions share no state beyond constants.
 */
#include "base/text_encoding.h"

#include <cstdint>
#include <cstring>

#include "base/text.h"

namespace scankeys {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD: no Shift_JIS form

// substr shortens to what there is, so a file shorter than the mark compares unequal and is not
// read past its end.
bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// Plain char may be signed: without the cast a byte such as 0xEF would be negative and fail the
// range tests.
unsigned char At(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// A position past the end counts as no continuation, so a sequence cut off by the end of the text
// is refused. IsUtf8 narrows low and high for the second byte of some sequences.
bool IsContinuation(std::string_view bytes, std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return i < bytes.size() && At(bytes, i) >= low && At(bytes, i) <= high;
}

// The end of the run of ASCII bytes from i, eight at a time: most of a
// sheet is ASCII, and every file is looked at once before it is read.
std::size_t AsciiRunEnd(std::string_view bytes, std::size_t i) {
    // The mask holds the top bit of each of the eight bytes. With 10 ASCII bytes before a 0x83 in
    // a text of 20, the first word passes, the second breaks with i still 8, and the byte loop
    // below stops at 10.
    for (std::uint64_t word = 0; i + sizeof word <= bytes.size(); i += sizeof word) {
        // memcpy, because bytes.data() + i need not be aligned for a 64-bit read.
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (word & 0x8080808080808080u) break;
    }
    while (i < bytes.size() && At(bytes, i) < 0x80) ++i;
    return i;
}

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 units (after the byte order mark) as UTF-8, an unpaired surrogate
// as the three bytes of its own value, so that every unit comes back; an odd
// last byte goes to tail.
std::string Utf16ToUtf8(std::string_view units, bool bigEndian, std::string& tail) {
    const std::size_t count = units.size() / 2;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const std::uint32_t first = At(units, 2 * i), second = At(units, 2 * i + 1);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string out;
    // An upper bound: a unit of two bytes becomes at most three, and a surrogate pair of four
    // bytes becomes four.
    out.reserve(units.size() * 3 / 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t u = unit(i);
        // A high surrogate pairs only with a low one directly after it. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the extra ++i steps over the second unit.
        if (IsHighSurrogate(u) && i + 1 < count && IsLowSurrogate(unit(i + 1))) {
            AppendUtf8(out, static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00)));
            ++i;
        } else {
            AppendUtf8(out, static_cast<char32_t>(u));
        }
    }
    tail = std::string(units.substr(2 * count));
    return out;
}

void AppendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// The inverse of Utf16ToUtf8. Bytes that no sequence explains (an edit never
// makes them) become U+FFFD.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = At(text, i);
        // Looser than IsUtf8 on purpose of the round trip: the three bytes of a lone surrogate,
        // such as ED A0 80 for D800, must pass here. Length 0 marks a continuation byte where a
        // lead byte belongs.
        const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        bool whole = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) whole = (At(text, i + k) & 0xC0) == 0x80;
        if (!whole) {
            AppendUnit(out, 0xFFFD, bigEndian);
            // Only one byte is skipped, so a good character after a broken lead is still read: C3
            // 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        std::uint32_t code = length == 1 ? b : b & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (At(text, i + k) & 0x3F);
        if (code >= 0x10000) {
            // Splits the 20 bits above 0x10000 into two units: 0x1F600 leaves 0xF600, whose upper
            // part 0x3D gives D83D and whose lower ten bits 0x200 give DE00.
            AppendUnit(out, 0xD800 + ((code - 0x10000) >> 10), bigEndian);
            AppendUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF), bigEndian);
        } else {
            AppendUnit(out, code, bigEndian);
        }
        i += length;
    }
    return out;
}

// Converts UTF-8 text line by line up to the first line that cannot be held.
DecodedText Utf8ToShiftJis(std::string_view utf8) {
    // The walk by lines below is needed only when the whole text does not convert, to find the
    // line to report.
    if (auto whole = Utf8ToCp932Exact(utf8)) return {std::move(*whole), 0};
    DecodedText decoded;
    std::size_t line = 1;
    for (std::size_t at = 0; at < utf8.size(); ++line) {
        std::size_t end = at;
        while (end < utf8.size() && utf8[end] != '\r' && utf8[end] != '\n') ++end;
        std::size_t next = end;
        if (next < utf8.size()) next += (utf8[next] == '\r' && next + 1 < utf8.size() && utf8[next + 1] == '\n') ? 2 : 1;
        const auto converted = Utf8ToCp932Exact(utf8.substr(at, end - at));
        if (!converted) {
            decoded.badLine = line;
            // sjis now holds the lines before this one, with their line ends, as DecodedText
            // promises.
            return decoded;
        }
        decoded.sjis += *converted;
        decoded.sjis += utf8.substr(end, next - end);  // the line end, ASCII in both
        at = next;
    }
    return decoded;
}

}  // namespace

// Each branch sets length to the bytes it accepts, and 0 means refused. When the result is false,
// multiByte tells only of the part before the bad bytes.
bool IsUtf8(std::string_view bytes, bool& multiByte) {
    multiByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = At(bytes, i);
        std::size_t length = 1;
        if (b < 0x80) {
            // At least 1, since b itself is ASCII, so the loop always moves on.
            length = AsciiRunEnd(bytes, i) - i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = IsContinuation(bytes, i + 1) ? 2 : 0;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // The second byte decides the edge cases: after E0, anything below A0 would be
            // overlong; after ED, anything above 9F would be a surrogate (ED A0 80 is D800).
            const unsigned char low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
            length = IsContinuation(bytes, i + 1, low, high) && IsContinuation(bytes, i + 2) ? 3 : 0;
        } else if (b >= 0xF0 && b <= 0xF4) {
            // F0 90 80 80 is U+10000, the first code that needs four bytes, and F4 8F BF BF is
            // U+10FFFF, the last there is.
            const unsigned char low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
            length = IsContinuation(bytes, i + 1, low, high) && IsContinuation(bytes, i + 2) &&
                             IsContinuation(bytes, i + 3)
                         ? 4
                         : 0;
        } else {
            length = 0;
        }
        if (length == 0) return false;
        multiByte = multiByte || b >= 0x80;
        i += length;
    }
    return true;
}

// The code is not checked: a surrogate is written as three bytes like its neighbours, and
// Utf16ToUtf8 relies on that.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) AppendUtf8(out, c);
    return out;
}

// Continuation bytes are not checked, so the result is meaningful only for text that IsUtf8
// accepts. A sequence cut off at the end gives a code made of the bits that are there, without
// reading past the text.
std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += c;
        i += n;
    }
    return out;
}


TextEncoding DetectTextEncoding(std::string_view bytes) {
    if (StartsWith(bytes, kUtf8Bom)) return TextEncoding::kUtf8Bom;
    if (StartsWith(bytes, kUtf16LeBom)) return TextEncoding::kUtf16Le;
    if (StartsWith(bytes, kUtf16BeBom)) return TextEncoding::kUtf16Be;
    bool multiByte = false;
    // A file of ASCII alone, or an empty one, leaves multiByte false and counts as Shift_JIS, so
    // DecodeToShiftJis hands it back without converting.
    return IsUtf8(bytes, multiByte) && multiByte ? TextEncoding::kUtf8 : TextEncoding::kShiftJis;
}

DecodedText DecodeToShiftJis(std::string bytes) {
    const TextEncoding encoding = DetectTextEncoding(bytes);
    switch (encoding) {
        case TextEncoding::kShiftJis: return {std::move(bytes), 0};
        case TextEncoding::kUtf8: return Utf8ToShiftJis(bytes);
        case TextEncoding::kUtf8Bom: return Utf8ToShiftJis(std::string_view(bytes).substr(kUtf8Bom.size()));
        case TextEncoding::kUtf16Le:
        case TextEncoding::kUtf16Be: {
            std::string tail;
            std::string utf8 =
                Utf16ToUtf8(std::string_view(bytes).substr(2), encoding == TextEncoding::kUtf16Be, tail);
            if (!tail.empty()) utf8 += kReplacement;  // half a unit is no character
            return Utf8ToShiftJis(utf8);
        }
    }
    return {std::move(bytes), 0};
}

EditableText ToEditableText(std::string_view bytes) {
    EditableText editable;
    editable.encoding = DetectTextEncoding(bytes);
    switch (editable.encoding) {
        case TextEncoding::kShiftJis:
        case TextEncoding::kUtf8: editable.text = bytes; break;
        case TextEncoding::kUtf8Bom: editable.text = bytes.substr(kUtf8Bom.size()); break;
        case TextEncoding::kUtf16Le:
        case TextEncoding::kUtf16Be:
            editable.text =
                Utf16ToUtf8(bytes.substr(2), editable.encoding == TextEncoding::kUtf16Be, editable.tail);
            break;
    }
    return editable;
}

// Needs the encoding and tail that ToEditableText set: an edit should change text alone, since the
// byte order mark and the byte order are rebuilt from encoding.
std::string FromEditableText(const EditableText& editable) {
    switch (editable.encoding) {
        case TextEncoding::kShiftJis:
        case TextEncoding::kUtf8: return editable.text;
        case TextEncoding::kUtf8Bom: return std::string(kUtf8Bom) + editable.text;
        case TextEncoding::kUtf16Le: return std::string(kUtf16LeBom) + Utf8ToUtf16(editable.text, false) + editable.tail;
        case TextEncoding::kUtf16Be: return std::string(kUtf16BeBom) + Utf8ToUtf16(editable.text, true) + editable.tail;
    }
    return editable.text;
}

}  // namespace scankeys
