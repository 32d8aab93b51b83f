#include "commands/command_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "commands/launcher.h"
#include "program_fixture.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

class CommandsTest : public testing::ProgramFixture {
protected:
    // Sheets A, B and C; A holds one label of each code given, in group 1.
    void StartWith(const std::vector<std::string>& labelsOfA, const std::string& global = "") {
        WriteSheet("A.ini", "A", labelsOfA);
        WriteSheet("B.ini", "B", {"b,1,0,0,9,9,0,1,0x31"});
        WriteSheet("C.ini", "C", {"c,1,0,0,9,9,0,1,0x31"});
        WriteSettings({"A.ini", "B.ini", "C.ini"}, global);
        Start();
        services.Clear();
    }
    ULabel& LabelOf(UTabSheet& sheet, int group = 1, int index = 0) { return *sheet.GroupMap.at(group).at(index); }
    void Fire(ULabel& label) { label.FireLabel(services, Active() ? Active()->LockFlags : 0, *form); }
    static std::string Command(int code, const std::string& rest = "") {
        return "c" + std::to_string(code) + ",1,0,0,9,9,0,2," + std::to_string(code) + rest;
    }
    bool Visible(ULabel* indicator) const { return indicator && indicator->Visible(); }
};

TEST_F(CommandsTest, LocksHoldTheirKeysOnEverySheetWithTheirIndicators) {
    StartWith({Command(201), Command(202), Command(203), "k,1,0,0,9,9,0,1,0x31", Command(17, ",0x43"),
               "m,1,0,0,9,9,0,0,1"});
    UTabSheet& a = *Page(0);
    Fire(LabelOf(a, 1, 0));  // Shift lock on
    EXPECT_EQ(form->firing.LockFlags, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Page(i)->LockFlags, 1);
    EXPECT_TRUE(Visible(form->ShiftLockLabel));
    Fire(LabelOf(a, 1, 3));
    Fire(LabelOf(a, 1, 4));
    Fire(LabelOf(a, 1, 5));
    EXPECT_EQ(services.Actions(), (Names{"keydown 0x10", "keydown 0x31", "keyup 0x31", "keyup 0x10",  //
                                         "keydown 0x11", "keydown 0x43", "keyup 0x43", "keyup 0x11",  //
                                         "mouse 0x0002", "mouse 0x0004"}));
    Fire(LabelOf(a, 1, 1));  // Ctrl lock on, then Shift off
    Fire(LabelOf(a, 1, 0));
    EXPECT_EQ(form->firing.LockFlags, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Page(i)->LockFlags, 2);
    EXPECT_FALSE(Visible(form->ShiftLockLabel));
    EXPECT_TRUE(Visible(form->CtrlLockLabel));
    EXPECT_FALSE(Visible(form->AltLockLabel));
    services.Clear();
    Fire(LabelOf(a, 1, 3));
    EXPECT_EQ(services.Actions(), (Names{"keydown 0x11", "keydown 0x31", "keyup 0x31", "keyup 0x11"}));
}

TEST_F(CommandsTest, ASheetLoadedUnderTheAltLockTypesWithAlt) {
    StartWith({Command(203), Command(198, ",D.ini")});
    WriteSheet("D.ini", "D", {"d,1,0,0,9,9,0,1,0x41"});
    Fire(LabelOf(*Page(0), 1, 0));
    Fire(LabelOf(*Page(0), 1, 1));
    ASSERT_EQ(Active()->Name(), "SheetD");
    EXPECT_EQ(Active()->LockFlags, 4);
    services.Clear();
    Fire(LabelOf(*Active()));
    EXPECT_EQ(services.Actions(), (Names{"keydown 0x12", "keydown 0x41", "keyup 0x41", "keyup 0x12"}));
}

TEST_F(CommandsTest, NextAndPreviousSheetWrapAndReturnToTheGroups) {
    StartWith({Command(194), Command(195)});
    form->scan.scanner.ScanMode = ItemSelected;
    form->PageControl1->SetActivePage(Page(2));
    Fire(LabelOf(*Page(0), 1, 0));
    EXPECT_EQ(Active()->Name(), "SheetA");
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanGroups);
    Fire(LabelOf(*Page(0), 1, 1));
    EXPECT_EQ(Active()->Name(), "SheetC");
    delete Page(2);
    delete Page(1);
    Fire(LabelOf(*Page(0), 1, 1));  // a single sheet stays
    EXPECT_EQ(Active()->Name(), "SheetA");
}

TEST_F(CommandsTest, ClosingTheOnlySheetLeavesNothingToScan) {
    WriteSheet("A.ini", "A", {Command(199)});
    WriteSettings({"A.ini"});
    Start();
    Ticks("10101");  // enter, choose and fire the close command
    EXPECT_EQ(form->PageControl1->PageCount(), 0);
    Ticks("0101010");  // the scanner carries on with nothing to scan
    EXPECT_EQ(form->scan.scanner.ScanMode, ItemSelected);
}

TEST_F(CommandsTest, KeyTouchTwiceIsAsBefore) {
    StartWith({Command(207)});
    Fire(LabelOf(*Page(0)));
    EXPECT_TRUE(form->settings.TouchOn);
    EXPECT_TRUE(Visible(form->TouchLabel));
    Fire(LabelOf(*Page(0)));
    EXPECT_FALSE(form->settings.TouchOn);
    EXPECT_FALSE(Visible(form->TouchLabel));
}

TEST_F(CommandsTest, UnknownCodesAndCodeZeroDoNothing) {
    StartWith({Command(0), Command(19), Command(208), Command(192)});
    for (int i = 0; i < 4; ++i) Fire(LabelOf(*Page(0), 1, i));
    EXPECT_TRUE(services.calls.empty());
    EXPECT_EQ(form->PageControl1->PageCount(), 3);
}

TEST_F(CommandsTest, ChooseSheetLoadsTheChosenFileOrNothing) {
    StartWith({Command(205)});
    WriteSheet("D.ini", "D", {"d,1,0,0,9,9,0,1,0x41"});
    ULabel& choose = LabelOf(*Page(0));
    int shown = 0;
    std::optional<std::string> answer;
    backend.onOpenDialog = [&](ui::OpenDialog& dialog) {
        ++shown;
        EXPECT_EQ(Cp932ToUtf8(dialog.filter), "ﾗﾍﾞﾙﾃﾞｰﾀ(*.ini)|*.ini");
        return answer;
    };
    Fire(choose);  // cancelled
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(choose.SheetFile, "");
    EXPECT_EQ(form->PageControl1->PageCount(), 3);
    answer = dir.File("D.ini");
    Fire(choose);
    EXPECT_EQ(choose.SheetFile, dir.File("D.ini"));
    EXPECT_EQ(Active()->Name(), "SheetD");
    form->PageControl1->SetActivePage(Page(0));
    Fire(choose);  // asks again: D, loaded already, comes forward, and no second copy loads
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(Active()->Name(), "SheetD");
    EXPECT_EQ(form->PageControl1->PageCount(), 4);
}

// The panel comes forward for the dialog; once the dialog has closed, the
// window the user was typing into gets the foreground back, whatever the
// answer, so that the next Keys label types there.
TEST_F(CommandsTest, TheDialogCommandsGiveTheForegroundBack) {
    const struct {
        int code;
        bool chosen;
        Names after;  // what reaches the desktop after the dialog
    } cases[] = {
        {205, false, {"setforeground 0x00000077"}},
        {205, true, {"setforeground 0x00000077"}},
        {206, false, {"setforeground 0x00000077"}},
        {206, true, {"setforeground 0x00000077", "shellopen C:\\memo.txt|C:\\"}},
    };
    for (const auto& c : cases) {
        StartWith({Command(c.code)});
        WriteSheet("D.ini", "D", {"d,1,0,0,9,9,0,1,0x41"});
        services.foreground = 0x77;  // the user's window
        bool shown = false;
        backend.onOpenDialog = [&](ui::OpenDialog&) -> std::optional<std::string> {
            shown = true;
            EXPECT_TRUE(services.Actions().empty()) << "given back before the dialog closed";
            services.foreground = 0x55;  // the dialog's
            if (!c.chosen) return std::nullopt;
            return c.code == 205 ? dir.File("D.ini") : "C:\\memo.txt";
        };
        Fire(LabelOf(*Page(0)));
        EXPECT_TRUE(shown);
        EXPECT_EQ(services.Actions(), c.after) << c.code << (c.chosen ? " chosen" : " cancelled");
        EXPECT_EQ(services.foreground, 0x77u);
        if (c.code == 205) {
            EXPECT_EQ(Active()->Name(), c.chosen ? "SheetD" : "SheetA");
        }
        NewApplication();
    }
    // With no foreground window before, nothing is given back.
    services.foreground = 0;
    StartWith({Command(206)});
    backend.onOpenDialog = [](ui::OpenDialog&) -> std::optional<std::string> { return std::nullopt; };
    Fire(LabelOf(*Page(0)));
    EXPECT_TRUE(services.Actions().empty());
}

TEST_F(CommandsTest, QuitWritesTheSettingsAndEndsTheProgram) {
    StartWith({Command(193)}, "QuitConfirm=0\r\n");  // the quit without a question
    Fire(LabelOf(*Page(0)));
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(form->PageControl1->PageCount(), 0);
    EXPECT_EQ(form->JoystickLabel, nullptr);
    EXPECT_NE(dir.Read("scankeys.ini").find("TouchOn=0"), std::string::npos);
}

TEST_F(CommandsTest, CloseForegroundAsksTheWindowToCloseAndEndsTheProgramWhenItIsOurs) {
    StartWith({Command(200)}, "QuitConfirm=0\r\n");
    Fire(LabelOf(*Page(0)));  // no foreground window
    EXPECT_TRUE(services.Actions().empty());
    services.foreground = 0x5000;
    Fire(LabelOf(*Page(0)));
    EXPECT_EQ(services.Actions(), Names{"sendmessage 0x00005000 0x0112 0xF060 0"});
    EXPECT_FALSE(app.Terminated());
    // Our own window in front: its close runs, as the window system would.
    services.onSendWindowMessage = [&](WindowHandle, unsigned, std::uintptr_t command, std::intptr_t) {
        if (command == kScClose) form->Close();
        return std::intptr_t{0};
    };
    Fire(LabelOf(*Page(0)));
    EXPECT_TRUE(app.Terminated());
    EXPECT_TRUE(std::filesystem::exists(dir.File("scankeys.ini")));
}

// The question to quit: 193, and 200 with the panel in front, ask first; the
// switch's next press within 5 s closes the panel and does nothing else.
// Sheet A: group 1 the command, group 2 a key, which the tests choose.
class QuitQuestionTest : public CommandsTest {
protected:
    void StartAsking(const std::string& global = "") {
        StartWith({Command(193), Command(200), "k,2,0,0,9,9,0,1,0x31"}, global);
        services.foreground = 0x5000;
        // The panel is the window in front: the window system hands 200's
        // request to its close.
        services.onSendWindowMessage = [this](WindowHandle, unsigned, std::uintptr_t command, std::intptr_t) {
            if (command == kScClose) form->Close();
            return std::intptr_t{0};
        };
        services.joystickResult = 0;
        services.joystick.buttons = 0;
        start_ = backend.Now();
    }
    // The key chosen, so that a press the scanner took would type it.
    void ChooseTheKey(std::int32_t mode) {
        ScanPage& cursor = *form->ScanCursorOf(*Page(0));
        cursor.CurrentGroup = 1;
        cursor.ItemIndex = 0;
        form->scan.scanner.ScanMode = mode;
    }
    void FireCommand(int code) { Fire(LabelOf(*Page(0), 1, code == 193 ? 0 : 1)); }
    // The switch down for Timer1's tick at ms after the start (it ticks every
    // 1000), up for the ticks before it.
    void PressAt(std::int64_t ms) {
        backend.AdvanceTo(start_ + ms - 1);
        services.joystick.buttons = 1;
        backend.AdvanceTo(start_ + ms);
        services.joystick.buttons = 0;
    }
    std::string StateShown() const {
        const ULabel* state = form->ScanStateLabel;
        return state && state->Visible() ? Cp932ToUtf8(state->Caption()) : "";
    }
    bool Typed() const {
        for (const std::string& action : services.Actions())
            if (action.rfind("keydown", 0) == 0) return true;
        return false;
    }
    std::int64_t start_ = 0;
};

TEST_F(QuitQuestionTest, TheNextPressWithinFiveSecondsClosesInAnyModeAndDoesNothingElse) {
    for (int code : {193, 200}) {
        for (std::int32_t mode : {ScanGroups, ScanItems, ItemSelected}) {
            const std::string what = std::to_string(code) + " in mode " + std::to_string(mode);
            NewApplication();
            StartAsking();
            ChooseTheKey(mode);
            FireCommand(code);
            EXPECT_FALSE(app.Terminated()) << what;
            EXPECT_TRUE(form->QuitAsked()) << what;
            EXPECT_EQ(StateShown(), "もう一度押すと終了します") << what;
            EXPECT_EQ(form->scan.scanner.ScanMode, mode) << what;
            services.Clear();
            PressAt(4000);
            EXPECT_TRUE(app.Terminated()) << what;
            EXPECT_FALSE(Typed()) << what;
            // The whole close: the settings written, the sheets gone.
            EXPECT_EQ(form->PageControl1->PageCount(), 0) << what;
            EXPECT_NE(dir.Read("scankeys.ini").find("TouchOn=0"), std::string::npos) << what;
        }
    }
}

TEST_F(QuitQuestionTest, AfterFiveSecondsTheQuestionGoesAndThePressIsTheScannersAgain) {
    for (int code : {193, 200}) {
        NewApplication();
        StartAsking("Wait=20\r\n");  // the key stays chosen
        ChooseTheKey(ItemSelected);
        FireCommand(code);
        backend.AdvanceTo(start_ + 5500);
        EXPECT_FALSE(form->QuitAsked()) << code;
        EXPECT_EQ(StateShown(), "") << code;
        services.Clear();
        PressAt(6000);
        EXPECT_FALSE(app.Terminated()) << code;
        EXPECT_TRUE(Typed()) << code;
        EXPECT_EQ(form->scan.scanner.ScanMode, ItemSelected) << code;
    }
}

TEST_F(QuitQuestionTest, TheCloseBoxAndAnotherWindowsCloseAreNotAsked) {
    StartAsking();
    services.foreground = 0x6000;  // the user's window: only asked to close
    services.onSendWindowMessage = nullptr;
    FireCommand(200);
    EXPECT_EQ(services.Actions(), Names{"sendmessage 0x00006000 0x0112 0xF060 0"});
    EXPECT_FALSE(form->QuitAsked());
    form->Close();  // a carer's close box
    EXPECT_TRUE(app.Terminated());
}

TEST_F(QuitQuestionTest, AnAnswerThatCannotWriteTheSettingsLeavesThePanelScanningNonRoot) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores read-only bits; the test script runs this as another user";
    StartAsking("Wait=20\r\n");
    ChooseTheKey(ItemSelected);
    FireCommand(193);
    std::filesystem::permissions(dir.File("scankeys.ini"), std::filesystem::perms::owner_read);
    PressAt(1000);
    std::filesystem::permissions(dir.File("scankeys.ini"), std::filesystem::perms::owner_all);
    EXPECT_FALSE(app.Terminated());
    EXPECT_EQ(Errors(), Names{Cp932ToUtf8(form->SettingsPath) + " に書き込めません."});
    EXPECT_FALSE(form->QuitAsked());
    EXPECT_EQ(form->PageControl1->PageCount(), 3);
    // The question is gone: the next press is the scanner's.
    services.Clear();
    PressAt(3000);  // after a tick with the switch up
    EXPECT_TRUE(Typed());
}

// The next program started shows window 0x700 (after a hidden one).
void OneVisibleWindow(FakeServices& services) {
    const std::uint32_t next = services.nextProcessId;
    services.windows = {{0x600, next + 1, true}, {0x6FF, next, false}, {0x700, next, true}, {0x701, next, true}};
}

TEST_F(CommandsTest, LaunchKeepsTheNewWindowAndBringsItForward) {
    StartWith({Command(197, ",\"notepad memo.txt\""), Command(204)});
    OneVisibleWindow(services);
    Fire(LabelOf(*Page(0), 1, 0));
    EXPECT_EQ(Page(0)->LaunchedWindow, 0x700u);
    EXPECT_EQ(services.Actions(), (Names{"createprocess notepad memo.txt", "closehandle 0x00000108", "closehandle 0x00000104",
                                         "sendmessage 0x00000700 0x0112 0xF020 0",
                                         "sendmessage 0x00000700 0x0112 0xF120 0"}));
    EXPECT_TRUE(services.openHandles.empty());
    EXPECT_TRUE(Errors().empty());
    services.Clear();
    Fire(LabelOf(*Page(0), 1, 1));  // 204 on the same sheet
    EXPECT_EQ(services.Actions(), (Names{"sendmessage 0x00000700 0x0112 0xF020 0",
                                         "sendmessage 0x00000700 0x0112 0xF120 0"}));
}

TEST_F(CommandsTest, LaunchFailuresAreShownAndKeepTheOldWindow) {
    const struct {
        bool starts;
        std::uint32_t idle;
        const char* error;  // nullptr: none
        WindowHandle kept;
    } cases[] = {
        {false, 0, "ソフトウエアを起動することができませんでした.", 0x42},
        {true, 258, "起動タイムアウト(1秒)エラー.", 0x42},
        {true, 0xFFFFFFFF, "何らかのエラー.", 0x42},
        {true, 0, nullptr, 0},  // ready, but no visible window of its own
    };
    for (const auto& c : cases) {
        StartWith({Command(197, ",prog")});
        backend.errorsShown.clear();
        Page(0)->LaunchedWindow = 0x42;
        services.createProcessSucceeds = c.starts;
        services.waitForInputIdleResult = c.idle;
        services.windows = {{0x800, 7, true}};
        Fire(LabelOf(*Page(0)));
        EXPECT_EQ(Errors(), c.error ? Names{c.error} : Names{}) << c.idle;
        EXPECT_EQ(Page(0)->LaunchedWindow, c.kept) << c.idle;
        EXPECT_TRUE(services.openHandles.empty()) << c.idle;
        for (const auto& a : services.Actions()) EXPECT_EQ(a.find("sendmessage"), std::string::npos) << a;
        form.reset();
    }
}

TEST_F(CommandsTest, ShowLaunchedOnlyBringsTheSameSheetsWindow) {
    StartWith({Command(204)});
    Page(1)->LaunchedWindow = 0x900;
    Fire(LabelOf(*Page(0)));
    EXPECT_TRUE(services.Actions().empty());
}

TEST_F(CommandsTest, LaunchAndLoadLoadsEvenWhenTheStartFails) {
    StartWith({Command(196, ",nothing-here,D.ini")});
    WriteSheet("D.ini", "D", {"d,1,0,0,9,9,0,1,0x41"});
    services.createProcessSucceeds = false;
    Fire(LabelOf(*Page(0)));
    EXPECT_EQ(Errors(), Names{"ソフトウエアを起動することができませんでした."});
    EXPECT_EQ(Active()->Name(), "SheetD");
}

TEST_F(CommandsTest, ShellOpenHandsTheFileAndItsFolderToTheShell) {
    StartWith({Command(206)});
    std::optional<std::string> answer;
    backend.onOpenDialog = [&](ui::OpenDialog& dialog) {
        EXPECT_EQ(Cp932ToUtf8(dialog.filter), "すべてのファイル(*.*)|*.*");
        return answer;
    };
    Fire(LabelOf(*Page(0)));
    EXPECT_TRUE(services.Actions().empty());
    answer = "C:\\docs\\memo.txt";
    Fire(LabelOf(*Page(0)));
    EXPECT_EQ(services.Actions(), Names{"shellopen C:\\docs\\memo.txt|C:\\docs"});
}

// Nested ticks: a command that waits lets ticks run, and they may close the
// waiting command's sheet or quit. Run under AddressSanitizer, any touch of
// what died is caught.
class NestedTickTest : public CommandsTest {
protected:
    // Sheet A: group 1 holds the waiting command, group 2 close-sheet,
    // group 3 quit. Wait 2, so a chosen label fires on the next press.
    // No hold cancels here, so a press in a dialog acts at once.
    void StartNested(const std::string& waiting) {
        StartWith({waiting, "x,2,0,0,9,9,0,2,199", "q,3,0,0,9,9,0,2,193"}, "Wait=2\r\nQuitConfirm=0\r\nCancelHold=0\r\n");
    }
    // From the waiting command, chosen in group 1: the dwell runs out, then
    // the close label is entered, chosen and fired.
    static constexpr const char* kCloseTheSheet = "0010101";
    // The same for the quit label, one group further on.
    static constexpr const char* kQuit = "00010101";
    static constexpr const char* kFireFirstLabel = "10101";

    void WhileWaiting(const char* pattern) {
        nested = pattern;
        auto run = [this] {
            if (!nested) return;
            const char* p = nested;
            nested = nullptr;
            Ticks(p);
        };
        backend.onProcessMessages = run;
        backend.onOpenDialog = [this, run](ui::OpenDialog&) -> std::optional<std::string> {
            run();
            return dir.File("D.ini");
        };
    }
    const char* nested = nullptr;
};

TEST_F(NestedTickTest, ChooseSheetWhoseSheetIsClosedMeanwhileStillLoadsTheChoice) {
    StartNested(Command(205));
    WriteSheet("D.ini", "D", {"d,1,0,0,9,9,0,1,0x41"});
    WhileWaiting(kCloseTheSheet);
    Ticks(kFireFirstLabel);
    EXPECT_EQ(PageNames(), (Names{"SheetB", "SheetC", "SheetD"}));
    EXPECT_EQ(Active()->Name(), "SheetD");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NestedTickTest, ChooseSheetDuringWhichTheProgramQuitsLoadsNothing) {
    StartNested(Command(205));
    WriteSheet("D.ini", "D", {"d,1,0,0,9,9,0,1,0x41"});
    WhileWaiting(kQuit);
    Ticks(kFireFirstLabel);
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(form->PageControl1->PageCount(), 0);
}

TEST_F(NestedTickTest, LaunchWhoseSheetIsClosedDuringTheBringForward) {
    for (const char* pattern : {kCloseTheSheet, kQuit}) {
        StartNested(Command(197, ",prog"));
        OneVisibleWindow(services);
        WhileWaiting(pattern);
        Ticks(kFireFirstLabel);
        EXPECT_EQ(PageNames(), pattern == kQuit ? Names{} : (Names{"SheetB", "SheetC"})) << pattern;
        EXPECT_EQ(app.Terminated(), pattern == kQuit);
        EXPECT_TRUE(services.openHandles.empty());
        form.reset();
    }
}

TEST_F(NestedTickTest, LaunchAndLoadWhoseSheetIsClosedStillLoads) {
    StartNested(Command(196, ",prog,D.ini"));
    WriteSheet("D.ini", "D", {"d,1,0,0,9,9,0,1,0x41"});
    OneVisibleWindow(services);
    WhileWaiting(kCloseTheSheet);
    Ticks(kFireFirstLabel);
    EXPECT_EQ(PageNames(), (Names{"SheetB", "SheetC", "SheetD"}));
}

TEST_F(NestedTickTest, ANestedTickNeverTakesTheOuterPressForANewOne) {
    StartNested(Command(206));
    int dialogs = 0;
    backend.onOpenDialog = [&](ui::OpenDialog&) -> std::optional<std::string> {
        ++dialogs;
        Ticks("111");  // the switch is still held from the press that fired
        return std::nullopt;
    };
    Ticks(kFireFirstLabel);
    EXPECT_EQ(dialogs, 1);
}

// A box or a dialog of the panel's never traps the switch user.
int Count(const Names& calls, const std::string& start) {
    int n = 0;
    for (const std::string& call : calls) n += call.rfind(start, 0) == 0;
    return n;
}

TEST_F(NestedTickTest, APressAnswersTheErrorDisplayAndFiresNothing) {
    StartWith({Command(197, ",missing")}, "Wait=20\r\n");
    services.createProcessSucceeds = false;
    int boxes = 0;
    backend.onShowError = [&] {
        if (++boxes == 1) Ticks("0101");  // two presses while the box is shown
    };
    Ticks(kFireFirstLabel);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Count(services.Actions(), "createprocess "), 1);  // the presses fired nothing
    Ticks("01");  // the box has gone: a press fires again
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(Count(services.Actions(), "createprocess "), 2);
}

TEST_F(NestedTickTest, APressWhileADialogIsOpenOpensNoSecondOne) {
    for (const int code : {205, 206}) {
        StartNested(Command(code));
        int dialogs = 0;
        backend.onOpenDialog = [&](ui::OpenDialog&) -> std::optional<std::string> {
            ++dialogs;
            Ticks("0101");  // fires the label again
            return std::nullopt;
        };
        Ticks(kFireFirstLabel);
        EXPECT_EQ(dialogs, 1) << code;
        Ticks("01");  // closed: the label opens it again
        EXPECT_EQ(dialogs, 2) << code;
        form.reset();
    }
}

TEST_F(NestedTickTest, HoldingTheSwitchForCancelHoldCancelsTheDialog) {
    const struct {
        const char* setting;
        int holdMs;
        bool cancelled;
    } cases[] = {{"", 1900, false}, {"", 3200, true}, {"CancelHold=500\r\n", 1700, true},
                 {"CancelHold=0\r\n", 5000, false}};
    for (const auto& c : cases) {
        WriteSheet("D.ini", "D", {"d,1,0,0,9,9,0,1,0x41"});
        StartWith({Command(205)}, std::string("Wait=20\r\n") + c.setting);
        form->Clock = [this] { return backend.Now(); };
        backend.onOpenDialog = [&](ui::OpenDialog&) -> std::optional<std::string> {
            services.joystick.buttons = 1;  // held from the press that fired
            backend.AdvanceTo(backend.Now() + c.holdMs);
            services.joystick.buttons = 0;
            return dir.File("D.ini");
        };
        services.joystickResult = 0;
        for (const char* step : {"1", "0", "1", "0", "1"}) {
            services.joystick.buttons = *step == '1';
            backend.AdvanceTo(backend.Now() + 1000);
        }
        EXPECT_EQ(PageNames().back(), c.cancelled ? "SheetC" : "SheetD") << c.setting << c.holdMs;
        form.reset();
    }
}

TEST_F(NestedTickTest, TheHoldThatCancelsTheDialogDoesNothingElse) {
    // In the dialog the dwell runs out and the groups are scanned again: a
    // tap enters the highlighted group, a hold for CancelHold only cancels,
    // however the switch is read.
    const struct {
        const char* setting;
        int downMs;
        bool cancelled;
    } cases[] = {{"", 1000, false},
                 {"", 3000, true},
                 {"LatchPress=1\r\n", 1000, false},
                 {"LatchPress=1\r\n", 3000, true},
                 {"PressAtOnce=1\r\n", 300, false},
                 {"PressAtOnce=1\r\n", 2500, true}};
    for (const auto& c : cases) {
        WriteSheet("D.ini", "D", {"d,1,0,0,9,9,0,1,0x41"});
        StartWith({Command(205), "x,2,0,0,9,9,0,1,0x42"}, std::string("Wait=2\r\n") + c.setting);
        form->Clock = [this] { return backend.Now(); };
        std::optional<std::int32_t> inDialog;
        backend.onOpenDialog = [&](ui::OpenDialog&) -> std::optional<std::string> {
            services.joystick.buttons = 0;
            backend.AdvanceTo(backend.Now() + 3500);
            if (form->scan.scanner.ScanMode != ScanGroups) return std::nullopt;
            services.joystick.buttons = 1;
            backend.AdvanceTo(backend.Now() + c.downMs);
            services.joystick.buttons = 0;
            backend.AdvanceTo(backend.Now() + 1100);  // a tick sees it up
            inDialog = form->scan.scanner.ScanMode;
            return std::nullopt;
        };
        services.joystickResult = 0;
        for (const char* step : {"1", "0", "1", "0", "1"}) {
            services.joystick.buttons = *step == '1';
            backend.AdvanceTo(backend.Now() + 1000);
        }
        services.joystick.buttons = 0;
        backend.AdvanceTo(backend.Now() + 2000);
        ASSERT_TRUE(inDialog.has_value()) << c.setting << c.downMs << ": the dwell ran out in the dialog";
        EXPECT_EQ(*inDialog, c.cancelled ? ScanGroups : ScanItems) << c.setting << c.downMs;
        EXPECT_EQ(form->scan.scanner.ScanMode, c.cancelled ? ScanGroups : ScanItems) << c.setting << c.downMs;
        for (const std::string& action : services.Actions())
            EXPECT_EQ(action.find("keydown"), std::string::npos) << action;
        form.reset();
    }
}

}  // namespace
}  // namespace scankeys
