/*
 * Checks how the bytes of a settings or sheet file become text and go back to bytes. Detection
 * picks the encoding, DecodeToShiftJis turns the file into Shift_JIS for reading, and
 * ToEditableText with FromEditableText lets it be changed and saved in its own encoding. Reading
 * may stop at a line that Shift_JIS can't hold, but editing must lose nothing, even in malformed
 * files.
 */
#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include "encoded_files.h"

namespace scankeys {
namespace {

using namespace std::string_literals;
using testing::kAllSaved;
using testing::NameOf;
using testing::Saved;
using testing::SavedAs;
using testing::Utf16Bytes;

// A mark at the start settles the encoding, whatever follows it. Without one, the file counts as
// UTF-8 when it has bytes beyond ASCII and all of them form valid sequences; a single bad,
// overlong or cut sequence makes the whole file Shift_JIS. Plain ASCII reads the same either way
// and is reported as Shift_JIS.
TEST(DetectTextEncoding, ByTheMarkThenByTheBytes) {
    const struct {
        std::string bytes;
        TextEncoding expected;
        const char* what;
    } cases[] = {
        {"", TextEncoding::kShiftJis, "empty"},
        {"[def]\r\nID=a\r\n", TextEncoding::kShiftJis, "ASCII only"},
        {"Caption=\x95\x5C", TextEncoding::kShiftJis, "Shift_JIS 表"},
        {"Caption=\xE3\x81\x82", TextEncoding::kUtf8, "UTF-8 あ"},
        {"a\xF0\x9F\x98\x80", TextEncoding::kUtf8, "four bytes"},
        {"\xEF\xBB\xBF", TextEncoding::kUtf8Bom, "a UTF-8 mark alone"},
        {"\xEF\xBB\xBFID=\x95\x5C", TextEncoding::kUtf8Bom, "the mark decides, not the bytes"},
        {"\xFF\xFE[\0"s, TextEncoding::kUtf16Le, "UTF-16 little endian"},
        {"\xFE\xFF\0["s, TextEncoding::kUtf16Be, "UTF-16 big endian"},
        {"\xE3\x81\x82\x95\x5C", TextEncoding::kShiftJis, "UTF-8 then a byte that is not"},
        {"\xE3\x81", TextEncoding::kShiftJis, "a sequence cut short"},
        {"\xC0\x80", TextEncoding::kShiftJis, "an overlong form"},
        {"\xED\xA0\x80", TextEncoding::kShiftJis, "a surrogate"},
        {"\xF4\x90\x80\x80", TextEncoding::kShiftJis, "beyond U+10FFFF"},
        {"\x82\xA0\x82\xA2", TextEncoding::kShiftJis, "Shift_JIS kana"},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectTextEncoding(c.bytes), c.expected) << c.what;
}

TEST(DecodeToShiftJis, EveryEncodingGivesTheSameText) {
    const std::string utf8 = "; 設定\r\n[def]\nCaption=あ行～\rID=a";
    // The same text as utf8 above; the two must be changed together, as SavedAs is given both. The
    // line ends are mixed on purpose and must come through unchanged.
    const std::u16string utf16 = u"; 設定\r\n[def]\nCaption=あ行～\rID=a";
    for (Saved saved : kAllSaved) {
        const DecodedText decoded = DecodeToShiftJis(SavedAs(saved, utf8, utf16));
        EXPECT_EQ(decoded.sjis, Utf8ToCp932(utf8)) << NameOf(saved);
        // 0 means that no line failed; lines are counted from 1.
        EXPECT_EQ(decoded.badLine, 0u) << NameOf(saved);
    }
}

TEST(DecodeToShiftJis, AShiftJisFileKeepsEveryByte) {
    // The s suffix keeps the NUL and the z after it; a plain literal would end at the NUL.
    const std::string bytes = "a\x80\x81\xFF\x95\x5C\0z"s;  // not all of it valid
    EXPECT_EQ(DecodeToShiftJis(bytes).sjis, bytes);
    EXPECT_EQ(DecodeToShiftJis(bytes).badLine, 0u);
}

TEST(DecodeToShiftJis, StopsBeforeTheFirstLineShiftJisCannotHold) {
    const struct {
        const char* what;
        std::string bytes;
        std::string sjis;  // the lines before it, with their line ends
        std::size_t badLine;
    } cases[] = {
        {"emoji on line 3, CRLF", "[def]\r\nID=a\r\nCaption=\xF0\x9F\x98\x80\r\nx=1\r\n", "[def]\r\nID=a\r\n", 3},
        {"accented letter on line 1", "Caption=caf\xC3\xA9\n", "", 1},
        {"CR line ends", "a\rb\r\xC3\xA9\r", "a\rb\r", 3},
        {"LF then CR LF", "\xE3\x81\x82\n\r\n\xE2\x82\xAC", Utf8ToCp932("あ\n\r\n"), 3},
        {"UTF-8 mark, then bytes that are not UTF-8", "\xEF\xBB\xBF" "a\nb\x95\x5C\n", "a\n", 2},
        {"UTF-16, an unpaired surrogate on line 2", Utf16Bytes(u"a\r\n\xD800\r\nb", false), "a\r\n", 2},
        {"UTF-16, a pair beyond the basic plane", Utf16Bytes(u"a\n\U0001F600", true), "a\n", 2},
        {"UTF-16, an odd last byte", Utf16Bytes(u"a\nb", false) + "x", "a\n", 2},
    };
    for (const auto& c : cases) {
        const DecodedText decoded = DecodeToShiftJis(c.bytes);
        EXPECT_EQ(decoded.sjis, c.sjis) << c.what;
        EXPECT_EQ(decoded.badLine, c.badLine) << c.what;
    }
}

// Covers files that no encoding fully explains: invalid bytes after a mark, unpaired surrogates,
// an odd last byte in UTF-16. Saving an unchanged file must not repair or drop any of these.
TEST(EditableText, AnUneditedFileComesBackByteForByte) {
    const std::string files[] = {
        "",
        "a\x80\x81\xFF\x95\x5C\0z"s,
        "[global]\nTop=1\n\xE3\x81\x82",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF" "a\xFF",
        Utf16Bytes(u"[global]\r\n; \xD83D\xDE00 \xDC00\xD800 \xD83D", false),  // pairs and halves
        Utf16Bytes(u"x\xFFFF\x0000", true) + "!",                               // and an odd byte
        "\xFF\xFE",
        "\xFE\xFF\x00",
    };
    for (const std::string& bytes : files) EXPECT_EQ(FromEditableText(ToEditableText(bytes)), bytes) << bytes;
}

TEST(EditableText, TheTextIsAsciiCompatibleInEveryEncoding) {
    for (Saved saved : kAllSaved) {
        EditableText editable = ToEditableText(SavedAs(saved, "[global]\r\n; 位置\r\n", u"[global]\r\n; 位置\r\n"));
        // A Shift_JIS file is edited as Shift_JIS; the others, UTF-16 included, are edited as
        // UTF-8.
        const std::string utf8OrSjis = saved == Saved::kShiftJis ? Utf8ToCp932("[global]\r\n; 位置\r\n")
                                                                : "[global]\r\n; 位置\r\n";
        EXPECT_EQ(editable.text, utf8OrSjis) << NameOf(saved);
        // Plain ASCII can be added without knowing the encoding, and saving turns it into the
        // file's own, two bytes a character in UTF-16.
        editable.text += "Top=5\r\n";
        EXPECT_EQ(FromEditableText(editable),
                  SavedAs(saved, "[global]\r\n; 位置\r\nTop=5\r\n", u"[global]\r\n; 位置\r\nTop=5\r\n"))
            << NameOf(saved);
    }
}

}  // namespace
}  // namespace scankeys
