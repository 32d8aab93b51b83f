/*
 * Checks how a label's comma-separated record is split, read and written back. The same records go
 * two ways: LoadFromRecord fills a label on screen and stops at the first bad field, while
 * ParseLabelRecord gives a plain value and must raise the same error. One table of cases,
 * RecordCases, serves both, so a change in the format has to hold for the two readers. Writing is
 * checked by round trips through LabelRecordFields and JoinCommaText.
 */
#include "sheets/label_record.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/messages.h"
#include "labels/ulabel.h"
#include "base/text.h"

namespace scankeys {
namespace {

using Fields = std::vector<std::string>;

// Fields are cut on bytes, but a two-byte Shift_JIS character must stay whole: the full-width
// space is 81 40 and does not separate, nor does a second byte of 5C or 7C end or escape anything.
// Blanks around a comma belong to it, so "a, ,b" has an empty middle field, not two.
TEST(SplitCommaText, CutsFieldsOnTheBytes) {
    const struct {
        std::string text;
        Fields fields;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"A B,1", {"A", "B", "1"}},                 // a blank separates like a comma
        {"a\tb\x01" "c", {"a", "b", "c"}},          // so do tab and the other control bytes
        {"  a ,  b  ", {"a", "b"}},
        {"\"A B\",1", {"A B", "1"}},
        {"\"a,b\",1", {"a,b", "1"}},
        {"\"say \"\"hi\"\"\",1", {"say \"hi\"", "1"}},
        {"\"\",1", {"", "1"}},
        {"\"open", {"open"}},                        // no closing quote: the rest of the text
        {"\"a\"b,c", {"a", "b", "c"}},               // after a closing quote a new field starts
        {"a\"b,c", {"a\"b", "c"}},                   // a quote inside an unquoted field is plain
        {"a,,b", {"a", "", "b"}},
        {"a, ,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},                               // a comma at the very end adds nothing
        {"a, ", {"a"}},
        {"", {}},
        {" \t ", {}},
        {"\x95\x5C,\x83\x7C", {"\x95\x5C", "\x83\x7C"}},  // 表 and ポ: second bytes 0x5C and 0x7C
        {"\x81\x40x,1", {"\x81\x40x", "1"}},         // the full-width space is no blank
        {"\"\x95\x5C\"\"\",1", {"\x95\x5C\"", "1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommaText(c.text), c.fields) << c.text;
}

// What a label holds after LoadFromRecord, or the error it raised.
struct RecordCase {
    std::string record;
    std::string error;  // empty: no error; "convert:TEXT" or "index:N"
    std::int32_t group = 0;
    std::string caption;
    ui::Rect bounds;  // the created label is at 1,2,3,4 until all four convert
    // The size of the font the label is created with; it stays when the record gives 0 or less, or
    // fails before that field.
    int fontSize = 14;
    std::int32_t kind = 0;
    std::vector<std::uint8_t> keys;
    std::int32_t code = 0;
    std::string commandLine, sheetFile;
};

// Four different numbers, so that swapped or partly set bounds show up. They must match the
// SetBounds call in the test below.
const ui::Rect kCreated{1, 2, 3, 4};

// The fields are caption, group, left, top, width, height, font size and kind, then what the kind
// needs. Key data keep the low eight bits: 300 is 0x12C and gives 0x2C, and -5 gives 0xFB. The
// number after "index:" is the zero-based field that was missing, so "K,1,2,3" with fields 0 to 3
// fails at 4. Values read before a failure stay in the label, as the 0x41 ahead of the bad "x"
// does.
std::vector<RecordCase> RecordCases() {
    return {
        {"\x82\xA0,1,10,20,60,40,0,1,65,0x42", "", 1, "\x82\xA0", {10, 20, 60, 40}, 14, 1, {0x41, 0x42}},
        {"A B,1,10,20,60,40,0,1,65", "convert:B", 0, "A", kCreated},
        {"\"A B\",1,10,20,60,40,0,1,65", "", 1, "A B", {10, 20, 60, 40}, 14, 1, {0x41}},
        {"\"a,\"\"b\"\"\",2,0,0,5,5,0,1", "", 2, "a,\"b\"", {0, 0, 5, 5}, 14, 1, {}},
        {"K,1,1,1,1,1,0,0", "", 1, "K", {1, 1, 1, 1}, 14, 0, {}},
        {"K,1,1,1,1,1,0,2", "index:8", 1, "K", {1, 1, 1, 1}, 14, 2},
        {"K,1,1,1,1,1,12,1,300,-1,256,-5", "", 1, "K", {1, 1, 1, 1}, 12, 1, {0x2C, 0xFF, 0x00, 0xFB}},
        {"K,1,1,1,1,1,0,1,65,x,66", "convert:x", 1, "K", {1, 1, 1, 1}, 14, 1, {0x41}},
        {"K,-3,1,1,1,1,-2,1", "", -3, "K", {1, 1, 1, 1}, 14, 1},
        {"K,0x10,1,1,1,1,0,1", "", 16, "K", {1, 1, 1, 1}, 14, 1},
        {"K,$FFFFFFFF,1,1,1,1,0,1", "", -1, "K", {1, 1, 1, 1}, 14, 1},
        {"K,1.5,1,1,1,1,0,1", "convert:1.5", 0, "K", kCreated},
        {"K,\"  7\",1,1,1,1,0,1", "", 7, "K", {1, 1, 1, 1}, 14, 1},
        {"K,\"7 \",1,1,1,1,0,1", "convert:7 ", 0, "K", kCreated},
        {"A,,10,20,60,40,0,1", "convert:", 0, "A", kCreated},
        {"K,1,10,20,60,x,0,1", "convert:x", 1, "K", kCreated},  // place waits for all four
        {"", "index:0", 0, "", kCreated},
        {"K", "index:1", 0, "K", kCreated},
        {"K,1,2,3", "index:4", 1, "K", kCreated},
        {"K,1,2,3,4,5", "index:6", 1, "K", {2, 3, 4, 5}},
        {"K,1,2,3,4,5,0", "index:7", 1, "K", {2, 3, 4, 5}},
        {"K,1,1,1,1,1,0,5,9,x", "", 1, "K", {1, 1, 1, 1}, 14, 5},      // other kinds read nothing more
        {"K,1,1,1,1,1,0,-1,x", "", 1, "K", {1, 1, 1, 1}, 14, -1},
        {"C,1,1,1,1,1,0,2,0", "", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 0},
        {"C,1,1,1,1,1,0,2,200,x,y", "", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 200},
        {"C,1,1,1,1,1,0,2,16,0x43,0x44", "", 1, "C", {1, 1, 1, 1}, 14, 2, {0x43, 0x44}, 16},
        {"C,1,1,1,1,1,0,2,17", "", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 17},
        {"C,1,1,1,1,1,0,2,18,9", "", 1, "C", {1, 1, 1, 1}, 14, 2, {9}, 18},
        {"C,1,1,1,1,1,0,2,193", "", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 193},
        {"C,1,1,1,1,1,0,2,196,\"notepad a.txt\",b.ini", "", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 196, "notepad a.txt",
         "D:\\app\\b.ini"},
        {"C,1,1,1,1,1,0,2,196,notepad", "index:10", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 196, "notepad"},
        {"C,1,1,1,1,1,0,2,196", "index:9", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 196},
        {"C,1,1,1,1,1,0,2,197,calc", "", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 197, "calc"},
        {"C,1,1,1,1,1,0,2,197", "index:9", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 197},
        {"C,1,1,1,1,1,0,2,198,C:\\x.ini", "", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 198, "", "D:\\app\\C:\\x.ini"},
        {"C,1,1,1,1,1,0,2,198", "index:9", 1, "C", {1, 1, 1, 1}, 14, 2, {}, 198},
        {"C,1,1,1,1,1,0,2,x", "convert:x", 1, "C", {1, 1, 1, 1}, 14, 2},
    };
}

TEST(LoadFromRecord, FillsTheLabelOrStopsAtTheFirstFailingField) {
    for (const auto& c : RecordCases()) {
        ui::Font font;
        font.size = 14;
        ULabel label(nullptr, nullptr, font, 0);
        label.SetBounds(1, 2, 3, 4);
        label.KeyData = {0x99};  // emptied first, whatever happens
        // A handler is set beforehand so that the check at the end can see it cleared, also for
        // records that fail.
        label.CommandHandler = [](ULabel&, PanelCommands&) {};
        std::string error;
        std::int32_t group = 0;
        try {
            group = LoadFromRecord(label, c.record, "D:\\app\\");
        } catch (const EConvertError& e) {
            error = "convert";
            // The offsets 8 here and 6 below skip "convert:" and "index:". What is left may be
            // empty, as for "A,,10", whose message quotes an empty text.
            EXPECT_EQ(e.Message(), messages::NotAnInteger(c.error.substr(8))) << c.record;
        } catch (const EStringListError& e) {
            error = "index";
            EXPECT_EQ(e.Message(), messages::ListIndexOutOfBounds(std::stoi(c.error.substr(6)))) << c.record;
        }
        EXPECT_EQ(error, c.error.substr(0, c.error.find(':'))) << c.record;
        if (c.error.empty()) {
            // After an exception the local group is still 0, whatever the record held, so it is
            // compared for successful rows alone.
            EXPECT_EQ(group, c.group) << c.record;
        }
        // These checks run after a failure too: fields ahead of the bad one hold the record's
        // values, later ones what the label was created with.
        EXPECT_EQ(label.Caption(), c.caption) << c.record;
        EXPECT_EQ(label.Bounds(), c.bounds) << c.record;
        EXPECT_EQ(label.GetFont().size, c.fontSize) << c.record;
        EXPECT_EQ(label.LabelKind, c.kind) << c.record;
        EXPECT_EQ(label.KeyData, c.keys) << c.record;
        EXPECT_EQ(label.CommandCode, c.code) << c.record;
        EXPECT_EQ(label.CommandLine, c.commandLine) << c.record;
        EXPECT_EQ(label.SheetFile, c.sheetFile) << c.record;
        EXPECT_EQ(label.CommandHandler, nullptr) << c.record;
    }
}

// The built-in record shown when loading fails must itself load. Its font size leaves the label's
// 11 alone, and its key 0x12 is the virtual key code of Alt.
TEST(LoadFromRecord, TheFailureRecordIsAnAltKeyLabelInGroupZero) {
    ui::Font font;
    font.size = 11;
    ULabel label(nullptr, nullptr, font, 0);
    EXPECT_EQ(LoadFromRecord(label, kFailureRecord, ""), 0);
    EXPECT_EQ(Cp932ToUtf8(label.Caption()), "読み込み失敗");
    EXPECT_EQ(label.Bounds(), (ui::Rect{10, 10, 300, 50}));
    EXPECT_EQ(label.GetFont().size, 11);
    EXPECT_EQ(label.LabelKind, kKeysLabel);
    EXPECT_EQ(label.KeyData, std::vector<std::uint8_t>{0x12});
}

// Both labels start from one font object. If they shared it, the 20 set by the first would show in
// the second, whose size 0 means no change.
TEST(LoadFromRecord, ChangesOnlyTheLabelsOwnFont) {
    ui::Font sheetFont;
    sheetFont.size = 14;
    ULabel first(nullptr, nullptr, sheetFont, 0), second(nullptr, nullptr, sheetFont, 0);
    LoadFromRecord(first, "A,1,0,0,9,9,20,1", "");
    LoadFromRecord(second, "B,1,0,0,9,9,0,1", "");
    EXPECT_EQ(first.GetFont().size, 20);
    EXPECT_EQ(second.GetFont().size, 14);
}

// The splitter drops an empty field after a final comma, so the last "" in the second row survives
// only if it is written as a pair of quotes. Bytes that are no Shift_JIS must come through as
// well.
TEST(JoinCommaText, GivesTextThatSplitsIntoTheSameFields) {
    const Fields cases[] = {
        {"a", "b"},
        {"", "a", ""},
        {"A B", "\tx", "a,b", "\"q\"", "x\"y", "say \"hi\""},
        {"\x95\x5C", "\x81\x40", "\x83\x7C\"\""},  // 表, the full-width space, ポ
        {"\x80\xFF", "\x82"},                       // bytes that are no Shift_JIS
    };
    for (const Fields& fields : cases) EXPECT_EQ(SplitCommaText(JoinCommaText(fields)), fields) << JoinCommaText(fields);
}

// Builds the value whose numbers match the "3,-1,2,30,40,12" in the records below; those two have
// to change together. The caption is given as Shift_JIS bytes.
LabelRecord Record(const std::string& caption, std::int32_t kind, std::vector<std::uint8_t> keys = {},
                   std::int32_t code = CmdNone) {
    LabelRecord r;
    r.caption = RecordText::FromShiftJis(caption);
    r.group = 3;
    r.left = -1;
    r.top = 2;
    r.width = 30;
    r.height = 40;
    r.fontSize = 12;
    r.kind = kind;
    r.keyData = std::move(keys);
    r.commandCode = code;
    return r;
}

// Works on its own copy and returns it, so fields that Record does not take can be set inside a
// table row. The plain function pointer means the lambdas cannot capture.
LabelRecord With(LabelRecord r, void (*set)(LabelRecord&)) {
    set(r);
    return r;
}

// Each kind and each command with what its record holds after the code:
// the record read as a value, and the value written as a record that reads
// back as the same value.
TEST(LabelRecordValue, ReadsEveryKindAndCommandAndWritesItBack) {
    const struct {
        std::string record;
        LabelRecord value;
    } cases[] = {
        {"\x82\xA0,3,-1,2,30,40,12,1,65,0x42", Record("\x82\xA0", kKeysLabel, {0x41, 0x42})},
        {"K,3,-1,2,30,40,12,1", Record("K", kKeysLabel)},
        {"\"A B\",3,-1,2,30,40,12,1,300,-1", Record("A B", kKeysLabel, {0x2C, 0xFF})},
        {"\"a,\"\"b\"\"\",3,-1,2,30,40,12,1", Record("a,\"b\"", kKeysLabel)},
        {"M,3,-1,2,30,40,12,0,37,-4,4", Record("M", kMouseLabel, {37, 0xFC, 4})},
        {"X,3,-1,2,30,40,12,5,9,x", Record("X", 5)},  // other kinds hold nothing more
        {"C,3,-1,2,30,40,12,2,16,0x43,0x44", Record("C", kCommandLabel, {0x43, 0x44}, CmdShiftKeys)},
        {"C,3,-1,2,30,40,12,2,17,9", Record("C", kCommandLabel, {9}, CmdCtrlKeys)},
        {"C,3,-1,2,30,40,12,2,18", Record("C", kCommandLabel, {}, CmdAltKeys)},
        {"C,3,-1,2,30,40,12,2,193", Record("C", kCommandLabel, {}, CmdQuit)},
        {"C,3,-1,2,30,40,12,2,200,x,y", Record("C", kCommandLabel, {}, CmdCloseForeground)},
        {"C,3,-1,2,30,40,12,2,196,\"notepad a.txt\",b.ini,z",
         With(Record("C", kCommandLabel, {}, CmdLaunchAndLoad), [](LabelRecord& r) {
             r.commandLine = "notepad a.txt";
             // The value keeps the file name as written in the record, while LoadFromRecord puts
             // the folder in front of it. The extra field "z" is ignored.
             r.sheetFile = "b.ini";
         })},
        {"C,3,-1,2,30,40,12,2,197,calc",
         With(Record("C", kCommandLabel, {}, CmdLaunch), [](LabelRecord& r) { r.commandLine = "calc"; })},
        {"C,3,-1,2,30,40,12,2,198,kana.ini",
         With(Record("C", kCommandLabel, {}, CmdLoadSheet), [](LabelRecord& r) { r.sheetFile = "kana.ini"; })},
        {"C,3,-1,2,30,40,12,2,212,\"a, b\"", With(Record("C", kCommandLabel, {}, CmdTypeText), [](LabelRecord& r) {
             // The quotes in the record keep "a, b" in one field; without them it would split at
             // the comma.
             r.text = RecordText::FromShiftJis("a, b");
         })},
        {"C,3,-1,2,30,40,12,2,213,\x82\xA0\x81\x40\x82\xA2", With(Record("C", kCommandLabel, {}, CmdSayText), [](LabelRecord& r) {
             r.text = RecordText::FromShiftJis("\x82\xA0\x81\x40\x82\xA2");  // あ　い
         })},
        {"C,3,-1,2,30,40,12,2,216,2",
         With(Record("C", kCommandLabel, {}, CmdPredict), [](LabelRecord& r) { r.predictionSlot = 2; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(ParseLabelRecord(c.record), c.value);
        // The written text need not equal the record it came from: 65 comes back as 0x41, and the
        // fields an unknown kind ignores are gone. Therefore the values are compared, not the
        // texts.
        const std::string written = JoinCommaText(LabelRecordFields(c.value));
        EXPECT_EQ(ParseLabelRecord(written), c.value) << written;
    }
}

// This fixes the written form itself, which the round trips above leave open: numbers and command
// codes in decimal, key bytes as two hexadecimal digits, and quotes around a caption with a blank.
TEST(LabelRecordValue, WritesNumbersInDecimalAndKeyDataInHexadecimal) {
    EXPECT_EQ(JoinCommaText(LabelRecordFields(Record("A B", kKeysLabel, {0x41, 0xFF}))),
              "\"A B\",3,-1,2,30,40,12,1,0x41,0xFF");
    EXPECT_EQ(JoinCommaText(LabelRecordFields(
                  With(Record("P", kCommandLabel, {}, CmdPredict), [](LabelRecord& r) { r.predictionSlot = 1; }))),
              "P,3,-1,2,30,40,12,2,216,1");
}

// The value stops where the label does, with the same error.
TEST(LabelRecordValue, RaisesWhatLoadFromRecordRaises) {
    // The expected label contents in the table are not used here; what is compared is whether the
    // value raises, and with which message.
    for (const auto& c : RecordCases()) {
        SCOPED_TRACE(c.record);
        std::string error;
        try {
            ParseLabelRecord(c.record);
        } catch (const EConvertError& e) {
            // The prefix keeps the two exception types apart in one string, so a right message
            // from the wrong type still fails. An exception of another type is not caught and
            // fails the test.
            error = "convert:" + e.Message();
        } catch (const EStringListError& e) {
            error = "index:" + e.Message();
        }
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else if (c.error.starts_with("convert:")) {
            EXPECT_EQ(error, "convert:" + messages::NotAnInteger(c.error.substr(8)));
        } else {
            EXPECT_EQ(error, "index:" + messages::ListIndexOutOfBounds(std::stoi(c.error.substr(6))));
        }
    }
}

// Shift_JIS does not come back from Unicode byte for byte: a byte that is no
// character, and NEC's and IBM's codes of ≒ and ∵, must stay as read.
TEST(LabelRecordValue, KeepsTheBytesOfItsTextsAsRead) {
    const std::string odd = "\x80\xFF\x87\x90\xFA\x5B";
    // The odd bytes stand in the caption and in the text of command 212. The numbers are already
    // in the form the writer uses, so the joined fields can be compared with the whole record
    // below.
    const std::string record = odd + ",1,0,0,9,9,0,2,212," + odd;
    const LabelRecord value = ParseLabelRecord(record);
    EXPECT_EQ(value.caption.ShiftJis(), odd);
    EXPECT_EQ(value.text.ShiftJis(), odd);
    EXPECT_EQ(JoinCommaText(LabelRecordFields(value)), record);
    ULabel label(nullptr, nullptr, ui::Font{}, 0);
    LoadFromRecord(label, record, "");
    // The label gets the same bytes as the value, so neither reader may pass the text through
    // Unicode on the way.
    EXPECT_EQ(label.Caption(), odd);
    EXPECT_EQ(label.Text, odd);
}

TEST(LabelRecordValue, ItsTextsHoldAnyCharacter) {
    EXPECT_EQ(RecordText::FromShiftJis("\x82\xA0\x95\x5C").Utf8(), "あ表");
    const RecordText beyond = RecordText::FromUtf8("𠮷野家");  // 𠮷 has no Shift_JIS code
    EXPECT_EQ(beyond.Utf8(), "𠮷野家");
    // The character without a code becomes "?" and the other two keep theirs. The UTF-8 text above
    // is still complete, so the loss is in this conversion and not in what the text holds.
    EXPECT_EQ(beyond.ShiftJis(), "?\x96\xEC\x89\xC6");
    EXPECT_EQ(RecordText::FromUtf8("あ").ShiftJis(), "\x82\xA0");
}

}  // namespace
}  // namespace scankeys
