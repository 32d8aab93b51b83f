/*
 * Exercises a sheet document from opening to saving: bytes go in through Open, an edit is made by
 * label index, and FileBytes, the undo state or the list of problems is compared. Texts stand in
 * UTF-8 here while the document takes and gives captions and spoken texts in Shift_JIS, so values
 * are converted on the way in and back again for comparison. Expected files are mostly spelt as
 * replacements in one small sheet, which shows that what an edit does not touch keeps its bytes.
 * Further tests run over the sample sheets, the encodings of a file, damaged sheets, saving, the
 * preview and the texts of the property pane.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <optional>

#include "base/errors.h"
#include "base/text.h"
#include "encoded_files.h"
#include "names.h"
#include "preview.h"
#include "sheet_document.h"
#include "labels/ulabel.h"
#include "sheets/command_codes.h"
#include "temp_dir.h"

namespace scankeys {
namespace {

using edit::SheetDocument;
using testing::TempDir;

// A small sheet with what the editor must keep: a comment, a blank line, a
// key it does not edit, a record spelt in hexadecimal and a spoken text.
const char* const kSheet =
    "; made by hand\r\n"
    "[def]\r\n"
    "ID=t\r\n"
    "Caption=テスト\r\n"
    "label_num=3\r\n"
    "\r\n"
    "[labels]\r\n"
    "label0=A,1,10,4,34,40,0,1,0x41\r\n"
    "label1=い,1,50,4,34,40,0,1,0x42\r\n"
    "label2=C,2,90,4,34,40,0,1,0x43\r\n"
    "\r\n"
    "[speech]\r\n"
    "label1=いー\r\n"
    "group2=しー\r\n";

// Hands over the bytes themselves, converted to Shift_JIS, so no file t.ini has to exist.
// FileBytes of such a document is Shift_JIS as well and must go through Cp932ToUtf8 before it is
// compared with a literal of this file.
SheetDocument Open(const std::string& utf8) { return SheetDocument::Open(Utf8ToCp932(utf8), "t.ini"); }

// Replaces the first match and throws when there is none, so an expectation that no longer fits
// the sheet fails loudly and does not pass as "no change". The text is taken by value, and the
// caller's copy stays as it was.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("no " + from);
    return text.replace(at, from.size(), to);
}

// One row of the edit table. An empty list of changes is itself an expectation: the edit must
// leave the file as it was and add no step of undo.
struct EditCase {
    const char* name;
    std::function<void(SheetDocument&)> edit;
    // The file after the edit (UTF-8 here, saved as Shift_JIS): kSheet with
    // these replacements, in order.
    std::vector<std::pair<std::string, std::string>> changes;
};

// The less obvious numbers: snapping to 8 takes left 90 to 88, top 4, which is halfway, up to 8,
// and width 34 to 40. Spacing orders labels by position, not by the order given: with label 0
// ending at 44 and label 2 starting at 101, 23 pixels are free around the 34 of label 1, so it
// starts at 56, with gaps of 12 and 11. Deleting an index given twice removes one label.
const EditCase kEdits[] = {
    {"move", [](SheetDocument& d) { d.Move({0}, 40, -2); }, {{"A,1,10,4,", "A,1,50,2,"}}},
    {"move several", [](SheetDocument& d) { d.Move({0, 2}, 0, 8); },
     {{"A,1,10,4,", "A,1,10,12,"}, {"C,2,90,4,", "C,2,90,12,"}}},
    {"resize", [](SheetDocument& d) { d.SetBounds(1, {50, 4, 70, 41}); }, {{"い,1,50,4,34,40,", "い,1,50,4,70,41,"}}},
    {"snap to the grid", [](SheetDocument& d) { d.SnapToGrid({2}, 8); }, {{"C,2,90,4,34,40,", "C,2,88,8,40,40,"}}},
    {"align tops", [](SheetDocument& d) {
         // Label 1 is first put at top 9 so that the tops differ. The first index in the list is
         // the one aligned to: label 0 takes the 9, and label 1 does not go back to 4. The case
         // makes two steps of undo.
         d.SetBounds(1, {50, 9, 34, 40});
         d.AlignTo({1, 0}, edit::Align::kTop);
     },
     {{"A,1,10,4,", "A,1,10,9,"}, {"い,1,50,4,", "い,1,50,9,"}}},
    {"align right edges", [](SheetDocument& d) { d.AlignTo({2, 0}, edit::Align::kRight); }, {{"A,1,10,", "A,1,90,"}}},
    {"space evenly", [](SheetDocument& d) { d.Move({2}, 11, 0); d.Space({2, 0, 1}, edit::Axis::kHorizontal); },
     {{"い,1,50,", "い,1,56,"}, {"C,2,90,", "C,2,101,"}}},
    {"duplicate", [](SheetDocument& d) { d.Duplicate({1}, 4, 44); },
     {{"label_num=3", "label_num=4"},
      {"0x43\r\n", "0x43\r\nlabel3=い,1,54,48,34,40,0,1,0x42\r\n"},
      {"group2=しー\r\n", "group2=しー\r\nlabel3=いー\r\n"}}},
    {"copy and paste", [](SheetDocument& d) { d.Paste(d.Copy({0, 2}), 0, 50); },
     {{"label_num=3", "label_num=5"},
      {"0x43\r\n", "0x43\r\nlabel3=A,1,10,54,34,40,0,1,0x41\r\nlabel4=C,2,90,54,34,40,0,1,0x43\r\n"}}},
    {"delete renumbers", [](SheetDocument& d) { d.Delete({0}); },
     {{"label_num=3", "label_num=2"},
      {"label0=A,1,10,4,34,40,0,1,0x41\r\nlabel1=い", "label0=い"},
      {"label2=C", "label1=C"},
      {"label1=いー", "label0=いー"}}},
    {"delete the one spoken", [](SheetDocument& d) { d.Delete({1, 1}); },
     {{"label_num=3", "label_num=2"},
      {"label1=い,1,50,4,34,40,0,1,0x42\r\n", ""},
      {"label2=C", "label1=C"},
      {"label1=いー\r\n", ""}}},
    {"add a label", [](SheetDocument& d) { d.AddLabel({0, 48, 60, 40}, Utf8ToCp932("新 規"), 3); },
     {{"label_num=3", "label_num=4"}, {"0x43\r\n", "0x43\r\nlabel3=\"新 規\",3,0,48,60,40,0,1\r\n"}}},
    {"caption with quotes and comma", [](SheetDocument& d) { d.SetCaption(0, "\"a,b\""); },
     {{"label0=A,", "label0=\"\"\"a,b\"\"\","}}},
    {"caption and last field both quoted", [](SheetDocument& d) {
         // Each of the two texts needs quotes for its blank, so the record would begin and end
         // with a quote. A Windows profile read takes off one such outer pair, hence the further
         // quote at both ends. With the caption alone quoted, as in the case above, the record
         // ends in a plain field and gets no extra pair.
         d.SetCaption(0, "x y");
         d.SetCommand(0, CmdTypeText, {"p q"});
     },
     {{"label0=A,1,10,4,34,40,0,1,0x41", "label0=\"\"x y\",1,10,4,34,40,0,2,212,\"p q\"\""}}},
    {"group", [](SheetDocument& d) { d.SetGroup(2, -1); }, {{"C,2,", "C,-1,"}}},
    {"font size", [](SheetDocument& d) { d.SetFontSize(1, 18); }, {{"34,40,0,1,0x42", "34,40,18,1,0x42"}}},
    {"kind to command", [](SheetDocument& d) { d.SetKind(0, kCommandLabel); }, {{"0,1,0x41", "0,2,0"}}},
    {"kind kept", [](SheetDocument& d) { d.SetKind(0, kKeysLabel); }, {}},
    {"keys", [](SheetDocument& d) { d.SetKeys(2, {0x10, 0x43}); }, {{"0,1,0x43", "0,1,0x10,0x43"}}},
    {"mouse action", [](SheetDocument& d) {
         // Kind and keys are separate edits: the first turns the kind field from 1 to 0, the
         // second replaces the old 0x43 as a whole. Key bytes are written as two hexadecimal
         // digits, so 3 becomes 0x03.
         d.SetKind(2, kMouseLabel);
         d.SetKeys(2, {3, 0xFB, 5});
     },
     {{"0,1,0x43", "0,0,0x03,0xFB,0x05"}}},
    {"command with a sheet file", [](SheetDocument& d) { d.SetCommand(1, CmdLoadSheet, {"kana.ini"}); },
     {{"0,1,0x42", "0,2,198,kana.ini"}}},
    {"command with keys", [](SheetDocument& d) {
         // Setting the command drops the old key 0x41, since the list of extras is empty. The key
         // set afterwards lands behind the code 17 and does not overwrite it, which a command
         // record needs to stay readable.
         d.SetCommand(0, CmdCtrlKeys, {});
         d.SetKeys(0, {0x43});
     },
     {{"0,1,0x41", "0,2,17,0x43"}}},
    {"spoken text changed", [](SheetDocument& d) { d.SetSpeech(1, Utf8ToCp932(" び ")); }, {{"label1=いー", "label1=\" び \""}}},
    {"spoken text added", [](SheetDocument& d) { d.SetSpeech(0, Utf8ToCp932("えー")); },
     {{"group2=しー\r\n", "group2=しー\r\nlabel0=えー\r\n"}}},
    {"spoken text removed", [](SheetDocument& d) { d.SetSpeech(1, ""); }, {{"label1=いー\r\n", ""}}},
    {"sheet caption", [](SheetDocument& d) { d.SetSheetKey("Caption", Utf8ToCp932("新")); }, {{"Caption=テスト", "Caption=新"}}},
    {"sheet key added", [](SheetDocument& d) { d.SetSheetKey("RepeatFire", "1"); },
     {{"label_num=3\r\n", "label_num=3\r\nRepeatFire=1\r\n"}}},
};

// Each row runs on a freshly opened document, so no row depends on the one before. Comparing bytes
// after undo and redo, not labels, also catches a lost comment, blank line or spelling of a
// number.
TEST(SheetDocumentTest, EveryEditChangesTheFileAsMeantAndUndoesToTheByte) {
    const std::string original = Utf8ToCp932(kSheet);
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        SheetDocument doc = Open(kSheet);
        ASSERT_FALSE(doc.IsModified());
        c.edit(doc);
        std::string expected = kSheet;
        // The replacements build on each other: in "delete renumbers" label2 may become label1
        // only after the first replacement has turned the old label1 into label0.
        for (const auto& [from, to] : c.changes) expected = Replace(expected, from, to);
        EXPECT_EQ(Cp932ToUtf8(doc.FileBytes()), expected);
        // A row whose changes leave the text equal to kSheet, such as "kind kept", expects both
        // flags to be false; the other rows expect both to be true.
        EXPECT_EQ(doc.IsModified(), expected != kSheet);
        EXPECT_EQ(doc.CanUndo(), expected != kSheet);
        // Kept before the undo loop, because the redo loop below must arrive at exactly these
        // bytes. Rows with two edits take two rounds of each loop.
        const std::string edited = doc.FileBytes();
        while (doc.CanUndo()) doc.Undo();
        EXPECT_EQ(doc.FileBytes(), original);
        EXPECT_FALSE(doc.IsModified());
        while (doc.CanRedo()) doc.Redo();
        EXPECT_EQ(doc.FileBytes(), edited);
    }
}

TEST(SheetDocumentTest, AnEditThatChangesNothingIsNoStepOfUndo) {
    SheetDocument doc = Open(kSheet);
    doc.Move({0}, 0, 0);
    doc.SetCaption(1, Utf8ToCp932("い"));
    // The key is spelt "Caption" in the file. Names of keys are matched without regard to case, so
    // this neither adds a second key nor respells the first.
    doc.SetSheetKey("caption", Utf8ToCp932("テスト"));
    // A single label is aligned to itself and so cannot move.
    doc.AlignTo({0}, edit::Align::kLeft);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.IsModified());
}

TEST(SheetDocumentTest, ANewEditDropsWhatCouldBeRedone) {
    SheetDocument doc = Open(kSheet);
    doc.Move({0}, 1, 0);
    doc.Undo();
    ASSERT_TRUE(doc.CanRedo());
    // Another label than the undone move, so the redo step could not be mistaken for this edit.
    // Keeping it would let a redo apply to a document it was not made from.
    doc.Move({1}, 1, 0);
    EXPECT_FALSE(doc.CanRedo());
}

TEST(SheetDocumentTest, EditsOfTheLabelsReadAsTheRecordSays) {
    SheetDocument doc = Open(kSheet);
    // Label 0 starts as a keys label with 0x41. Giving it a command changes its kind as well,
    // without a call of SetKind, and the two extras come back in the order given.
    doc.SetCommand(0, CmdLaunchAndLoad, {"calc.exe", "kana.ini"});
    const edit::EditLabel& label = doc.Label(0);
    EXPECT_EQ(label.Kind(), kCommandLabel);
    EXPECT_EQ(label.CommandCode(), CmdLaunchAndLoad);
    EXPECT_EQ(label.CommandExtras(), (std::vector<std::string>{"calc.exe", "kana.ini"}));
    EXPECT_EQ(doc.Label(2).Keys(), std::vector<std::uint8_t>{0x43});
    EXPECT_EQ(doc.Label(1).speech, Utf8ToCp932("いー"));
    EXPECT_EQ(doc.SheetKey("Caption"), Utf8ToCp932("テスト"));
}

// What the property pane shows in its program, sheet file and text boxes.
TEST(SheetDocumentTest, ACommandsExtrasAreReadWhereItsRecordHoldsThem) {
    using edit::EditLabel;
    using Extra = std::optional<std::string>;
    // An absent value means that the command has no such field, an empty one that it has the field
    // but the record gives nothing. The second row shows the difference: the launch-and-load
    // command with one extra has an empty sheet file, while its text is absent.
    const struct {
        std::int32_t code;
        std::vector<std::string> extras;
        Extra program, sheet, text;
    } cases[] = {
        {CmdLaunchAndLoad, {"calc.exe", "kana.ini"}, "calc.exe", "kana.ini", std::nullopt},
        {CmdLaunchAndLoad, {"calc.exe"}, "calc.exe", "", std::nullopt},
        {CmdLaunch, {"calc.exe"}, "calc.exe", std::nullopt, std::nullopt},
        {CmdLoadSheet, {"kana.ini"}, std::nullopt, "kana.ini", std::nullopt},
        {CmdSayText, {"a b"}, std::nullopt, std::nullopt, "a b"},
        {CmdShiftKeys, {"0x41"}, std::nullopt, std::nullopt, std::nullopt},
        {CmdQuit, {}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SheetDocument doc = Open(kSheet);
        // Extras are stored as given, whatever the command makes of them; the Shift keys row
        // passes "0x41", which none of the three text fields may claim.
        doc.SetCommand(0, c.code, c.extras);
        const EditLabel& label = doc.Label(0);
        EXPECT_EQ(label.Extra(CommandExtra::kCommandLine), c.program);
        EXPECT_EQ(label.Extra(CommandExtra::kSheetFile), c.sheet);
        EXPECT_EQ(label.Extra(CommandExtra::kText), c.text);
    }
    // A keys label is no command.
    EXPECT_EQ(Open(kSheet).Label(0).Extra(CommandExtra::kText), std::nullopt);
    // The slot number is read back as the text "2", not as a number, like the other extras.
    SheetDocument doc = Open(kSheet);
    doc.SetCommand(0, CmdPredict, {"2"});
    EXPECT_EQ(doc.Label(0).Extra(CommandExtra::kPredictionSlot), "2");
}

// The directory comes from the build as a macro. The settings file scankeys.ini lies among the
// samples and is left out, since it is not a sheet.
std::vector<std::string> SampleSheets() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(SCANKEYS_SAMPLES_DIR))
        if (entry.path().extension() == ".ini" && entry.path().filename() != "scankeys.ini")
            files.push_back(entry.path().string());
    // A directory is listed in no particular order; sorting makes runs and their traces
    // comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// Opened in binary so that CR LF and the bytes of any encoding arrive unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits at LF and leaves the CR on each line, so a changed line ending counts as a difference. A
// text ending in a line break yields a last empty piece: "a\r\nb\r\n" gives "a\r", "b\r" and "".
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    lines.push_back(text.substr(at));
    return lines;
}

TEST(SheetDocumentTest, EverySampleSheetComesBackByteForByteInEveryEncoding) {
    const auto files = SampleSheets();
    // Guards against a wrong or empty folder, with which the loop below would pass without having
    // opened a sheet.
    ASSERT_GE(files.size(), 6u);
    for (const std::string& file : files) {
        const std::string sjis = ReadAll(file);
        const std::string utf8 = Cp932ToUtf8(sjis);
        // The same text in Shift_JIS, in UTF-8 and in UTF-8 with a byte order mark. The document
        // must recognise each one and write it back in the same form, mark included.
        for (const std::string& bytes : {sjis, utf8, "\xEF\xBB\xBF" + utf8}) {
            SCOPED_TRACE(file);
            SheetDocument doc = SheetDocument::Open(bytes, file);
            EXPECT_TRUE(doc.LoadErrors().empty());
            EXPECT_GT(doc.Labels().size(), 0u);
            EXPECT_EQ(doc.FileBytes(), bytes);
            // Edited and taken back, too.
            doc.Move({0}, 5, 5);
            // Deleting renumbers the labels behind it and their spoken texts, which makes it the
            // harder of the two edits to take back. It needs a sheet of at least two labels.
            doc.Delete({1});
            // Two undos for two edits; one alone would leave label 0 five pixels off.
            doc.Undo();
            doc.Undo();
            EXPECT_EQ(doc.FileBytes(), bytes);
        }
    }
}

TEST(SheetDocumentTest, AMovedLabelChangesOnlyItsRecord) {
    for (const std::string& file : SampleSheets()) {
        SCOPED_TRACE(file);
        const std::string sjis = ReadAll(file);
        SheetDocument doc = SheetDocument::Open(sjis, file);
        const int last = static_cast<int>(doc.Labels().size()) - 1;
        // A copy, not a reference, because the fields before the move are still needed after it.
        const edit::EditLabel before = doc.Label(static_cast<std::size_t>(last));
        doc.Move({last}, 40, 0);
        const auto was = LinesOf(sjis), now = LinesOf(doc.FileBytes());
        // Must hold before the loop compares line by line, since it indexes both lists with one
        // counter.
        ASSERT_EQ(now.size(), was.size());
        std::vector<std::string> changed;
        for (std::size_t i = 0; i < was.size(); ++i)
            if (was[i] != now[i]) changed.push_back(now[i]);
        ASSERT_EQ(changed.size(), 1u);
        // Searching backwards from position 0 can match nowhere but at the start, so this tests a
        // prefix.
        EXPECT_EQ(changed[0].rfind("label" + std::to_string(last) + "=", 0), 0u) << changed[0];
        // Only the left edge: the other fields keep their spelling.
        std::vector<std::string> fields = before.fields;
        // The fields run caption, group, left, top and so on, which puts the left edge at index 2.
        fields[2] = std::to_string(before.Bounds().left + 40);
        EXPECT_EQ(doc.Label(static_cast<std::size_t>(last)).fields, fields);
    }
}

TEST(SheetDocumentTest, AnEmptySpokenTextIsKeptWhileItsLabelIsNotEdited) {
    const std::string text = "[def]\r\nlabel_num=2\r\n[labels]\r\nlabel0=A,1,0,0,9,9,0,1\r\nlabel1=B,1,20,0,9,9,0,1\r\n"
                             "[speech]\r\nlabel1=\r\n";
    // Label 1 has a spoken text key with an empty value. That is not the same as having no key,
    // and the file must keep it through edits of other labels.
    SheetDocument doc = SheetDocument::Open(text, "e.ini");
    doc.Move({0}, 4, 0);
    EXPECT_EQ(doc.FileBytes(), Replace(text, "A,1,0,", "A,1,4,"));
    // Label 1 becomes label 0, and its empty key is renamed with it. Dropping the key here would
    // change something the user did not edit.
    doc.Delete({0});
    EXPECT_EQ(doc.FileBytes(), "[def]\r\nlabel_num=1\r\n[labels]\r\nlabel0=B,1,20,0,9,9,0,1\r\n[speech]\r\nlabel0=\r\n");
}

TEST(SheetDocumentTest, EditsOfAUtf16FileAreSavedInUtf16) {
    for (const auto saved : {testing::Saved::kUtf16Le, testing::Saved::kUtf16Be, testing::Saved::kUtf8}) {
        SCOPED_TRACE(testing::NameOf(saved));
        // The text is given twice because UTF-8 and UTF-16 need different literals; the two must
        // say the same, or the comparison fails for one encoding alone.
        const std::string bytes = testing::SavedAs(saved, "[def]\r\nlabel_num=1\r\n[labels]\r\nlabel0=あ,1,0,0,9,9,0,1\r\n",
                                                   u"[def]\r\nlabel_num=1\r\n[labels]\r\nlabel0=あ,1,0,0,9,9,0,1\r\n");
        SheetDocument doc = SheetDocument::Open(bytes, "u.ini");
        EXPECT_EQ(doc.FileBytes(), bytes);
        // The caption is passed in Shift_JIS whatever the file's encoding; the document converts
        // it when it writes the bytes.
        doc.SetCaption(0, Utf8ToCp932("い"));
        EXPECT_EQ(doc.FileBytes(),
                  testing::SavedAs(saved, "[def]\r\nlabel_num=1\r\n[labels]\r\nlabel0=い,1,0,0,9,9,0,1\r\n",
                                   u"[def]\r\nlabel_num=1\r\n[labels]\r\nlabel0=い,1,0,0,9,9,0,1\r\n"));
    }
}

TEST(SheetDocumentTest, ANewSheetIsSavedAsUtf8WithAByteOrderMark) {
    SheetDocument doc = SheetDocument::New();
    EXPECT_EQ(doc.Encoding(), TextEncoding::kUtf8Bom);
    doc.AddLabel({0, 0, 40, 40}, Utf8ToCp932("あ"), 0);
    // The lines of the new sheet with an empty ID, followed by the first label. Adding it without
    // keys gives a record of kind 1 that ends there, and label_num counts it.
    EXPECT_EQ(doc.FileBytes(), "\xEF\xBB\xBF[def]\r\nID=\r\nCaption=新しいシート\r\nlabel_num=1\r\n\r\n[labels]\r\n"
                               "label0=あ,0,0,0,40,40,0,1\r\n");
}

TEST(SheetDocumentTest, ASheetWithErrorsOpensAsFarAsItLoads) {
    // Looks for part of a message at a given label, so other problems of the same sheet do not
    // disturb the test. The folder does not exist, and the panel is large enough to hold the
    // labels used here.
    auto has = [](const SheetDocument& doc, int label, const std::string& utf8) {
        for (const auto& p : doc.Problems("/nowhere/", {0, 0, 500, 300}))
            if (p.label == label && Cp932ToUtf8(p.text).find(utf8) != std::string::npos) return true;
        return false;
    };
    // A record that is not numbers opens as it is; the check names it.
    SheetDocument bad = Open("[def]\r\nlabel_num=2\r\n[labels]\r\nlabel0=A,1,0,0,9,9,0,1\r\nlabel1=B,x,20,0,9,9,0,1\r\n");
    ASSERT_EQ(bad.Labels().size(), 2u);
    EXPECT_EQ(bad.Label(1).Caption(), "B");
    EXPECT_TRUE(has(bad, 1, "'x' は整数ではありません"));

    // A missing record: the panel's failure label, which the file does not
    // get until it is edited.
    const std::string short_ = Utf8ToCp932("[def]\r\nlabel_num=2\r\n[labels]\r\nlabel0=A,1,0,0,9,9,0,1\r\n");
    // label_num promises two records and the file has one. The document still shows two labels, so
    // that the indices agree with label_num.
    SheetDocument missing = SheetDocument::Open(short_, "m.ini");
    ASSERT_EQ(missing.Labels().size(), 2u);
    EXPECT_EQ(Cp932ToUtf8(missing.Label(1).Caption()), "読み込み失敗");
    EXPECT_TRUE(has(missing, 1, "label1 がファイルにありません"));
    missing.Move({0}, 100, 0);
    EXPECT_EQ(missing.FileBytes(), Replace(short_, "A,1,0,", "A,1,100,"));
    // Editing the failure label itself makes it a real record. It stood at 10,10, so moving it
    // down by 100 writes left 10 and top 110, along with the key it carries.
    missing.Move({1}, 0, 100);
    EXPECT_EQ(Cp932ToUtf8(missing.FileBytes()),
              "[def]\r\nlabel_num=2\r\n[labels]\r\nlabel0=A,1,100,0,9,9,0,1\r\nlabel1=読み込み失敗,0,10,110,300,50,0,1,0x12\r\n");

    // A character Shift_JIS cannot hold stops the load, as in the panel; the
    // lines after it are kept all the same.
    const std::string utf8 = "[def]\r\nlabel_num=2\r\n[labels]\r\nlabel0=A,1,0,0,9,9,0,1\r\nlabel1=\xF0\x9F\x98\x80,1,0,0,9,9,0,1\r\n";
    // The emoji has no Shift_JIS form, so loading ends before label 1 with one error. Writing back
    // must still give the unreadable line, or saving would destroy it.
    SheetDocument cut = SheetDocument::Open(utf8, "cut.ini");
    EXPECT_EQ(cut.Labels().size(), 1u);
    ASSERT_EQ(cut.LoadErrors().size(), 1u);
    EXPECT_EQ(cut.FileBytes(), utf8);
}

TEST(SheetDocumentTest, ProblemsNameOverlapsLabelsOutsideThePanelAndTheCheckRules) {
    SheetDocument doc = Open(kSheet);
    const ui::Rect panel{0, 0, 200, 100};
    EXPECT_TRUE(doc.Problems("/nowhere/", panel).empty());
    // From left 10 to 40 with width 34 the label reaches 74, past the left edge 50 of label 1. The
    // overlap is reported once, at the lower index, with the other label named in the text.
    doc.Move({0}, 30, 0);   // onto label1
    // Its left edge becomes 190 and its right edge 224, beyond the panel's 200.
    doc.Move({2}, 100, 0);  // past the right edge
    doc.SetCommand(1, CmdSayText, {""});
    std::vector<std::pair<int, std::string>> found;
    for (const auto& p : doc.Problems("/nowhere/", panel)) found.emplace_back(p.label, Cp932ToUtf8(p.text));
    // The order is part of the expectation: the finding on the record comes first, then the
    // overlap, then the label outside the panel.
    EXPECT_EQ(found, (std::vector<std::pair<int, std::string>>{
                         {1, "入力または読み上げる文字がありません"},
                         {0, "label1 と重なっています"},
                         {2, "パネルからはみ出しています"}}));
}

TEST(SheetDocumentTest, SavingReplacesTheFileOrLeavesItAndSaysWhy) {
    TempDir dir;
    const std::string original = Utf8ToCp932(kSheet);
    dir.Write("t.ini", original);
    SheetDocument doc = SheetDocument::Open(original, dir.File("t.ini"));
    doc.Move({0}, 4, 0);
    ASSERT_TRUE(doc.IsModified());
    // FAIL inside the try returns from the test and throws nothing, so the handler sees just the
    // exception of Save.
    try {
        doc.Save(dir.File("missing/t.ini"));
        FAIL() << "saved into a folder that does not exist";
    } catch (const Exception& e) {
        EXPECT_EQ(Cp932ToUtf8(e.Message()), dir.File("missing/t.ini") + " に書き込めません");
    }
    // A failed save must not count as saved: the document stays modified, and the file it came
    // from keeps its old bytes.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(dir.Read("t.ini"), original);
    doc.Save(dir.File("t.ini"));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(dir.Read("t.ini"), doc.FileBytes());
    EXPECT_NE(dir.Read("t.ini"), original);
}

TEST(SheetDocumentTest, TheUsersScreenShowsTheScanOrderAndTheCostOfTheSheetAsItIsNow) {
    TempDir dir;  // the panel's folder, with no settings of its own
    SheetDocument doc = Open("[def]\r\nlabel_num=3\r\n[labels]\r\nlabel0=A,1,0,0,40,40,0,1,0x41\r\n"
                             "label1=B,1,40,0,40,40,0,1,0x42\r\nlabel2=C,2,0,40,40,40,0,1,0x43\r\n");
    // Moves B behind C in the scan order. A preview taken from the file's text instead would show
    // A and B as one group.
    doc.SetGroup(1, 3);  // not saved: the preview takes the sheet as edited
    const edit::Preview preview = edit::TryOnUserScreen(doc, dir.Path().string() + "/", "cab", 8);
    // Ticks with nothing highlighted are skipped and repeats in a row are joined, which leaves the
    // sequence of groups whatever number of ticks each one lasts.
    std::vector<std::vector<int>> groups;
    for (const auto& highlighted : preview.ticks)
        if (!highlighted.empty() && (groups.empty() || groups.back() != highlighted)) groups.push_back(highlighted);
    // Three groups and a fourth entry show the wrap from the last group to the first.
    ASSERT_GE(groups.size(), 4u) << edit::ScanOrderText(doc, preview);
    // Group by group, ascending and round again: A (1), C (2), B (3).
    const std::map<std::vector<int>, std::vector<int>> next = {{{0}, {2}}, {{2}, {1}}, {{1}, {0}}};
    for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
        // Checked before the lookup below, which would throw for a group that is not in the map.
        ASSERT_TRUE(next.count(groups[k])) << edit::ScanOrderText(doc, preview);
        EXPECT_EQ(groups[k + 1], next.at(groups[k])) << edit::ScanOrderText(doc, preview);
    }
    EXPECT_EQ(preview.costStatus, 0) << preview.cost;
    // The text "cab" uses each of the three labels once, hence three characters.
    EXPECT_NE(preview.cost.find("characters: 3\n"), std::string::npos) << preview.cost;
    // One round, a line a group.
    const std::string order = Cp932ToUtf8(edit::ScanOrderText(doc, preview));
    EXPECT_NE(order.find("拍目: C\r\n"), std::string::npos) << order;
    EXPECT_EQ(std::count(order.begin(), order.end(), '\n'), 3) << order;
}

TEST(SheetDocumentTest, EveryCommandOfThePanelHasAJapaneseName) {
    std::vector<std::int32_t> codes = {CmdShiftKeys, CmdCtrlKeys, CmdAltKeys};
    // Relies on the codes from CmdQuit to CmdPredict being consecutive; the three key commands lie
    // outside that range and are listed by hand. A command added inside the range is demanded here
    // without a change to the test.
    for (std::int32_t code = CmdQuit; code <= CmdPredict; ++code) codes.push_back(code);
    EXPECT_EQ(edit::CommandNames().size(), codes.size());
    for (const std::int32_t code : codes) {
        SCOPED_TRACE(code);
        // A code without a name is shown as a hexadecimal number, as the key 0x07 is below, so a
        // leading 0x gives the missing entry away.
        EXPECT_EQ(edit::NameOf(edit::CommandNames(), code).rfind("0x", 0), std::string::npos);
    }
    EXPECT_EQ(Cp932ToUtf8(edit::KeyName(0x0D)), "Enter (改行)");
    EXPECT_EQ(edit::KeyName(0x07), "0x07");
}

// The cursor move's distances, as the property pane shows and takes them.
TEST(SheetDocumentTest, TheDistancesOfACursorMoveAreTypedAsAcrossAndDown) {
    using Keys = std::vector<std::uint8_t>;
    // Each distance is held as one signed byte behind the key byte 0x25: -20 becomes 256 - 20 =
    // 236, or 0xEC, and -128 becomes 0x80. That bounds the input to -128 to 127. A text that does
    // not give exactly two such numbers yields no keys at all, not a partial record.
    const std::pair<const char*, std::optional<Keys>> typed[] = {
        {"10, -20", Keys{0x25, 10, 0xEC}},
        {"  -128 127 ", Keys{0x25, 0x80, 0x7F}},
        {"0,0", Keys{0x25, 0, 0}},
        {"0x10, 5", Keys{0x25, 0x10, 5}},
        {"128, 0", std::nullopt},   // beyond what the record holds
        {"5", std::nullopt},        // one distance
        {"1, 2, 3", std::nullopt},  // three
        {"a, 2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, keys] : typed) {
        SCOPED_TRACE(text);
        EXPECT_EQ(edit::MoveKeysFromText(text), keys);
    }
    EXPECT_EQ(edit::MoveDistancesText({0x25, 0xEC, 7}), "-20, 7");
    EXPECT_EQ(edit::MoveDistancesText({0x25}), "0, 0");  // a record that gives none moves by nothing
    // Both limits survive being shown and typed again, so opening and leaving the field cannot
    // alter a record.
    EXPECT_EQ(edit::MoveKeysFromText(edit::MoveDistancesText({0x25, 0x80, 0x7F})), (Keys{0x25, 0x80, 0x7F}));
}

}  // namespace
}  // namespace scankeys
