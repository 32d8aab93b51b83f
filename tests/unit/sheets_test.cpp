#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/main_window_sheets.h"
#include "program_fixture.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

class SheetsTest : public testing::ProgramFixture {
protected:
    // The captions of each group of a sheet, in scan order.
    static std::vector<std::pair<int, Names>> Groups(const UTabSheet& sheet) {
        std::vector<std::pair<int, Names>> groups;
        for (const auto& [number, labels] : sheet.GroupMap) {
            Names captions;
            for (const ULabel* label : labels) captions.push_back(label->Caption());
            groups.emplace_back(number, captions);
        }
        return groups;
    }
    // Loads a sheet at run time, as a fired load command in a tick does: an
    // error ends the tick and goes to the error display.
    void LoadAtRunTime(const std::string& file) {
        ULabel loader(nullptr);
        loader.SheetFile = dir.File(file);
        form->Timer1->Dispatch([&] { form->OpenSheetFile(loader); });
    }
};

TEST_F(SheetsTest, FilesLabelsByAscendingGroupInRecordOrder) {
    WriteSheet("a.ini", "a", {"first,3,0,0,9,9,0,1", "second,1,0,0,9,9,0,1", "third,3,0,0,9,9,0,1",
                              "fourth,7,0,0,9,9,0,1", "fifth,-2,0,0,9,9,0,1"});
    WriteSettings({"a.ini"});
    Start();
    const UTabSheet& sheet = *Page(0);
    EXPECT_EQ(Groups(sheet), (std::vector<std::pair<int, Names>>{
                                 {-2, {"fifth"}}, {1, {"second"}}, {3, {"first", "third"}}, {7, {"fourth"}}}));
    EXPECT_EQ(std::next(sheet.GroupMap.begin(), form->ScanCursorOf(sheet)->CurrentGroup)->first, -2);
    EXPECT_EQ(form->ScanCursorOf(sheet)->ItemIndex, 0);
    EXPECT_EQ(sheet.Name(), "Sheeta");
    EXPECT_EQ(sheet.Caption(), "a");
    EXPECT_EQ(sheet.LockFlags, 0);
    for (const auto& [number, labels] : sheet.GroupMap)
        for (const ULabel* label : labels) {
            EXPECT_EQ(label->GetColor(), 0xFFFFFFu);  // nothing highlighted after a load
            EXPECT_EQ(label->Owner(), form.get());
            EXPECT_EQ(label->Parent(), &sheet);
        }
}

TEST_F(SheetsTest, ARecordsFontSizeIsItsLabelsAlone) {
    WriteSheet("f.ini", "f", {"big,1,0,0,9,9,30,1", "plain,1,0,0,9,9,0,1"}, "FontSize=20\r\n");
    WriteSettings({"f.ini"});
    Start();
    const UTabSheet& sheet = *Page(0);
    EXPECT_EQ(sheet.SheetFont.size, 20);
    ASSERT_EQ(sheet.GroupMap.at(1).size(), 2u);
    EXPECT_EQ(sheet.GroupMap.at(1)[0]->GetFont().size, 30);
    EXPECT_EQ(sheet.GroupMap.at(1)[1]->GetFont().size, 20);
}

TEST_F(SheetsTest, ReadsTheDefSectionWithItsDefaults) {
    dir.Write("d.ini", Utf8ToCp932("[def]\r\nID=d\r\nFontBold=1\r\nFontSize=20\r\nFontColor=$FF\r\nFontName=Arial\r\n"
                                   "HiColor=0x00FF00\r\nlabel_num=abc\r\n[labels]\r\nlabel0=x,1,0,0,9,9,0,1\r\n"));
    dir.Write("e.ini", Utf8ToCp932("[def]\r\nID=e\r\nFontBold=true\r\n"));
    WriteSettings({"d.ini", "e.ini"});
    Start();
    const UTabSheet& d = *Page(0);
    EXPECT_TRUE(d.SheetFont.bold);
    EXPECT_EQ(d.SheetFont.size, 20);
    EXPECT_EQ(d.SheetFont.color, 0xFFu);
    EXPECT_EQ(d.SheetFont.name, "Arial");
    EXPECT_EQ(d.HiColor, 65280u);
    EXPECT_EQ(d.NormalColor, 0xFFFFFFu);
    EXPECT_EQ(Groups(d), (std::vector<std::pair<int, Names>>{{1, {"x"}}}));  // label_num abc reads as 1
    const UTabSheet& e = *Page(1);
    EXPECT_FALSE(e.SheetFont.bold);
    EXPECT_EQ(Cp932ToUtf8(e.SheetFont.name), "ＭＳ Ｐゴシック");
    EXPECT_EQ(e.SheetFont.size, 14);
    EXPECT_EQ(e.HiColor, 0xFFFFu);
    EXPECT_EQ(Cp932ToUtf8(e.Caption()), "未定義");
    // label_num 1 and no label0: the failure label in group 0.
    ASSERT_EQ(e.GroupMap.size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(e.GroupMap.at(0).at(0)->Caption()), "読み込み失敗");
}

TEST_F(SheetsTest, MissingRecordKeysGiveFailureLabelsCountingFromZero) {
    dir.Write("m.ini", "[def]\r\nID=m\r\nlabel_num=3\r\n[labels]\r\nlabel1=b,5,0,0,9,9,0,1\r\nlabel2=c,5,0,0,9,9,0,1\r\n"
                       "label3=d,5,0,0,9,9,0,1\r\n");
    WriteSettings({"m.ini"});
    Start();
    EXPECT_EQ(Groups(*Page(0)), (std::vector<std::pair<int, Names>>{
                                    {0, {Utf8ToCp932("読み込み失敗")}}, {5, {"b", "c"}}}));
}

// label_num may ask for failure labels beyond the records, but not for
// more than kSpareFailureLabels beyond the keys the file holds: that stops at
// the first missing record, as a record error does, before memory runs out.
TEST_F(SheetsTest, ALabelNumFarBeyondTheRecordsIsAnErrorAtTheFirstMissingOne) {
    const struct {
        std::int64_t labelNum;
        std::size_t groupedLabels;  // labels filed in groups when loading ends
        bool error;
    } cases[] = {
        {2147483647, 2, true},
        {2 + 1000, 1002, false},  // every missing one a failure label, as always
        {2 + 1001, 2, true},
    };
    for (const auto& c : cases) {
        backend.errorsShown.clear();
        dir.Write("n.ini", "[def]\r\nID=n\r\nlabel_num=" + std::to_string(c.labelNum) +
                               "\r\n[labels]\r\nlabel0=a,1,0,0,9,9,0,1\r\nlabel1=b,1,0,0,9,9,0,1\r\n");
        WriteSettings({});
        Start();
        LoadAtRunTime("n.ini");
        ASSERT_EQ(form->PageControl1->PageCount(), 1) << c.labelNum;
        const UTabSheet& sheet = *Page(0);
        std::size_t grouped = 0;
        for (const auto& [number, labels] : sheet.GroupMap) grouped += labels.size();
        EXPECT_EQ(grouped, c.groupedLabels) << c.labelNum;
        if (c.error) {
            EXPECT_EQ(Errors(), Names{dir.File("n.ini") + " の label_num " + std::to_string(c.labelNum) +
                                      " はラベルの数 2 を大きく超えています."});
            EXPECT_EQ(sheet.Controls().size(), 3u) << "a, b, and the label of index 2 outside the groups";
        } else {
            EXPECT_TRUE(Errors().empty()) << c.labelNum;
        }
        form.reset();
    }
}

// A sheet saved as UTF-8 whose second record holds a character Shift_JIS
// cannot hold: what the lines before it answer loads, then the error names
// the line. (A key of section "def" left to its default would be asked for
// before the records, and stop the load there.)
TEST_F(SheetsTest, ACharacterShiftJisCannotHoldStopsTheLoadAtItsRecord) {
    dir.Write("u.ini", "[def]\r\nID=u\r\nCaption=\xE3\x81\x82\r\nlabel_num=3\r\nFontName=x\r\nFontColor=0\r\n"
                       "FontSize=9\r\nFontBold=0\r\nHiColor=0\r\nNormalColor=0\r\n[labels]\r\n"
                       "label0=a,1,0,0,9,9,0,1\r\nlabel1=\xF0\x9F\x98\x80,1,0,0,9,9,0,1\r\nlabel2=c,1,0,0,9,9,0,1\r\n");
    WriteSettings({});
    Start();
    LoadAtRunTime("u.ini");
    EXPECT_EQ(Errors(), Names{dir.File("u.ini") + " の 13 行目にシフトJISで表せない文字があります."});
    ASSERT_EQ(PageNames(), Names{"Sheetu"});
    EXPECT_EQ(Cp932ToUtf8(Page(0)->Caption()), "あ");
    EXPECT_EQ(Groups(*Page(0)), (std::vector<std::pair<int, Names>>{{1, {"a"}}}));
    EXPECT_EQ(Page(0)->Controls().size(), 2u);  // a, and label1's outside the groups
}

TEST_F(SheetsTest, RefusesDuplicatesAndEmptySheetsSilently) {
    WriteSheet("a.ini", "a", {"x,1,0,0,9,9,0,1"});
    WriteSheet("a2.ini", "a", {"y,1,0,0,9,9,0,1"});
    WriteSheet("zero.ini", "zero", {});
    dir.Write("minus.ini", "[def]\r\nID=minus\r\nlabel_num=-1\r\n");
    WriteSettings({"a.ini", "a.ini", "a2.ini", "zero.ini", "minus.ini", "gone.ini", "gone2.ini", "/etc/passwd"});
    Start();
    // The first missing file gives the "noID" sheet; the others are its duplicates.
    EXPECT_EQ(PageNames(), (Names{"Sheeta", "SheetnoID"}));
    EXPECT_EQ(Cp932ToUtf8(Page(1)->Caption()), "未定義");
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Active(), Page(0));
    EXPECT_NE(form->JoystickLabel, nullptr);  // start-up went on to the status panel
    // A refused sheet's labels are gone from the main window too.
    int labels = 0;
    for (auto* c : form->Components()) labels += dynamic_cast<ULabel*>(c) != nullptr;
    EXPECT_EQ(labels, 2 + 5);  // one per sheet, and the five indicators
}

TEST_F(SheetsTest, NameErrorsRefuseAStartUpSheetAndLeaveABrokenLastPageAtRunTime) {
    const struct {
        const char* secondId;
        const char* error;
    } cases[] = {
        {"ABC", "コンポーネント名 SheetABC はすでに使われています."},
        {"Page-2", "コンポーネント名に ''SheetPage-2'' は使えません."},
        {"Page 2", "コンポーネント名に ''SheetPage 2'' は使えません."},
        {"表", "コンポーネント名に ''Sheet表'' は使えません."},
    };
    for (const auto& c : cases) {
        backend.errorsShown.clear();
        WriteSheet("a.ini", "abc", {"x,1,0,0,9,9,0,1"});
        WriteSheet("b.ini", c.secondId, {"y,1,0,0,9,9,0,1"});
        WriteSheet("c.ini", "c", {"z,1,0,0,9,9,0,1"});
        WriteSettings({"a.ini", "b.ini", "c.ini"});
        Start();
        EXPECT_EQ(Errors(), Names{c.error}) << c.secondId;
        // The start goes on without the sheet, as without a bad file.
        EXPECT_EQ(PageNames(), (Names{"Sheetabc", "Sheetc"})) << c.secondId;
        EXPECT_EQ(Active(), Page(0)) << c.secondId;
        EXPECT_NE(form->JoystickLabel, nullptr) << c.secondId;  // the status panel
        EXPECT_TRUE(form->Timer1->Enabled()) << c.secondId;     // scanning

        backend.errorsShown.clear();
        LoadAtRunTime("b.ini");
        EXPECT_EQ(Errors(), Names{c.error}) << c.secondId;
        EXPECT_EQ(PageNames(), (Names{"Sheetabc", "Sheetc", ""})) << c.secondId;  // the name was refused
        EXPECT_TRUE(Page(2)->GroupMap.empty());
        form.reset();
    }
}

TEST_F(SheetsTest, AnEmptyIdNamesTheSheetSheet) {
    WriteSheet("a.ini", "", {"x,1,0,0,9,9,0,1"});
    WriteSettings({"a.ini"});
    Start();
    EXPECT_EQ(PageNames(), Names{"Sheet"});
}

TEST_F(SheetsTest, ARecordErrorLeavesTheFailingLabelOutsideTheGroups) {
    WriteSheet("a.ini", "a", {"x,1,0,0,9,9,0,1"});
    WriteSheet("b.ini", "b", {"p,2,0,0,9,9,0,1", "q,2,0,0,9,9,0,2,198", "r,2,0,0,9,9,0,1"});
    WriteSheet("c.ini", "c", {"z,1,0,0,9,9,0,1"});
    WriteSettings({"a.ini", "c.ini"});
    Start();
    LoadAtRunTime("b.ini");
    EXPECT_EQ(Errors(), Names{"リストのインデックスが範囲を超えています (9)"});
    EXPECT_EQ(PageNames(), (Names{"Sheeta", "Sheetc", "Sheetb"}));
    const UTabSheet& broken = *Page(2);
    EXPECT_EQ(Groups(broken), (std::vector<std::pair<int, Names>>{{2, {"p"}}}));
    EXPECT_EQ(broken.Controls().size(), 2u);  // p, and q outside the groups
    EXPECT_EQ(form->ScanCursorOf(broken)->CurrentGroup, 0);
}

// A record error in the second of three start-up sheets: the error is
// shown once the switch is taken and scanning runs, the sheet is refused,
// and the first and third sheets scan and fire.
TEST_F(SheetsTest, ABrokenStartUpSheetIsRefusedAndTheOthersScan) {
    WriteSheet("a.ini", "a", {"x,1,0,0,9,9,0,1,0x41"});
    WriteSheet("b.ini", "b", {"p,2,0,0,9,9,0,1", "cut,2"});
    WriteSheet("c.ini", "c", {"z,1,0,0,9,9,0,1"});
    WriteSettings({"a.ini", "b.ini", "c.ini"}, "SwitchKey=32\r\n");
    Names switchWhenShown;  // whether the switch key was taken when the box showed
    backend.onShowError = [&] { switchWhenShown.push_back(services.watched.empty() ? "free" : "taken"); };
    Start();
    EXPECT_EQ(Errors(), Names{"リストのインデックスが範囲を超えています (2)"});
    EXPECT_EQ(switchWhenShown, Names{"taken"});
    EXPECT_EQ(PageNames(), (Names{"Sheeta", "Sheetc"}));
    int labels = 0;  // the refused sheet's labels are gone from the main window too
    for (auto* c : form->Components()) labels += dynamic_cast<ULabel*>(c) != nullptr;
    EXPECT_EQ(labels, 2 + 5);
    ASSERT_NE(form->JoystickLabel, nullptr);
    ASSERT_TRUE(form->Timer1->Enabled());
    services.Clear();
    Ticks("10101");  // enter, choose, fire
    EXPECT_EQ(services.Actions(), (Names{"keydown 0x41", "keyup 0x41"}));
}

TEST_F(SheetsTest, ABrokenSheetsCommandsStayUnbound) {
    WriteSheet("b.ini", "b", {"n,2,0,0,9,9,0,2,194", "bad,2,0,0,9,9,0,x"});
    WriteSettings({});
    Start();
    LoadAtRunTime("b.ini");
    ASSERT_EQ(Page(0)->GroupMap.at(2).size(), 1u);
    EXPECT_EQ(Page(0)->GroupMap.at(2)[0]->CommandHandler, nullptr);
}

TEST_F(SheetsTest, NoStartUpSheetsLeaveNoActivePage) {
    WriteSettings({});
    Start();
    EXPECT_EQ(form->PageControl1->PageCount(), 0);
    EXPECT_EQ(Active(), nullptr);
}

TEST_F(SheetsTest, TheActivePageFollowsLoadsRefusalsAndCloses) {
    for (const char* id : {"A", "B", "C", "D"}) WriteSheet(std::string(id) + ".ini", id, {"x,1,0,0,9,9,0,1"});
    WriteSettings({"A.ini", "B.ini", "C.ini"});
    Start();
    ULabel loader(nullptr);
    auto& pages = *form->PageControl1;

    pages.SetActivePage(Page(1));
    loader.SheetFile = dir.File("A.ini");  // refused at run time: the first page becomes active
    form->OpenSheetFile(loader);
    EXPECT_EQ(PageNames(), (Names{"SheetA", "SheetB", "SheetC"}));
    EXPECT_EQ(Active()->Name(), "SheetA");

    pages.SetActivePage(Page(1));
    form->CloseActiveSheet();  // B: the next one, C
    EXPECT_EQ(Active()->Name(), "SheetC");
    form->CloseActiveSheet();  // C, the last: wraps to A
    EXPECT_EQ(Active()->Name(), "SheetA");

    form->firing.LockFlags = 4;
    loader.SheetFile = dir.File("D.ini");
    form->OpenSheetFile(loader);
    EXPECT_EQ(PageNames(), (Names{"SheetA", "SheetD"}));
    EXPECT_EQ(Active()->Name(), "SheetD");
    EXPECT_EQ(Active()->LockFlags, 4);
    EXPECT_EQ(Page(0)->LockFlags, 0);

    form->CloseActiveSheet();
    form->CloseActiveSheet();
    EXPECT_EQ(Active(), nullptr);
    form->CloseActiveSheet();  // nothing to close
    EXPECT_EQ(pages.PageCount(), 0);
}

TEST_F(SheetsTest, AnyRemovalActivatesThePageAfterIt) {
    for (const char* id : {"A", "B", "C"}) WriteSheet(std::string(id) + ".ini", id, {"x,1,0,0,9,9,0,1"});
    WriteSettings({"A.ini", "B.ini", "C.ini"});
    Start();
    form->PageControl1->SetActivePage(Page(2));
    delete Page(0);  // not the active one, and still the page after it becomes active
    EXPECT_EQ(Active()->Name(), "SheetB");
}

TEST_F(SheetsTest, CommandsAreBoundOnceTheSheetHasLoaded) {
    WriteSheet("a.ini", "a", {"q,1,0,0,9,9,0,2,193", "n,1,0,0,9,9,0,2,0", "u,1,0,0,9,9,0,2,250",
                              "k,1,0,0,9,9,0,1", "s,1,0,0,9,9,0,2,16,65"});
    WriteSettings({"a.ini"});
    Start();
    const auto& group = Page(0)->GroupMap.at(1);
    EXPECT_NE(group[0]->CommandHandler, nullptr);
    EXPECT_NE(group[1]->CommandHandler, nullptr);  // 0 binds a handler that does nothing
    EXPECT_EQ(group[2]->CommandHandler, nullptr);
    EXPECT_EQ(group[3]->CommandHandler, nullptr);
    EXPECT_NE(group[4]->CommandHandler, nullptr);
}

// A sheet saved while the panel runs, as the sheet editor saves one.
class SavedSheetTest : public SheetsTest {
protected:
    // Groups 1, 2 and 3; the first holds a key that types 1.
    void StartWithSheet(const std::string& settings = "") {
        WriteSheet("k.ini", "k", {"g1,1,0,0,9,9,0,1,0x31", "g2,2,0,0,9,9,0,1,0x32", "g3,3,0,0,9,9,0,1,0x33"});
        WriteSettings({"k.ini"}, settings);
        Start();
        services.Clear();
    }
    // The file written again, a second later than before.
    void Save(const std::string& file, const std::string& id, const Names& records, const std::string& def = "") {
        const auto before = std::filesystem::last_write_time(dir.File(file));
        WriteSheet(file, id, records, def);
        std::filesystem::last_write_time(dir.File(file), before + std::chrono::seconds(1));
    }
    Names Captions() const {
        Names captions;
        for (const auto& [number, labels] : Active()->GroupMap)
            for (const ULabel* label : labels) captions.push_back(label->Caption());
        return captions;
    }
    const Names before_{"g1", "g2", "g3"};
    const Names after_{"new1", "new2", "A", "B"};
    void SaveNewSheet() { Save("k.ini", "k", {"new1,1,0,0,9,9,0,1,0x41", "new2,1,0,0,9,9,0,1,0x42", "A,5,0,0,9,9,0,1,0x41", "B,5,0,0,9,9,0,1,0x42"}); }
};

TEST_F(SavedSheetTest, ShowsWhenGroupScanningComesToTheFirstGroup) {
    StartWithSheet();
    Tick(0);  // g2
    SaveNewSheet();
    Tick(0);  // g3: the old sheet still
    EXPECT_EQ(Captions(), before_);
    EXPECT_EQ(Highlighted(), Names{"g3"});
    Tick(0);  // the first group: the saved sheet, its first group highlighted
    EXPECT_EQ(Captions(), after_);
    EXPECT_EQ(Highlighted(), (Names{"new1", "new2"}));
    EXPECT_EQ(form->PageControl1->PageCount(), 1);
    Ticks("10101");  // enter, choose new2, fire it
    EXPECT_EQ(services.Actions(), (Names{"keydown 0x42", "keyup 0x42"}));
}

TEST_F(SavedSheetTest, NotWhileALabelIsScannedOrChosen) {
    StartWithSheet("Wait=3\r\n");
    Ticks("00");  // g3
    Tick(1);      // into g3
    SaveNewSheet();
    Ticks("01");  // g3 chosen, in its dwell
    EXPECT_EQ(form->scan.scanner.ScanMode, ItemSelected);
    EXPECT_EQ(Captions(), before_);
    Ticks("000");  // the dwell runs out; group scanning goes on at g1
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanGroups);
    EXPECT_EQ(Captions(), after_);
    EXPECT_EQ(Highlighted(), (Names{"new1", "new2"}));
}

// Saved while the user is inside a group, it shows as they leave it, on
// whatever group scanning goes on at (g3 here): its first group highlighted.
TEST_F(SavedSheetTest, ShowsWhenScanningLeavesTheGroup) {
    const struct {
        const char* what;
        std::string settings, leave;
    } cases[] = {
        {"the dwell of a choice runs out", "Wait=2\r\n", "0100"},
        {"the rounds of ScanLoops end", "ScanLoops=1\r\n", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithSheet(c.settings);
        Ticks("01");  // into g2
        SaveNewSheet();
        Ticks(c.leave.substr(0, c.leave.size() - 1));
        EXPECT_EQ(Captions(), before_);
        Tick(c.leave.back() - '0');
        EXPECT_EQ(form->scan.scanner.ScanMode, ScanGroups);
        EXPECT_EQ(Captions(), after_);
        EXPECT_EQ(Highlighted(), (Names{"new1", "new2"}));
        Ticks("10101");  // enter, choose new2, fire it
        EXPECT_EQ(services.Actions(), (Names{"keydown 0x42", "keyup 0x42"}));
        NewApplication();
    }
}

TEST_F(SavedSheetTest, ShowsAtAPageChange) {
    WriteSheet("a.ini", "a", {"next,1,0,0,9,9,0,2,194"});
    WriteSheet("b.ini", "b", {"old,1,0,0,9,9,0,1,0x31"});
    WriteSettings({"a.ini", "b.ini"});
    Start();
    Save("b.ini", "b", {"saved,1,0,0,9,9,0,1,0x32"});
    Ticks("10101");  // enter a's only group, choose and fire "next"
    ASSERT_EQ(Active()->Name(), "Sheetb");
    Ticks("00000");  // the dwell runs out on the new page
    ASSERT_EQ(form->scan.scanner.ScanMode, ScanGroups);
    EXPECT_EQ(Captions(), Names{"saved"});
}

// A file that does not load whole leaves the sheet as it was, and is not
// read again until it changes once more.
TEST_F(SavedSheetTest, AFileThatDoesNotLoadWholeLeavesTheSheet) {
    struct Case {
        const char* what;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"a record error", [this] { Save("k.ini", "k", {"x,1,0,0,9,9,0,1", "cut,2"}); }},
        {"label_num 0", [this] { Save("k.ini", "k", {}); }},
        {"the name of another page", [this] { Save("k.ini", "other", {"x,1,0,0,9,9,0,1"}); }},
        {"gone", [this] { std::filesystem::remove(dir.File("k.ini")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSheet("other.ini", "other", {"o,1,0,0,9,9,0,1"});
        StartWithSheet();
        LoadAtRunTime("other.ini");
        form->PageControl1->SetActivePage(Page(0));
        c.save();
        Ticks("000");  // g2, g3, g1
        EXPECT_EQ(Captions(), before_);
        EXPECT_EQ(Highlighted(), Names{"g1"});
        Ticks("10101");  // the old sheet still fires
        EXPECT_EQ(services.Actions(), (Names{"keydown 0x31", "keyup 0x31"}));
        NewApplication();
    }
}

}  // namespace
}  // namespace scankeys
