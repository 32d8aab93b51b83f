/*
 * Drives the sheet tool on files written to a temporary folder: first its check and report
 * functions, then simulated runs of the panel, and last whole command lines with their output and
 * exit status. Each fixture builds on the one before, from writing and checking sheets to adding
 * settings and runs to calling the command. A simulation takes a pattern of switch states, a
 * character a tick, and prints a line for each tick, which is parsed back for comparison. Labels
 * appear in those lines by index, so the order of the records in a sheet decides the expected
 * numbers.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include <chrono>

#include "app/main_window.h"
#include "base/text.h"
#include "platform/fake/fake_services.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"
#include "command_line.h"
#include "encoded_files.h"
#include "sheet_check.h"
#include "simulate.h"
#include "temp_dir.h"

namespace scankeys {
namespace {

using testing::TempDir;

// Each test gets a folder of its own, so sheets of the same name in different tests do not meet.
// Expected messages with a path are built from dir for the same reason.
class SheetToolTest : public ::testing::Test {
protected:
    // label_num follows from the number of records, so a test that wants a wrong count must write
    // the file itself. The def lines go in front of it and each must end in CR LF, or label_num
    // would run into the last of them. Writing a name again replaces the sheet.
    void Sheet(const std::string& file, const std::string& def, const std::vector<std::string>& records) {
        std::string text = "[def]\r\n" + def + "label_num=" + std::to_string(records.size()) + "\r\n[labels]\r\n";
        for (std::size_t i = 0; i < records.size(); ++i) text += "label" + std::to_string(i) + "=" + records[i] + "\r\n";
        dir.Write(file, Utf8ToCp932(text));
    }
    // The reports come in the order of the files, which matters: a sheet can be refused or fail
    // because of one checked before it. The folder is passed with a closing slash.
    std::vector<tool::SheetReport> Check(const std::vector<std::string>& files) {
        std::vector<std::string> paths;
        for (const auto& f : files) paths.push_back(dir.File(f));
        return tool::CheckSheets(paths, dir.Path().string() + "/");
    }
    TempDir dir;
};

TEST_F(SheetToolTest, ShowsARecordAsTheProgramReadsIt) {
    // The first record mixes a decimal and a hexadecimal key, shown as 65 and 66. Its font size 0
    // is shown as the sheet's 14, while the second record keeps its own 12. The second caption
    // holds a comma and so needs quotes.
    Sheet("a.ini", "ID=a\r\nCaption=あ行\r\n", {"あ,1,10,20,60,40,0,1,65,0x42", "\"x,y\",1,0,0,5,5,12,2,196,\"calc 1\",b.ini"});
    const std::string json = tool::ReportJson(Check({"a.ini"}));
    EXPECT_NE(json.find("\"status\":\"loaded\",\"id\":\"a\",\"name\":\"Sheeta\",\"caption\":\"あ行\",\"label_num\":2,"
                        "\"font\":{\"name\":\"ＭＳ Ｐゴシック\",\"size\":14,\"color\":0,\"bold\":false},"
                        "\"hi_color\":65535,\"normal_color\":16777215,"
                        "\"groups\":[{\"group\":1,\"labels\":[0,1]}]"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"index\":0,\"caption\":\"あ\",\"left\":10,\"top\":20,\"width\":60,\"height\":40,"
                        "\"font_size\":14,\"kind\":1,\"key_data\":[65,66],\"command_code\":0,\"command_line\":\"\","
                        "\"sheet_file\":\"\",\"speech\":\"あ\"}"),
              std::string::npos)
        << json;
    // The sheet file of a command is shown as a full path in the application folder, though the
    // record says just b.ini. The command line stays as written, without its quotes.
    EXPECT_NE(json.find("{\"index\":1,\"caption\":\"x,y\",\"left\":0,\"top\":0,\"width\":5,\"height\":5,"
                        "\"font_size\":12,\"kind\":2,\"key_data\":[],\"command_code\":196,\"command_line\":\"calc 1\","
                        "\"sheet_file\":\"" + dir.Path().string() + "/b.ini\",\"speech\":\"x,y\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"error\":null"), std::string::npos);
}

TEST_F(SheetToolTest, GroupsComeInAscendingOrder) {
    Sheet("g.ini", "ID=g\r\n", {"a,3,0,0,99,30,0,1", "b,1,0,0,99,30,0,1", "c,3,0,0,99,30,0,1", "d,7,0,0,99,30,0,1",
                                "e,-2,0,0,99,30,0,1"});
    const auto reports = Check({"g.ini"});
    using Groups = std::vector<std::pair<std::int32_t, std::vector<int>>>;
    // Negative groups come before positive ones, gaps in the numbering are skipped, and the labels
    // within a group keep the order of their records.
    EXPECT_EQ(reports[0].groups, (Groups{{-2, {4}}, {1, {1}}, {3, {0, 2}}, {7, {3}}}));
}

TEST_F(SheetToolTest, ErrorsAreShownAsTheErrorDisplayShowsThem) {
    // The caption A B has no quotes, so the blank ends it and B is read where the group number is
    // due.
    Sheet("b.ini", "ID=b\r\n", {"ok,1,0,0,99,30,0,1", "A B,1,10,20,60,40,0,1,65"});
    // Kind 2 calls for a command code behind it, but the record has eight fields, with indices 0
    // to 7; the read at index 8 is the error shown.
    Sheet("m.ini", "ID=m\r\n", {"K,1,1,1,99,30,0,2"});
    // The ID becomes part of a component name, and a blank is not allowed in one. This fault
    // belongs to the sheet and not to a record, so the report carries no label.
    Sheet("n.ini", "ID=Page 2\r\n", {"x,1,0,0,99,30,0,1"});
    const auto reports = Check({"b.ini", "m.ini", "n.ini"});
    EXPECT_EQ(Cp932ToUtf8(*reports[0].error), "'B' は整数ではありません.");
    EXPECT_EQ(reports[0].errorLabel, 1);
    EXPECT_EQ(Cp932ToUtf8(*reports[1].error), "リストのインデックスが範囲を超えています (8)");
    EXPECT_EQ(reports[1].errorLabel, 0);
    EXPECT_EQ(Cp932ToUtf8(*reports[2].error), "コンポーネント名に ''SheetPage 2'' は使えません.");
    EXPECT_FALSE(reports[2].errorLabel.has_value());
    EXPECT_NE(tool::ReportJson(reports).find("\"error\":{\"message\":\"'B' は整数ではありません.\",\"label\":1}"),
              std::string::npos);
    EXPECT_EQ(tool::ExitStatus(reports), 1);
}

TEST_F(SheetToolTest, RefusalsAndTheExitStatus) {
    Sheet("a.ini", "ID=abc\r\n", {"x,1,0,0,99,30,0,1"});
    Sheet("z.ini", "ID=z\r\n", {});
    EXPECT_EQ(tool::ExitStatus(Check({"a.ini"})), 0);
    // The second a.ini is refused as a repeat and z.ini for having no labels. A refusal gives the
    // exit status 2, where an error gives 1.
    auto reports = Check({"a.ini", "a.ini", "z.ini"});
    EXPECT_EQ(reports[1].status, "refused");
    EXPECT_EQ(reports[2].status, "refused");
    EXPECT_EQ(tool::ExitStatus(reports), 2);
    // The IDs abc and ABC differ as texts but clash as component names, which ignore case. This is
    // an error of loading, not a refusal, hence the status 1 below.
    Sheet("u.ini", "ID=ABC\r\n", {"x,1,0,0,99,30,0,1"});
    reports = Check({"a.ini", "u.ini"});
    EXPECT_EQ(Cp932ToUtf8(*reports[1].error), "コンポーネント名 SheetABC はすでに使われています.");
    EXPECT_EQ(tool::ExitStatus(reports), 1);
}

// Notepad's encodings: the same sheet saved in each shows the same.
TEST_F(SheetToolTest, TheSameSheetInEveryEncodingShowsTheSame) {
    // In Shift_JIS the character 表 ends in the byte 0x5C, which is also the backslash. It stands
    // in a caption and in a file name, where a byte-wise reader would go wrong.
    const std::string utf8 = "[def]\r\nID=jp\r\nCaption=あ行\r\nFontName=ＭＳ Ｐゴシック\r\nlabel_num=2\r\n[labels]\r\n"
                             "label0=あ,1,10,20,60,40,0,1,65\r\nlabel1=\"表 ～\",2,0,0,99,30,0,2,198,表.ini\r\n";
    // The same sheet as a UTF-16 literal; a change to one of the two must be made in the other.
    const std::u16string utf16 = u"[def]\r\nID=jp\r\nCaption=あ行\r\nFontName=ＭＳ Ｐゴシック\r\nlabel_num=2\r\n[labels]\r\n"
                                 u"label0=あ,1,10,20,60,40,0,1,65\r\nlabel1=\"表 ～\",2,0,0,99,30,0,2,198,表.ini\r\n";
    dir.Write("s.ini", Utf8ToCp932(utf8));
    // The Shift_JIS report is the measure for the others. They are written under the same file
    // name because the report contains the path.
    const std::string shiftJis = tool::ReportJson(Check({"s.ini"}));
    EXPECT_NE(shiftJis.find("\"caption\":\"表 ～\""), std::string::npos) << shiftJis;
    for (testing::Saved saved :
         {testing::Saved::kUtf8, testing::Saved::kUtf8Bom, testing::Saved::kUtf16Le, testing::Saved::kUtf16Be}) {
        dir.Write("s.ini", testing::SavedAs(saved, utf8, utf16));
        const auto reports = Check({"s.ini"});
        EXPECT_EQ(tool::ReportJson(reports), shiftJis) << testing::NameOf(saved);
        EXPECT_EQ(tool::ExitStatus(reports), 0);
    }
}

TEST_F(SheetToolTest, ACharacterShiftJisCannotHoldIsAnError) {
    dir.Write("e.ini", "[def]\nID=e\nCaption=e\nlabel_num=2\nFontName=a\nFontColor=0\nFontSize=9\nFontBold=0\nHiColor=0\n"
                       "NormalColor=0\n[labels]\nlabel0=a,1,0,0,99,30,0,1\nlabel1=caf\xC3\xA9 \xE3\x81\x82,1,0,0,99,30,0,1\n");
    const auto reports = Check({"e.ini"});
    EXPECT_EQ(reports[0].status, "error");
    EXPECT_EQ(Cp932ToUtf8(*reports[0].error), dir.File("e.ini") + " の 13 行目にシフトJISで表せない文字があります.");
    EXPECT_EQ(reports[0].errorLabel, 1);
    EXPECT_EQ(reports[0].groups.size(), 1u);  // label0 loaded
    EXPECT_EQ(tool::ExitStatus(reports), 1);
    EXPECT_NE(tool::ReportText(reports).find("13 行目にシフトJISで表せない文字があります. (record label1)"), std::string::npos)
        << tool::ReportText(reports);
}

// label_num 2147483647 with one record once allocated labels until the
// process died; now it is an error of that record, at once.
TEST_F(SheetToolTest, AHugeLabelNumIsAnErrorAtOnce) {
    // The count is compared with the records that are really there, one in this file, and not
    // merely tested for being a positive number.
    dir.Write("h.ini", "[def]\nID=h\nlabel_num=2147483647\n[labels]\nlabel0=a,1,0,0,99,30,0,1\n");
    const auto started = std::chrono::steady_clock::now();
    const auto reports = Check({"h.ini"});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(reports[0].status, "error");
    EXPECT_EQ(Cp932ToUtf8(*reports[0].error),
              dir.File("h.ini") + " の label_num 2147483647 はラベルの数 1 を大きく超えています.");
    EXPECT_EQ(reports[0].errorLabel, 1);
    // Label 0 and an entry for label 1, the record in error. The number of entries stays tied to
    // the file and not to label_num.
    EXPECT_EQ(reports[0].labels.size(), 2u);
    EXPECT_EQ(tool::ExitStatus(reports), 1);
    // Not a timing goal: a guard against making labels one by one up to 2^31.
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(SheetToolTest, SpokenTextsComeFromSectionSpeechAndStrayKeysAreReported) {
    // The groups are 1, -2 and 3, with labels 0 to 3; these decide which of the keys below name
    // something.
    Sheet("s.ini", "ID=s\r\n", {"あ,1,0,0,99,30,0,1,65", "BS,1,0,0,99,30,0,1,8", "x,-2,0,0,99,30,0,1,88", "y,3,0,0,99,30,0,1,89"});
    // Names match without regard to case, so Label1 and GROUP3 count, but the number must be spelt
    // plainly: label01, group03 and group-0 name nothing. label4 and group7 are well formed and
    // have no counterpart in the sheet. An empty label0 still names a label and is not stray.
    dir.Write("s.ini", dir.Read("s.ini") +
                           Utf8ToCp932("[speech]\r\nLabel1=バックスペース\r\nlabel0=\r\nlabel01=a\r\nlabel4=b\r\n"
                                       "group-2=マイナス二\r\nGROUP3=三\r\ngroup03=c\r\ngroup7=d\r\nlabel-1=e\r\n"
                                       "group-0=f\r\nnote=g\r\n"));
    const auto reports = Check({"s.ini"});
    ASSERT_EQ(reports[0].status, "loaded");
    std::vector<std::string> speech;
    for (const auto& label : reports[0].labels) speech.push_back(Cp932ToUtf8(label.speech));
    // An empty value is no spoken text: the caption is said.
    EXPECT_EQ(speech, (std::vector<std::string>{"あ", "バックスペース", "x", "y"}));
    // Stray keys are listed in the order of the file and in its spelling, so each can be found
    // there.
    EXPECT_EQ(reports[0].straySpeechKeys,
              (std::vector<std::string>{"label01", "label4", "group03", "group7", "label-1", "group-0", "note"}));
    // Stray keys alone give the status 1, although the sheet loads and its status says so.
    EXPECT_EQ(tool::ExitStatus(reports), 1);
    const std::string file = dir.File("s.ini");
    EXPECT_EQ(tool::ReportText(reports), file + ": loaded \"未定義\" (Sheets), 4 label(s) in 3 group(s)\n" +  //
                                             file + ": [speech] label01 names no label or group\n" +  //
                                             file + ": [speech] label4 names no label or group\n" +  //
                                             file + ": [speech] group03 names no label or group\n" +  //
                                             file + ": [speech] group7 names no label or group\n" +  //
                                             file + ": [speech] label-1 names no label or group\n" +  //
                                             file + ": [speech] group-0 names no label or group\n" +  //
                                             file + ": [speech] note names no label or group\n");
    const std::string json = tool::ReportJson(reports);
    EXPECT_NE(json.find("\"sheet_file\":\"\",\"speech\":\"バックスペース\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("],\"stray_speech_keys\":[\"label01\",\"label4\",\"group03\",\"group7\",\"label-1\","
                        "\"group-0\",\"note\"],\"error\":null}"),
              std::string::npos)
        << json;

    // The group names, as the panel says them.
    FakeServices services;
    ui::HeadlessBackend backend;
    ui::Application app(backend, "scankeys");
    // The form is laid out without starting the program. It needs the services, backend and
    // application made before it, and these must outlive it, which the order of the declarations
    // ensures.
    TForm1 form(nullptr, services, dir.File("scankeys.exe"), TForm1::Creation::kLayoutOnly);
    auto* sheet = new UTabSheet(&form, form.PageControl1);
    // Loading returns the number of labels. The group texts belong to the loaded sheet and are not
    // part of the report, so the sheet is loaded a second time here.
    ASSERT_EQ(LoadSheet(*sheet, file, form, form.AppDir), 4);
    std::vector<std::string> groups;
    for (auto group = sheet->GroupMap.cbegin(); group != sheet->GroupMap.cend(); ++group)
        groups.push_back(Cp932ToUtf8(sheet->GroupTextToSay(group)));
    // A group without a text of its own is said by the captions of its labels: "あ BS", although
    // label 1 has the spoken text バックスペース. That text is for the label alone.
    EXPECT_EQ(groups, (std::vector<std::string>{"マイナス二", "あ BS", "三"}));
}

TEST_F(SheetToolTest, TextAndSayLabelsShowTheirTextsAndAnEmptyOneIsNamed) {
    // Codes 212 and 213 take a text as their one extra. The comma in the first is kept by the
    // quotes; the third is an empty pair of quotes, which is a text of no length and not a missing
    // field.
    Sheet("t.ini", "ID=t\r\n", {"ok,1,0,0,99,30,0,2,212,\"ok, then\"", "yes,1,0,0,99,30,0,2,213,はい", "x,1,0,0,99,30,0,2,212,\"\"",
                                 "a,1,0,0,99,30,0,1,65"});
    const auto reports = Check({"t.ini"});
    ASSERT_EQ(reports[0].status, "loaded");
    // The sheet loads, since an empty text can be fired without harm, but the label is named and
    // the exit status becomes 1.
    EXPECT_EQ(reports[0].emptyTexts, std::vector<int>{2});
    EXPECT_EQ(tool::ExitStatus(reports), 1);
    const std::string file = dir.File("t.ini");
    EXPECT_EQ(tool::ReportText(reports), file + ": loaded \"未定義\" (Sheett), 4 label(s) in 1 group(s)\n" +  //
                                             file + ": label2 has no text to type or say\n");
    const std::string json = tool::ReportJson(reports);
    EXPECT_NE(json.find("\"speech\":\"ok\",\"text\":\"ok, then\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"speech\":\"yes\",\"text\":\"はい\"}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"speech\":\"a\"}"), std::string::npos) << "no text on other labels: " << json;
}

// A caption wider or taller than its label at the label's font size is
// named (labels/caption_fit.h); a prediction slot shrinks its word instead.
TEST_F(SheetToolTest, CaptionsThatDoNotFitTheirLabelAreNamed) {
    // A full-width character is 16 pixels wide at 12 points, so five make 80 in a box of 77. The
    // ten characters of the prediction slot would need 160 and are passed over. "Shift" breaks
    // into three lines in its narrow box: 3 x 19.2 = 57.6, more than the height of 40.
    Sheet("f.ini", "ID=f\r\n", {"ありがとう,1,0,0,77,30,12,1,65",   // 80 px wide at 12 points
                                 "はい,1,0,0,77,30,12,1,65",         //
                                 "ありがとうございます,1,0,0,77,30,12,2,216,1",
                                 "長い文字,1,0,0,40,30,0,1,65",      // at the sheet's 14 points
                                 "Shift,1,0,0,20,40,12,1,65"});      // three lines of 19.2 px
    const auto reports = Check({"f.ini"});
    ASSERT_EQ(reports[0].status, "loaded");
    EXPECT_EQ(reports[0].captionsNotFitting, (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(tool::ExitStatus(reports), 1);
    const std::string file = dir.File("f.ini");
    EXPECT_EQ(tool::ReportText(reports),
              file + ": loaded \"未定義\" (Sheetf), 5 label(s) in 1 group(s)\n" +  //
                  file + ": label0 \"ありがとう\" does not fit its 77x30 box at 12 points: the panel cuts it off\n" +
                  file + ": label3 \"長い文字\" does not fit its 40x30 box at 14 points: the panel cuts it off\n" +
                  file + ": label4 \"Shift\" does not fit its 20x40 box at 12 points: the panel cuts it off\n");
    EXPECT_NE(tool::ReportJson(reports).find("\"captions_not_fitting\":[0,3,4]"), std::string::npos);
    // A label made to fit passes.
    Sheet("f.ini", "ID=f\r\n", {"ありがとう,1,0,0,80,30,12,1,65"});
    // Exactly 80 pixels for a caption of 80: equal counts as fitting.
    EXPECT_EQ(tool::ExitStatus(Check({"f.ini"})), 0);
}

TEST_F(SheetToolTest, ASheetWithoutStrayKeysIsAsBeforeAndACutSpeechSectionIsAnError) {
    Sheet("a.ini", "ID=a\r\n", {"a,1,0,0,99,30,0,1,65"});
    // Appended to the sheet already written, because Sheet itself writes no section for spoken
    // texts.
    dir.Write("a.ini", dir.Read("a.ini") + "[speech]\r\nlabel0=ei\r\ngroup1=one\r\n");
    auto reports = Check({"a.ini"});
    EXPECT_EQ(tool::ExitStatus(reports), 0);
    // The list is left out of the report when it would be empty, so the output for sheets without
    // such keys does not change.
    EXPECT_EQ(tool::ReportJson(reports).find("stray_speech_keys"), std::string::npos);
    EXPECT_EQ(reports[0].labels[0].speech, "ei");
    // A character Shift_JIS cannot hold in section "speech": the labels are
    // kept, and the error names the line, as elsewhere in the file.
    // Every key of section "def" is there, RepeatFire too, so that it is
    // section "speech" that cannot be read.
    dir.Write("c.ini", "[def]\nID=c\nCaption=c\nlabel_num=1\nFontName=a\nFontColor=0\nFontSize=9\nFontBold=0\n"
                       "HiColor=0\nNormalColor=0\nRepeatFire=1\n[labels]\nlabel0=a,1,0,0,99,30,0,1\n[speech]\n"
                       "group1=one\nlabel0=caf\xC3\xA9 \xE3\x81\x82\n");
    // The line counted is 16, the second in section "speech". The labels were read before that
    // section, so one of them is still in the report next to the error.
    reports = Check({"c.ini"});
    EXPECT_EQ(reports[0].status, "error");
    EXPECT_EQ(Cp932ToUtf8(*reports[0].error), dir.File("c.ini") + " の 16 行目にシフトJISで表せない文字があります.");
    EXPECT_EQ(reports[0].labels.size(), 1u);
}

// One simulated tick, as printed.
struct Tick {
    // highlighted holds the label indices as printed, such as "1,2", and events the quoted entries
    // as printed. Run fills this struct by position, so the order of the members must match the
    // order used there.
    std::string mode, highlighted, events;
    int bar = 0;
    std::string joystick;
    std::string page;  // the active page's index, or "null"
};

// Adds a settings file and runs of the panel to the sheets and checks of its base.
class SimulateTest : public SheetToolTest {
protected:
    // Groups 1, 2 and 3; group 2 has the keys A and B.
    void App(const std::string& global) {
        // By index g1 is label 0, A is 1, B is 2 and g3 is 3. Group 2 highlighted therefore reads
        // "1,2", and the group after it "3".
        Sheet("k.ini", "ID=k\r\n", {"g1,1,0,0,99,30,0,1,0x31", "A,2,0,0,99,30,0,1,0x41", "B,2,0,0,99,30,0,1,0x42",
                                    "g3,3,0,0,99,30,0,1,0x33"});
        // The given settings land directly behind the section's heading and must end in CR LF, or
        // the next heading would be swallowed by the last of them.
        dir.Write("scankeys.ini", "[global]\r\n" + global + "[Sheet]\r\nDefFile0=k.ini\r\n");
    }
    // Simulates the pattern and reads the printed lines back, one entry a tick. Each call starts
    // the panel anew from the settings, so nothing carries over between two runs in one test.
    std::vector<Tick> Run(const std::string& pattern) {
        // The panel may save settings as it runs; a simulation must leave the user's file alone,
        // so its bytes are compared afterwards.
        const std::string before = dir.Read("scankeys.ini");
        std::ostringstream out;
        EXPECT_EQ(tool::Simulate(dir.Path().string() + "/", pattern, out), 0);
        EXPECT_EQ(dir.Read("scankeys.ini"), before);  // never written
        std::vector<Tick> ticks;
        std::istringstream lines(out.str());
        // Has to match the whole line, so a field added, dropped or moved in the output fails here
        // first.
        const std::regex shape(
            "\\{\"tick\":(\\d+),\"mode\":\"(\\w+)\",\"page\":(\\d+|null),\"highlighted\":\\[([\\d,]*)\\],\"bar\":(\\d+),"
            "\"joystick\":\"([^\"]*)\",\"locks\":\\d+,\"touch\":(true|false),\"events\":\\[(.*)\\]\\}");
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            EXPECT_TRUE(std::regex_match(line, m, shape)) << line;
            // A line that did not match has been reported above; its groups are empty, and turning
            // them into numbers would throw.
            if (m.empty()) continue;
            EXPECT_EQ(std::stoul(m[1]), ticks.size() + 1);
            // Not in the order of the output: page comes third there and last here. The touch flag
            // is matched but not kept.
            ticks.push_back({m[2], m[4], m[8], std::stoi(m[5]), m[6], m[3]});
        }
        // One line for each character of the pattern. A run that closes the panel ends early, so
        // such a pattern must end at the press that closes.
        EXPECT_EQ(ticks.size(), pattern.size());
        return ticks;
    }
    // Tick number `tick` (1-based) of a run, as a case of a table expects it.
    static void ExpectTick(const std::vector<Tick>& ticks, std::size_t tick, const std::string& mode,
                           const std::string& highlighted, const std::string& events, const char* what) {
        // Leaves this helper when the run was too short, so the indexing below stays in range. It
        // does not end the calling test, which goes on with its next case.
        ASSERT_GE(ticks.size(), tick) << what;
        EXPECT_EQ(ticks[tick - 1].mode, mode) << what;
        EXPECT_EQ(ticks[tick - 1].highlighted, highlighted) << what;
        EXPECT_EQ(ticks[tick - 1].events, events) << what;
    }
    // from is an index and counts from 0: Bars(ticks, 4) starts at the fifth tick.
    static std::vector<int> Bars(const std::vector<Tick>& ticks, std::size_t from) {
        std::vector<int> bars;
        for (std::size_t i = from; i < ticks.size(); ++i) bars.push_back(ticks[i].bar);
        return bars;
    }
};

TEST_F(SimulateTest, TheDwellOnTheBar) {
    // The bar shows the ticks left as a whole percentage, rounded down: with a wait of 3, two left
    // give 66 and one gives 33. At 0 the scan is back at the groups.
    const struct {
        int wait;
        std::string idle;
        std::vector<int> bars;
    } cases[] = {{5, "00000", {80, 60, 40, 20, 0}}, {3, "000", {66, 33, 0}}, {1, "0", {0}}};
    for (const auto& c : cases) {
        App("Wait=" + std::to_string(c.wait) + "\r\n");
        // The first tick highlights group 2, the press at the second enters it on label 1, the
        // third steps to label 2 and the press at the fourth chooses it. Many patterns in these
        // tests begin this way.
        const auto ticks = Run("0101" + c.idle);  // group 2, its first label, then the second chosen
        ASSERT_EQ(ticks.size(), 4 + c.idle.size());
        EXPECT_EQ(ticks[3].bar, 100);
        EXPECT_EQ(Bars(ticks, 4), c.bars) << c.wait;
        EXPECT_EQ(ticks.back().mode, "ScanGroups");
        EXPECT_EQ(ticks.back().highlighted, "3");  // the group after the one used
    }
}

// Choosing that fires, where scanning resumes and a rest on the first
// label; group 2 (labels 1 and 2) is entered at the second tick, B chosen at
// the fourth.
TEST_F(SimulateTest, ChoosingFiresAndScanningResumesWhereTheSettingsSay) {
    // A press at tick 6 of "010101" fires the label chosen at tick 4, and with FireOnChoose the
    // choice at tick 4 fires already. For FirstItemWait the labels at ticks 3, 4 and 5 tell the
    // rest apart: 2, 1, 2 without one, 1, 2, 1 with one tick and 1, 1, 2 with two.
    const struct {
        const char* what;
        std::string global, pattern;
        std::size_t tick;  // 1-based
        std::string mode, highlighted, events;
    } cases[] = {
        {"the choice fires, and the label stays chosen", "FireOnChoose=1\r\n", "0101", 4, "ItemSelected", "2",
         "\"keydown 0x42\",\"keyup 0x42\""},
        {"each further press fires again", "FireOnChoose=1\r\n", "010101", 6, "ItemSelected", "2",
         "\"keydown 0x42\",\"keyup 0x42\""},
        {"without repeats the choice fires and scanning goes on", "FireOnChoose=1\r\nRepeatFire=0\r\n", "0101", 4,
         "ScanGroups", "3", "\"keydown 0x42\",\"keyup 0x42\""},
        {"after a firing: the next group", "RepeatFire=0\r\n", "010101", 6, "ScanGroups", "3",
         "\"keydown 0x42\",\"keyup 0x42\""},
        {"after a firing: the first group", "RepeatFire=0\r\nResumeAt=1\r\n", "010101", 6, "ScanGroups", "0",
         "\"keydown 0x42\",\"keyup 0x42\""},
        {"after a firing: the same group", "RepeatFire=0\r\nResumeAt=2\r\n", "010101", 6, "ScanGroups", "1,2",
         "\"keydown 0x42\",\"keyup 0x42\""},
        {"after the dwell: the next group", "Wait=2\r\n", "010100", 6, "ScanGroups", "3", ""},
        {"after the dwell: the first group", "Wait=2\r\nResumeAt=1\r\n", "010100", 6, "ScanGroups", "0", ""},
        {"after the dwell: the same group", "Wait=2\r\nResumeAt=2\r\n", "010100", 6, "ScanGroups", "1,2", ""},
        {"without the rest the second label follows", "", "01000", 3, "ScanItems", "2", ""},
        {"a rest on the first label", "FirstItemWait=2\r\n", "01000", 4, "ScanItems", "1", ""},
        {"and then the second", "FirstItemWait=2\r\n", "01000", 5, "ScanItems", "2", ""},
        // A rest of one tick, which no round of two labels looks like.
        {"a one-tick rest on the first label", "FirstItemWait=1\r\n", "01000", 3, "ScanItems", "1", ""},
        {"and the second at the next tick", "FirstItemWait=1\r\n", "01000", 4, "ScanItems", "2", ""},
    };
    for (const auto& c : cases) {
        // Written again for each case, so no setting of the previous one remains.
        App(c.global);
        ExpectTick(Run(c.pattern), c.tick, c.mode, c.highlighted, c.events, c.what);
    }
}

// A label that loads a sheet, each alone in its group of the first page:
// a new sheet becomes the last page; a sheet whose name a page has already
// comes forward, with no second copy, and scanning goes on from its groups;
// a sheet its loading refuses leaves the first page active.
TEST_F(SimulateTest, ALabelNamingALoadedSheetBringsItForward) {
    // Indices and groups run in parallel: label 0 in group 1 loads b, label 1 in group 2 loads c,
    // label 2 in group 3 loads z. The number of idle ticks before the first press picks the label.
    Sheet("a.ini", "ID=a\r\n", {"b,1,0,0,99,30,0,2,198,b.ini", "c,2,0,0,99,30,0,2,198,c.ini", "z,3,0,0,99,30,0,2,198,z.ini"});
    Sheet("b.ini", "ID=b\r\n", {"b1,1,0,0,99,30,0,1,0x31", "b2,2,0,0,99,30,0,1,0x32"});
    Sheet("c.ini", "ID=c\r\n", {"c1,1,0,0,99,30,0,1,0x31"});
    Sheet("z.ini", "ID=z\r\n", {});
    // Two sheets at the start make a.ini page 0 and b.ini page 1, so a newly loaded sheet can be
    // told from them by page 2.
    dir.Write("scankeys.ini", "[global]\r\nSheets=2\r\n[Sheet]\r\nDefFile0=a.ini\r\nDefFile1=b.ini\r\n");
    // A press at tick 1 enters the first group, ticks 3 and 5 choose and fire. One idle tick in
    // front moves this to group 2 and firing at tick 6, two to group 3 and tick 7. On page 1
    // scanning goes on at group 2, label 1, and wraps to label 0 a tick later. The new page has
    // nothing highlighted yet, as its scan has not begun.
    const struct {
        const char* what;
        std::string pattern;
        std::size_t tick;  // the firing's, or one after it
        std::string mode, page, highlighted;
    } cases[] = {
        {"b, loaded at the start, comes forward on its next group", "10101", 5, "ScanGroups", "1", "1"},
        {"and its groups are scanned on: its first", "101010", 6, "ScanGroups", "1", "0"},
        {"c, not loaded, becomes the last page, its dwell on", "0101010", 6, "ItemSelected", "2", ""},
        {"z, refused (label_num 0), leaves the first page", "00101010", 7, "ItemSelected", "0", "2"},
    };
    for (const auto& c : cases) {
        const auto ticks = Run(c.pattern);
        ASSERT_GE(ticks.size(), c.tick) << c.what;
        EXPECT_EQ(ticks[c.tick - 1].mode, c.mode) << c.what;
        EXPECT_EQ(ticks[c.tick - 1].page, c.page) << c.what;
        EXPECT_EQ(ticks[c.tick - 1].highlighted, c.highlighted) << c.what;
    }
    // check: the sheet with those labels loads; naming a loaded sheet is no fault.
    const auto reports = Check({"a.ini"});
    // Checked alone, a.ini is judged by its own records: that z.ini would be refused when loaded
    // does not count against it.
    EXPECT_EQ(reports[0].status, "loaded");
    EXPECT_EQ(tool::ExitStatus(reports), 0) << tool::ReportText(reports);
}

// Pace, pause and the call bell, each the only label of a sheet: it is
// chosen at the fourth tick and fired at the sixth.
TEST_F(SimulateTest, PacePauseAndTheCallBell) {
    // The interval moves by TimerStep, 100 if not set, and is held between 200 and 10000: 300 -
    // 150 stops at 200, and 9950 + 100 at 10000. At the limit a further firing sends no timer
    // event, which the second case shows at tick 8. While paused or ringing, the next press is
    // used up by ending that state, so it neither enters a group nor fires again.
    const struct {
        const char* what;
        std::string global, code, pattern;
        std::size_t tick;
        std::string mode, highlighted, events;
    } cases[] = {
        {"faster", "Timer=400\r\n", "208", "010101", 6, "ItemSelected", "0", "\"timer 300\""},
        {"faster, down to the fastest", "Timer=300\r\nTimerStep=150\r\n", "208", "01010101", 8, "ItemSelected", "0",
         ""},
        {"faster stops at 200", "Timer=300\r\nTimerStep=150\r\n", "208", "010101", 6, "ItemSelected", "0",
         "\"timer 200\""},
        {"slower", "", "209", "010101", 6, "ItemSelected", "0", "\"timer 1100\""},
        {"slower stops at 10000", "Timer=9950\r\n", "209", "010101", 6, "ItemSelected", "0", "\"timer 10000\""},
        {"pause: nothing highlighted", "", "210", "010101", 6, "ScanGroups", "", "\"pause\""},
        {"nothing moves while paused", "", "210", "01010100", 8, "ScanGroups", "", ""},
        {"the next press resumes at the first group, and does nothing else", "", "210", "0101010001", 10,
         "ScanGroups", "0", "\"resume\""},
        {"the bell starts", "", "211", "010101", 6, "ItemSelected", "0", "\"bell on\""},
        {"ticks go on while it rings", "Wait=3\r\n", "211", "0101010", 7, "ItemSelected", "0", ""},
        {"the next press stops it, and does nothing else", "", "211", "01010101", 8, "ItemSelected", "0",
         "\"bell off\""},
    };
    for (const auto& c : cases) {
        // A sheet of one label has one group, so idle ticks leave it highlighted and the presses
        // at ticks 2, 4 and 6 reach it whatever the timing.
        Sheet("k.ini", "ID=k\r\n", {"c,1,0,0,99,30,0,2," + c.code});
        dir.Write("scankeys.ini", "[global]\r\n" + c.global + "[Sheet]\r\nDefFile0=k.ini\r\n");
        ExpectTick(Run(c.pattern), c.tick, c.mode, c.highlighted, c.events, c.what);
    }
}

// Quit asks once more: the command alone in group 2, entered at the second
// tick, chosen at the fourth and fired at the sixth (a second a tick); the
// next press within 5 s closes, in any mode, and does nothing else; a later
// one is the scanner's. A run ends with the close.
TEST_F(SimulateTest, QuitAsksOnceMoreAndTheNextPressWithinFiveSecondsCloses) {
    // The ticks are a second apart and asking happens at tick 6. With a wait of 2 the dwell ends
    // at tick 8 on group 3, and tick 9 wraps to group 1. A press at tick 10, four seconds after
    // the question, closes there. A press at tick 12 is six seconds after it and enters group 3,
    // highlighted since tick 11.
    const struct {
        const char* what;
        std::string global, pattern;
        std::size_t tick;
        std::string mode, highlighted, events;
    } cases[] = {
        {"quit asks", "", "010101", 6, "ItemSelected", "1", "\"confirm quit\""},
        {"the next press closes, and fires nothing", "", "01010101", 8, "ItemSelected", "1", "\"quit\""},
        {"within 5 s, from group scanning", "Wait=2\r\n", "0101010001", 10, "ScanGroups", "0", "\"quit\""},
        {"after 5 s the press enters a group", "Wait=2\r\n", "010101000001", 12, "ScanItems", "2", ""},
        {"QuitConfirm=0 quits at once", "QuitConfirm=0\r\n", "010101", 6, "ItemSelected", "1", "\"quit\""},
    };
    for (const auto& c : cases) {
        Sheet("k.ini", "ID=k\r\n", {"g1,1,0,0,9,9,0,1,0x31", "q,2,0,0,9,9,0,2,193", "g3,3,0,0,9,9,0,1,0x33"});
        dir.Write("scankeys.ini", "[global]\r\n" + c.global + "[Sheet]\r\nDefFile0=k.ini\r\n");
        ExpectTick(Run(c.pattern), c.tick, c.mode, c.highlighted, c.events, c.what);
    }
}

// A text label types its text as characters, a say label says it: each the
// only label of a sheet, fired at the sixth tick; a Shift lock does not
// change a text.
TEST_F(SimulateTest, TextAndSayLabels) {
    // global has a default, so most rows give three values. Saying a text gives two events, spoken
    // and shown; ShowSeconds=0 drops the second. An empty text still gives its event, with nothing
    // behind the word.
    const struct {
        const char* what;
        std::string record, events, global = "";
    } cases[] = {
        {"a text with a comma and a blank", "212,\"a, b\"", "\"type a, b\""},
        {"kana and punctuation", "212,ありがとう、またね", "\"type ありがとう、またね\""},
        {"say, and shown above the sheets", "213,\"はい、どうぞ\"", "\"say はい、どうぞ\",\"show はい、どうぞ\""},
        {"said, never shown", "213,\"はい、どうぞ\"", "\"say はい、どうぞ\"", "ShowSeconds=0\r\n"},
        {"an empty text types nothing", "212,\"\"", "\"type \""},
    };
    for (const auto& c : cases) {
        Sheet("k.ini", "ID=k\r\n", {"c,1,0,0,99,30,0,2," + c.record});
        dir.Write("scankeys.ini", "[global]\r\n" + c.global + "[Sheet]\r\nDefFile0=k.ini\r\n");
        // The label stays chosen after firing, so the mode and the highlight are the same for each
        // row and the events alone differ.
        ExpectTick(Run("010101"), 6, "ItemSelected", "0", c.events, c.what);
    }
}

// The message, as the panel keeps it once a sheet says or clears it: a key,
// a text with a comma and a blank, BS, kana through the IME (半/全, then
// "kanak": かな and a pending k), said, cleared. One label a group, with an
// empty group between, each chosen and fired by a press (FireOnChoose).
TEST_F(SimulateTest, TheMessageAsItIsWrittenSaidAndCleared) {
    // Firing goes straight on to the next group, and the idle tick before the next press moves one
    // further. The groups in between, with command 0, take up that step; without them every second
    // label would be passed over.
    const std::vector<std::string> records = {
        "a,1,0,0,99,30,0,1,0x41",     "-,2,0,0,99,30,0,2,0",  "t,3,0,0,99,30,0,2,212,\"b, c\"",
        "-,4,0,0,99,30,0,2,0",        "bs,5,0,0,99,30,0,1,0x08", "-,6,0,0,99,30,0,2,0",
        "kana,7,0,0,99,30,0,1,0x19,0x4B,0x41,0x4E,0x41,0x4B", "-,8,0,0,99,30,0,2,0",
        "say,9,0,0,99,30,0,2,214",    "-,10,0,0,99,30,0,2,0", "clear,11,0,0,99,30,0,2,215",
        "-,12,0,0,99,30,0,2,0"};
    Sheet("k.ini", "ID=k\r\n", records);
    dir.Write("scankeys.ini", "[global]\r\nFireOnChoose=1\r\nRepeatFire=0\r\n[Sheet]\r\nDefFile0=k.ini\r\n");
    // The first label fires at tick 3 and each further one four ticks later: 3, 7, 11, 15, 19 and
    // 23, which is the length of the pattern.
    const auto ticks = Run("10101010101010101010101");
    // The keys go out one by one as they stand in the record, and the message event follows once,
    // after the last of them.
    const std::string keys = "\"keydown 0x19\",\"keyup 0x19\",\"keydown 0x4B\",\"keyup 0x4B\",\"keydown 0x41\","
                             "\"keyup 0x41\",\"keydown 0x4E\",\"keyup 0x4E\",\"keydown 0x41\",\"keyup 0x41\","
                             "\"keydown 0x4B\",\"keyup 0x4B\",";
    // The message is what the panel believes has been written: BS takes one character off, so "ab,
    // c" becomes "ab, ", and the text typed by a label is added whole. Saying it leaves it as it
    // is.
    const struct {
        std::size_t tick;
        std::string events;
    } fired[] = {
        {3, "\"keydown 0x41\",\"keyup 0x41\",\"message a\""},
        {7, "\"type b, c\",\"message ab, c\""},
        {11, "\"keydown 0x08\",\"keyup 0x08\",\"message ab, \""},
        {15, keys + "\"message ab, かなk\""},
        {19, "\"say ab, かなk\",\"show ab, かなk\""},
        {23, "\"message k\""},  // the IME still holds k: the next letter goes on with it
    };
    // After a firing the filler group behind the label is highlighted. Its index is half the tick
    // less one: tick 7 fires label 2 and shows label 3.
    for (const auto& f : fired) ExpectTick(ticks, f.tick, "ScanGroups", std::to_string((f.tick - 1) / 2), f.events, "fired");
    // Nothing else happened on any other tick.
    std::size_t quiet = 0;
    // Counting the ticks without events and comparing with the rest makes sure that the table
    // lists each tick on which something was sent.
    for (const auto& tick : ticks) quiet += tick.events.empty();
    EXPECT_EQ(quiet, ticks.size() - std::size(fired));
}

// The prediction slots' words as they change: two letters, then the first
// slot taken; one label a group, with an empty group between.
TEST_F(SimulateTest, PredictionSlotsAsTheyChange) {
    // A word and its weight, parted by a tab, below a heading line. Among the words with "t" the
    // weights 100, 70 and 50 put "the" and "this" into the two slots and leave "they" out.
    dir.Write("dictionary-en.txt", "scankeys-dictionary 1 en\nan\t500\nthe\t100\nthis\t70\nthey\t50\n");
    Sheet("k.ini", "ID=k\r\n",
          {"t,1,0,0,99,30,0,1,0x54", "-,2,0,0,99,30,0,2,0", "h,3,0,0,99,30,0,1,0x48", "-,4,0,0,99,30,0,2,0",
           "p1,5,0,0,99,30,0,2,216,1", "-,6,0,0,99,30,0,2,0", "p2,7,0,0,99,30,0,2,216,2", "-,8,0,0,99,30,0,2,0"});
    dir.Write("scankeys.ini", "[global]\r\nFireOnChoose=1\r\nRepeatFire=0\r\n[Sheet]\r\nDefFile0=k.ini\r\n");
    const auto ticks = Run("101010101010101");
    // An event appears just for a slot whose word changed, so the second letter gives none. Taking
    // "the" after "th" types the rest and a blank, "e ". With nothing begun, words the user has
    // written lead, the latest first, which swaps the two slots at tick 15.
    const struct {
        std::size_t tick;
        std::string events;
    } fired[] = {
        {3, "\"keydown 0x54\",\"keyup 0x54\",\"predict 1 the\",\"predict 2 this\""},
        {7, "\"keydown 0x48\",\"keyup 0x48\""},  // "th": the same words
        {11, "\"type e \",\"predict 2 an\""},  // nothing typed: the user's "the", then the heaviest
        {15, "\"type an \",\"predict 1 an\",\"predict 2 the\""},  // the word written last first
    };
    for (const auto& f : fired) ExpectTick(ticks, f.tick, "ScanGroups", std::to_string((f.tick - 1) / 2), f.events, "fired");
}

TEST_F(SimulateTest, GroupsFromTheSecondAHeldSwitchAndTwoPresses) {
    App("");
    auto ticks = Run("0000");
    EXPECT_EQ(ticks[0].highlighted, "1,2");
    EXPECT_EQ(ticks[1].highlighted, "3");
    EXPECT_EQ(ticks[2].highlighted, "0");
    EXPECT_EQ(ticks[3].highlighted, "1,2");
    // Starts afresh, so the group entered is again group 2 and not the one the run above stopped
    // at.
    ticks = Run("0111");  // held: one press, then the labels step
    EXPECT_EQ(ticks[3].mode, "ScanItems");
    EXPECT_EQ(ticks[3].highlighted, "1");  // A, B, A
    // The released tick in between makes the second press count, and it also steps from A to B,
    // which is why B is chosen.
    ticks = Run("0101");  // down, up, down: two presses
    EXPECT_EQ(ticks[3].mode, "ItemSelected");
    EXPECT_EQ(ticks[3].highlighted, "2");
}

TEST_F(SimulateTest, FreezesWhileTheJoystickIsSilent) {
    App("");
    const auto ticks = Run("01010--0");
    // Ticks 5 to 8: the two silent ticks repeat the 80, and the count goes on from there to 60 as
    // if they had not passed.
    EXPECT_EQ(Bars(ticks, 4), (std::vector<int>{80, 80, 80, 60}));
    EXPECT_EQ(ticks[5].joystick, "ジョイスティック未接続");
    EXPECT_EQ(ticks[7].joystick, "ジョイスティック接続");
    EXPECT_EQ(ticks[6].mode, "ItemSelected");
}

TEST_F(SimulateTest, TheBeepComesBeforeTheKeys) {
    App("TouchOn=1\r\n");
    const auto ticks = Run("010101");
    // With no frequency or duration in the settings the beep is 880 for 20. The order of the
    // events is what matters: the sound must come before the first key goes down.
    EXPECT_EQ(ticks[5].events, "\"beep 880 20\",\"keydown 0x42\",\"keyup 0x42\"");
    EXPECT_EQ(ticks[3].events, "");
}


// The command line, as a person who sets up a panel runs it.
class CommandLineTest : public SimulateTest {
protected:
    // Hides the Run of the base class, which takes a pattern and parses ticks; tests of this class
    // get the exit status and read the text through Out. The arguments are taken by value because
    // DIR is replaced in them by the temporary folder.
    int Run(std::vector<std::string> args) {
        // Both streams are emptied first, so Out gives the text of the latest command alone.
        out.str("");
        err.str("");
        for (auto& arg : args)
            if (arg == "DIR") arg = dir.Path().string();
        return tool::RunCommand(args, out, err);
    }
    std::string Out() const { return out.str(); }
    std::ostringstream out, err;
};

TEST_F(CommandLineTest, CheckAnApplicationFolderReportsSettingsReadAsTheirDefault) {
    // One fault leads to another: Switch2Key repeats SwitchKey and is read as 0, which leaves no
    // second switch, so step scanning is turned back as well. Wait=0 gets no line, being a value
    // that is accepted.
    App("ScanMethod=1\r\nSwitchButton=33\r\nFirstWait=-1\r\nIgnoreRepeat=abc\r\nSwitchKey=13\r\nSwitch2Key=13\r\n"
        "Wait=0\r\n");
    const std::string file = dir.File("scankeys.ini");
    // The sheet loads without a fault; the notes on the settings alone make the status 1.
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    EXPECT_EQ(Out(), file + ": FirstWait=-1 read as 0: out of range 0-100\n" +  //
                         file + ": IgnoreRepeat=abc read as 0: not a number\n" +  //
                         file + ": SwitchButton=33 read as 1: out of range 1-32\n" +  //
                         file + ": Switch2Key=13 read as 0: the first switch has it already\n" +  //
                         file + ": ScanMethod=1 read as 0: step scanning needs a second switch "
                                "(Switch2Button, Switch2Key or Switch2Mouse)\n" +  //
                         dir.File("k.ini") + ": loaded \"未定義\" (Sheetk), 4 label(s) in 3 group(s)\n");
    EXPECT_EQ(Run({"show", "--json", "--app-dir", "DIR"}), 1);
    // Searching from position 0 tests that the output starts this way: the settings come before
    // the sheets, and their notes keep the order of the text report.
    EXPECT_EQ(Out().rfind("{\"settings\":{\"file\":\"" + file + "\",\"notes\":[{\"key\":\"FirstWait\",\"value\":\"-1\","
                          "\"read_as\":0,\"why\":\"out of range 0-100\"},", 0),
              0u)
        << Out();
    EXPECT_NE(Out().find("{\"key\":\"ScanMethod\",\"value\":\"1\",\"read_as\":0,\"why\":\"step scanning needs a "
                         "second switch (Switch2Button, Switch2Key or Switch2Mouse)\"}]},\"sheets\":[{\"file\":\"" +
                         dir.File("k.ini") + "\",\"status\":\"loaded\""),
              std::string::npos)
        << Out();
}

TEST_F(CommandLineTest, CheckReportsTheFirstSettingsOfTheFileLikeTheOthers) {
    App("Top=abc\r\nSwitchKey=256\r\n");
    const std::string file = dir.File("scankeys.ini");
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    // Each setting falls back to its own default, 650 for Top and 0 for SwitchKey, and the line
    // names the reason so that the two kinds of fault can be told apart.
    EXPECT_EQ(Out(), file + ": Top=abc read as 650: not a number\n" +  //
                         file + ": SwitchKey=256 read as 0: out of range 0-255\n" +  //
                         dir.File("k.ini") + ": loaded \"未定義\" (Sheetk), 4 label(s) in 3 group(s)\n");
}

TEST_F(CommandLineTest, CheckAnApplicationFolderAsTheProgramStartsFromIt) {
    // Every setting as written: the start-up sheets decide the exit status.
    Sheet("z.ini", "ID=z\r\n", {});
    // Three sheets are asked for and one is named. The values of ScanMethod and PressAtOnce are in
    // range, so no line about them may appear.
    dir.Write("scankeys.ini", "[global]\r\nSheets=3\r\nScanMethod=2\r\nPressAtOnce=1\r\n[Sheet]\r\nDefFile0=z.ini\r\n");
    // DefFile1 and DefFile2 default to 109.ini, which is missing: the panel
    // shows the failure sheet for the first, and the second would only be
    // refused as the same sheet.
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    // The line on the settings comes first, then one for each sheet in the order of loading. The
    // missing 109.ini appears once, because loading stops before it would be tried again.
    EXPECT_EQ(Out(), dir.File("scankeys.ini") + ": DefFile2 and every key after it are missing: each would load 109.ini "
                         "again, which is refused as the same sheet; the panel stops loading start-up sheets there\n" +
                         dir.File("z.ini") + ": refused: label_num is 0 or less\n" + dir.File("109.ini") +
                         ": not read (no such file): the panel shows the sheet \"未定義\" with the one label "
                         "\"読み込み失敗\", which sends Alt\n");
    App("");
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 0);
    // 64 stands for a command line that cannot be used, as distinct from 1 and 2, which speak
    // about the sheets.
    EXPECT_EQ(Run({"check"}), 64);  // neither a file nor a folder
}

TEST_F(CommandLineTest, ASheetsRepeatFireIsShownOnlyWhenItHasOne) {
    Sheet("r.ini", "ID=r\r\nRepeatFire=0\r\n", {"x,1,0,0,99,30,0,1"});
    Sheet("n.ini", "ID=n\r\n", {"x,1,0,0,99,30,0,1"});
    EXPECT_EQ(Run({"show", "--json", dir.File("r.ini"), dir.File("n.ini")}), 0);
    EXPECT_NE(Out().find("\"normal_color\":16777215,\"repeat_fire\":false,\"groups\""), std::string::npos) << Out();
    // Searches from the second sheet's name onward, which works because r.ini was given first. A
    // sheet without the key must not show the default as if it had been written.
    EXPECT_EQ(Out().find("repeat_fire", Out().find("n.ini")), std::string::npos);
}

// Report lines of a simulation, each reduced to its time, its cause, its
// mode, what is highlighted and what was sent.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // Time and cause are optional, since a run by plain pattern prints neither. Their places stay
    // empty in the result, which is why such expected lines begin with two blanks.
    const std::regex shape(
        "\\{\"tick\":\\d+,(?:\"ms\":(\\d+),)?(?:\"cause\":\"(\\w+)\",)?\"mode\":\"(\\w+)\",\"page\":\\d+,"
        "\"highlighted\":\\[([\\d,]*)\\],\"bar\":\\d+,\"joystick\":\"[^\"]*\",\"locks\":\\d+,\"touch\":\\w+,"
        "\"events\":\\[(.*)\\]\\}");
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, shape)) << line;
        // The five parts are time, cause, mode, the labels in brackets and the events, joined by
        // blanks. A tick without events therefore ends in a blank after the bracket.
        if (!m.empty()) lines.push_back(m.str(1) + " " + m.str(2) + " " + m.str(3) + " [" + m.str(4) + "] " + m.str(5));
    }
    return lines;
}

TEST_F(CommandLineTest, CheckAnApplicationFolderWithSpeech) {
    // The rate is one below the lowest allowed. The volume 100 is accepted and gets no line.
    App("Speech=1\r\nSpeechRate=-11\r\nSpeechVolume=100\r\n");
    const std::string file = dir.File("scankeys.ini");
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    EXPECT_EQ(Out(), file + ": SpeechRate=-11 read as 0: out of range -10 to 10\n" +  //
                         file + ": Speech=1: whether a voice can be made is known only on Windows "
                                "(scankeys-sheet.exe check)\n" +
                         dir.File("k.ini") + ": loaded \"未定義\" (Sheetk), 4 label(s) in 3 group(s)\n");
    App("Speech=1\r\n");
    // A voice that cannot be tested is no fault: the line is printed, but the status stays 0. In
    // the first run it was the rate that made it 1.
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 0);  // here it cannot be told
    EXPECT_EQ(Run({"show", "--json", "--app-dir", "DIR"}), 0);
    // Null stands for "not known here", apart from true and false, which a build that can make a
    // voice reports.
    EXPECT_EQ(Out().rfind("{\"settings\":{\"file\":\"" + file + "\",\"notes\":[],\"speech\":{\"voice_made\":null,"
                          "\"text\":\"whether a voice can be made is known only on Windows (scankeys-sheet.exe check)\"}},",
                          0),
              0u)
        << Out();
    // Without Speech, as before.
    App("SpeechRate=3\r\n");
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 0);
    // Even with a SpeechRate in the file nothing is said about speech, since it is switched off
    // and no voice would be made.
    EXPECT_EQ(Out().find("Speech"), std::string::npos);
}

TEST_F(CommandLineTest, WhatCheckSaysOfEachAnswerOfTheSpeechApi) {
    // As the Windows build reports them.
    const struct {
        // Holds the outcome, the name of the voice and the detail of a failure. When no installed
        // voice matches, the name is the one asked for, and it does not appear in the line.
        SpeechStart voice;
        std::string line;
        int status;
    } cases[] = {
        {{SpeechStart::kVoiceMade, Utf8ToCp932("Microsoft Haruka Desktop - Japanese"), ""},
         "the voice is Microsoft Haruka Desktop - Japanese", 0},
        {{SpeechStart::kNoSpeechApi, "", "CoCreateInstance(SpVoice): 0x80040154"},
         "no voice: the speech API (SAPI 5) cannot be reached (CoCreateInstance(SpVoice): 0x80040154); "
         "the panel scans silently", 1},
        {{SpeechStart::kNoVoice, "", ""}, "no voice: no voice is installed; the panel scans silently", 1},
        {{SpeechStart::kVoiceMissing, "Ichiro", ""},
         "no voice: no installed voice has that SpeechVoice in its name; the panel scans silently", 1},
        {{SpeechStart::kVoiceRefused, "Sam", "ISpVoice::SetRate: 0x80004001"},
         "no voice: the voice would not speak (ISpVoice::SetRate: 0x80004001); the panel scans silently", 1},
    };
    for (const auto& c : cases) {
        // Filled by hand, with no sheets beside it, so the status and the text depend on the voice
        // alone. No notes are set, which gives the line "read as written".
        tool::SettingsReport settings;
        settings.file = "scankeys.ini";
        settings.speech = true;
        settings.voice = c.voice;
        EXPECT_EQ(tool::ReportText(settings, {}), "scankeys.ini: read as written\nscankeys.ini: Speech=1: " + c.line + "\n");
        EXPECT_EQ(tool::ExitStatus(settings, {}), c.status) << c.line;
        // The same split as the exit status: a voice made is 0 and true, each of the four failures
        // is 1 and false.
        EXPECT_NE(tool::ReportJson(settings, {}).find(std::string("\"voice_made\":") +
                                                      (c.status == 0 ? "true" : "false")),
                  std::string::npos);
    }
}

TEST_F(CommandLineTest, SimulateSaysWhatIsSpoken) {
    App("Speech=1\r\n");
    // Added after App, which writes k.ini anew each time. The second half of the test calls App
    // again and so loses this section, and its group 3 is said by its caption g3.
    dir.Write("k.ini", dir.Read("k.ini") + Utf8ToCp932("[speech]\r\nlabel1=エー\r\ngroup3=さん\r\n"));
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--switch", "010101"}), 0);
    // Group 2 has no text of its own and is said by its captions, A B. Label 1 then uses its
    // spoken text エー. Choosing says the label again, while the idle tick after it and the firing
    // say nothing.
    EXPECT_EQ(Lines(Out()), (std::vector<std::string>{
                                "  ScanGroups [1,2] \"speak A B\"", "  ScanItems [1] \"speak エー\"",
                                "  ScanItems [2] \"speak B\"", "  ItemSelected [2] \"speak B\"", "  ItemSelected [2] ",
                                "  ItemSelected [2] \"keydown 0x42\",\"keyup 0x42\""}));
    App("Speech=1\r\nWait=1\r\n");
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--switch", "0010"}), 0);
    // A group of one label stays on that label, but the step counts as a new highlight and is said
    // again at the fourth tick.
    EXPECT_EQ(Lines(Out()), (std::vector<std::string>{"  ScanGroups [1,2] \"speak A B\"", "  ScanGroups [3] \"speak g3\"",
                                                      "  ScanItems [3] \"speak g3\"", "  ScanItems [3] \"speak g3\""}));
}

TEST_F(CommandLineTest, SimulateTwoSwitches) {
    // Step scanning with no second switch in the settings: the simulation's own.
    App("ScanMethod=1\r\n");
    // A step, enter, choose with both down, fire.
    const std::vector<std::string> stepped{"  ScanGroups [1,2] ", "  ScanGroups [1,2] ", "  ScanItems [1] ",
                                           "  ScanItems [1] ", "  ItemSelected [1] ", "  ItemSelected [1] ",
                                           "  ItemSelected [1] \"keydown 0x41\",\"keyup 0x41\""};
    // The digits tell which switches are down: 1 the first, 2 the second, 3 both, 0 neither. The
    // first steps and the second acts, so idle ticks move nothing. At the 3 both go down together,
    // and the label highlighted at that moment is the one chosen.
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--switch", "1020302"}), 0);
    EXPECT_EQ(Lines(Out()), stepped);
    // Its second switch a key: the same.
    App("ScanMethod=1\r\nSwitch2Key=13\r\n");
    // The settings now name a second switch themselves; the pattern must drive it in the same way
    // as the one the simulation had to supply.
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--switch", "1020302"}), 0);
    EXPECT_EQ(Lines(Out()), stepped);
    // Timed, and acted on at once.
    App("ScanMethod=1\r\nSwitchKey=32\r\nPressAtOnce=1\r\n");
    // Each range is a press and its release in milliseconds. The first switch steps at 300; the
    // second enters at 600, chooses at 700 and fires at 900. The press at 2500 lies beyond the end
    // of the run and must leave no line.
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--taps", "300-350,2500-2600", "--taps2", "600-650,700-750,900-950",
                   "--until", "1950"}),
              0);
    // The one tick comes at 1900, a full second after the press at 900, because a press starts the
    // timer afresh. Releases print nothing.
    EXPECT_EQ(Lines(Out()), (std::vector<std::string>{
                                "300 switch ScanGroups [1,2] ", "600 switch ScanItems [1] ",
                                "700 switch ItemSelected [1] ", "900 switch ItemSelected [1] \"keydown 0x41\",\"keyup 0x41\"",
                                "1900 tick ItemSelected [1] "}));
    // A 4 is no state of two switches. The next command gives a press that ends before it begins;
    // both are rejected as unusable command lines and not run in part.
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--switch", "1-4"}), 64);
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--taps2", "5-1", "--until", "9"}), 64);
}

TEST_F(CommandLineTest, SimulateAPatternWithPressesAtOnce) {
    App("PressAtOnce=1\r\n");
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--switch", "0100"}), 0);
    // The press is handled 10 ms after the first tick, not at the next one, and gets a line of its
    // own: five lines for four characters. The ticks after it follow at 2010, 3010 and 4010, a
    // second apart from the press on, so label 1 keeps its full time before label 2.
    EXPECT_EQ(Lines(Out()), (std::vector<std::string>{"1000 tick ScanGroups [1,2] ", "1010 switch ScanItems [1] ",
                                                      "2010 tick ScanItems [2] ", "3010 tick ScanItems [1] ",
                                                      "4010 tick ScanItems [2] "}));
}

}  // namespace
}  // namespace scankeys
