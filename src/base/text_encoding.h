#pragma once
// The encodings a settings or label data file may be saved in (Notepad on
// Windows 10 and 11 saves UTF-8 without a byte order mark; "Unicode" is
// UTF-16), and the program's Shift_JIS text made from them.
//
// Which encoding a file is in, in this order:
//   EF BB BF at the start                        UTF-8
//   FF FE / FE FF at the start                   UTF-16 little / big endian
//   valid UTF-8 throughout, with at least one
//   multi-byte sequence                          UTF-8
//   anything else                                Shift_JIS, taken as the bytes it is
// Lines end at CR, LF or CRLF, as INI files' do.

#include <cstddef>
#include <string>
#include <string_view>

namespace scankeys {

enum class TextEncoding { kShiftJis, kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };

TextEncoding DetectTextEncoding(std::string_view bytes);

struct DecodedText {
    // The file as Shift_JIS: all of it, or only the lines before badLine.
    std::string sjis;
    // The first line (from 1) holding a character that Shift_JIS cannot
    // hold (or bytes that are not the file's encoding); 0 when none does.
    std::size_t badLine = 0;
};

// A Shift_JIS file comes back unchanged, whatever its bytes (moved, not copied).
DecodedText DecodeToShiftJis(std::string bytes);

// A form of the file in which its keys and values, which are ASCII, can be
// edited as bytes: Shift_JIS and UTF-8 as they are (without the byte order
// mark); UTF-16 as UTF-8, unpaired surrogates included, so that every unit
// comes back. Turned back, an unedited text gives the file byte for byte.
struct EditableText {
    TextEncoding encoding = TextEncoding::kShiftJis;
    std::string text;
    std::string tail;  // a last odd byte of a UTF-16 file, kept as it was
};

EditableText ToEditableText(std::string_view bytes);
std::string FromEditableText(const EditableText& editable);

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
// multiByte: whether any character takes more than one byte.
bool IsUtf8(std::string_view bytes, bool& multiByte);
// The UTF-8 bytes of one code point, appended.
void AppendUtf8(std::string& out, char32_t code);
// The one UTF-8 pair: text to code points and back. DecodeUtf8 takes each
// sequence as its lead byte says (IsUtf8 tells whether the text is valid).
std::string EncodeUtf8(std::u32string_view text);
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace scankeys
