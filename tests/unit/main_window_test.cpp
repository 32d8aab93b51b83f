/*
 * Runs the real main form on recording services, a headless backend and a settings file in a
 * temporary directory. Most tests put scankeys.ini in place, construct the form, which reads it at
 * once, and then look at the form's fields, at the errors the backend was asked to show, or at the
 * bytes on disk after Close. The file and the switches of the fakes therefore have to be set
 * before the form is opened. The two tests of the single running copy go through RunProgram
 * instead, and one test forks a child so that a limit on file size stays out of the test process.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "encoded_files.h"
#include "labels/caption_fit.h"
#include "labels/ulabel.h"
#include "platform/fake/fake_services.h"
#include "sheets/utabsheet.h"
#include "temp_dir.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys {
namespace {

using testing::kAllSaved;
using testing::NameOf;
using testing::Saved;
using testing::SavedAs;
using testing::TempDir;

// A form opened in a test is a local of the test body, so it is destroyed before these members,
// and the services, backend and application it uses outlive it. State gathered in services and
// backend lasts for the whole test, which matters to tests that open several forms in a loop.
class MainWindowTest : public ::testing::Test {
protected:
    // The form derives its directory and the settings path from the executable's path given here,
    // which is why everything it reads and writes lands in the temporary directory.
    std::unique_ptr<TForm1> Open() {
        return std::make_unique<TForm1>(nullptr, services, dir.File("scankeys.exe"));
    }
    // Reads the file anew at each call, so the same expression gives the bytes before or after a
    // Close depending on where it stands.
    std::string Settings() const { return dir.Read("scankeys.ini"); }

    TempDir dir;
    FakeServices services;
    ui::HeadlessBackend backend;
    // Built from backend, so it has to be declared after it: members are initialised in the order
    // of declaration.
    ui::Application app{backend, "scankeys"};
};

TEST_F(MainWindowTest, WithoutASettingsFileOpensWithTheDefaultsAndWritesFiveKeysAtClose) {
    auto form = Open();
    // The application must know its main form before Close, because the end of this test expects
    // that closing it terminates the application.
    app.SetMainForm(form.get());
    EXPECT_EQ(form->AppDir, dir.Path().string() + "/");
    EXPECT_EQ(form->SettingsPath, dir.File("scankeys.ini"));
    EXPECT_EQ(form->Caption(), "scankeys ver.1.0");
    // The order is left, top, width, height; the file written below has the same numbers as
    // Left=20 and Top=650.
    EXPECT_EQ(form->Bounds(), (ui::Rect{20, 650, 517, 325}));
    EXPECT_TRUE(form->stayOnTop);
    EXPECT_FALSE(form->minimizeBox || form->maximizeBox);
    EXPECT_EQ(form->settings.SheetCount, 1);
    EXPECT_EQ(form->settings.NormalColor, 0xFFFFFFu);
    EXPECT_EQ(form->settings.LockedColor, 0x00FFFFu);
    EXPECT_EQ(form->settings.Wait, 5);
    // Wait is handed on to the scanner as its DwellCount, so both have to show the same 5.
    EXPECT_EQ(form->scan.scanner.DwellCount, 5);
    EXPECT_EQ(form->Timer1->Interval(), 1000);
    EXPECT_TRUE(form->Timer1->Enabled());
    // The tick, and the 10 ms sample of the joystick: every switch latches
    // by default, and the recording services sample nothing themselves.
    EXPECT_EQ(backend.RunningTimers().size(), 2u);
    EXPECT_TRUE(form->settings.LatchPress);
    EXPECT_TRUE(form->settings.LearnSwitch);
    EXPECT_FALSE(form->settings.TouchOn);
    EXPECT_EQ(form->settings.Frequency, 880);
    EXPECT_EQ(form->settings.Duration, 20);
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanGroups);
    EXPECT_EQ(form->scan.scanner.switches[0].PrevButton, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("scankeys.ini")));  // reading creates nothing

    form->Close();
    EXPECT_TRUE(app.Terminated());
    // The whole text is compared, so this fixes the order of the keys and the CRLF line ends of a
    // new file, and shows that other defaults such as Wait=5 are not stored.
    EXPECT_EQ(Settings(), "[global]\r\nTop=650\r\nLeft=20\r\nWidth=517\r\nHeight=325\r\nTouchOn=0\r\n");
    EXPECT_TRUE(backend.errorsShown.empty());
}

TEST_F(MainWindowTest, TheLayoutIsFixed) {
    auto form = Open();
    EXPECT_EQ(form->Panel1->Height(), 24);
    EXPECT_EQ(form->Panel1->Top(), 0);
    EXPECT_EQ(form->Panel1->Width(), form->Width());  // headless: the client area is the whole form
    // The pages begin where the panel ends and take what is left: of the default height of 325
    // that is 325 - 24 = 301.
    EXPECT_EQ(form->PageControl1->Top(), 24);
    EXPECT_EQ(form->PageControl1->Height(), form->Height() - 24);
    // The bar ends at 383 + 116 = 499, inside the default width of 517, and at 5 + 14 = 19, inside
    // the panel's 24.
    EXPECT_EQ(form->ProgressBar1->Bounds(), (ui::Rect{383, 5, 116, 14}));
    EXPECT_EQ(form->ProgressBar1->Parent(), form->Panel1);
    EXPECT_TRUE(form->ProgressBar1->smooth);
    EXPECT_EQ(form->ProgressBar1->Position(), 0);
    // The program holds its texts in code page 932 while the literals here are UTF-8, so they are
    // converted before comparing.
    EXPECT_EQ(Cp932ToUtf8(form->OpenDialog1->filter), "ﾗﾍﾞﾙﾃﾞｰﾀ(*.ini)|*.ini");
    EXPECT_EQ(Cp932ToUtf8(form->OpenDialog2->filter), "すべてのファイル(*.*)|*.*");
    EXPECT_EQ(Cp932ToUtf8(form->GetFont().name), "ＭＳ Ｐゴシック");
    EXPECT_EQ(form->GetFont().size, 9);
    EXPECT_EQ(form->GetFont().charset, 128);
    EXPECT_EQ(form->GetColor(), ui::kColorBtnFace);
}

// The field checked need not be the key in the line: Wait=3 is checked through DwellCount to see
// that the value reaches the scanner.
struct SettingCase {
    const char* line;
    const char* field;
    std::int64_t expected;
};

// Returns 64 bits so that one table can hold both INT32_MIN and the unsigned 0xFFFFFFFF. A name it
// does not know fails the test through ADD_FAILURE, which, unlike FAIL, may be used in a function
// that returns a value; the 0 after it only completes the function.
std::int64_t FieldOf(const TForm1& f, const std::string& name) {
    if (name == "Top") return f.Top();
    if (name == "Left") return f.Left();
    if (name == "Width") return f.Width();
    if (name == "Height") return f.Height();
    if (name == "Sheets") return f.settings.SheetCount;
    if (name == "NormalColor") return f.settings.NormalColor;
    if (name == "LockedColor") return f.settings.LockedColor;
    if (name == "Wait") return f.settings.Wait;
    if (name == "DwellCount") return f.scan.scanner.DwellCount;
    if (name == "Timer") return f.Timer1->Interval();
    if (name == "TouchOn") return f.settings.TouchOn;
    if (name == "Frequency") return f.settings.Frequency;
    if (name == "Duration") return f.settings.Duration;
    if (name == "SwitchKey") return f.settings.SwitchKey;
    if (name == "LatchPress") return f.settings.LatchPress;
    if (name == "AcceptTime") return f.settings.AcceptTime;
    if (name == "Zoom") return f.Zoom();
    ADD_FAILURE() << name;
    return 0;
}

// Every text of the status panel fits its indicator at the indicator's font
// size, on the width model of the sheet tool's check; the indicators still
// lie side by side.
TEST_F(MainWindowTest, TheStatusPanelsTextsFitTheirIndicators) {
    auto form = Open();
    // The message label and the state label exist only once they are needed. Both calls must come
    // before the table below, which copies the label pointers as they are at that moment.
    form->UseMessage();
    form->ChangePace(PanelCommands::PaceChange::kSlower);  // the state label, made when first needed
    ASSERT_NE(form->ScanStateLabel, nullptr);
    std::string longestMessage;
    // Forty characters are the most the message line shows at once; a full-width kana takes two
    // bytes in code page 932.
    for (int i = 0; i < 40; ++i) longestMessage += "あ";
    const struct {
        const char* name;
        const ULabel* label;
        std::vector<std::string> texts;  // UTF-8
    } cases[] = {
        {"joystick", form->JoystickLabel, {"ジョイスティック接続", "ジョイスティック未接続", "スイッチキー停止", "スイッチ停止"}},
        {"touch", form->TouchLabel, {"キータッチ音"}},
        {"shift", form->ShiftLockLabel, {"Shiftキーロック"}},
        {"ctrl", form->CtrlLockLabel, {"Ctrlキーロック"}},
        {"alt", form->AltLockLabel, {"Altキーロック"}},
        {"state", form->ScanStateLabel, {"一時停止", "呼び出し中", "速さ 10.0秒"}},
        {"message", form->MessageLabel, {longestMessage}},
    };
    for (const auto& c : cases) {
        // Stops the test on a label that was not made, since the loop below dereferences it.
        ASSERT_NE(c.label, nullptr) << c.name;
        for (const std::string& text : c.texts)
            EXPECT_TRUE(CaptionFits(Utf8ToCp932(text), c.label->GetFont().size, c.label->Width(), c.label->Height()))
                << c.name << ": " << text;
    }
    // Each indicator has to begin exactly at the right edge of the one before, starting from 0, so
    // there is neither a gap nor an overlap. The last one may touch the progress bar's left edge
    // but not pass it.
    const ULabel* row[] = {form->JoystickLabel, form->TouchLabel, form->ShiftLockLabel, form->CtrlLockLabel,
                           form->AltLockLabel};
    EXPECT_EQ(row[0]->Left(), 0);
    for (std::size_t i = 1; i < std::size(row); ++i) EXPECT_EQ(row[i]->Left(), row[i - 1]->Bounds().Right()) << i;
    EXPECT_LE(row[4]->Bounds().Right(), form->ProgressBar1->Left());
}

// Hexadecimal is taken after 0x, 0X, $ or x, but not after # or a minus sign, nor with a trailing
// h; those read as the default. 2147483648 is one more than 32 signed bits hold and gives the
// default too, while -2147483648 just fits. Wait is raised to at least 1, so 0 and -4 both become
// 1.
TEST_F(MainWindowTest, ReadsEachSettingByTheIntegerSyntax) {
    const SettingCase cases[] = {
        {"NormalColor=0xFF", "NormalColor", 255}, {"NormalColor=0XFF", "NormalColor", 255},
        {"NormalColor=$FF", "NormalColor", 255},  {"NormalColor=xFF", "NormalColor", 255},
        {"NormalColor=#FF", "NormalColor", 0xFFFFFF}, {"NormalColor=0xFFh", "NormalColor", 0xFFFFFF},
        {"NormalColor=-0xFF", "NormalColor", 0xFFFFFF}, {"LockedColor=255", "LockedColor", 255},
        {"Wait=abc", "Wait", 5},                  {"Wait=3", "DwellCount", 3},
        {"Wait=0", "Wait", 1},                    {"Wait=-4", "DwellCount", 1},
        {"Width=2147483648", "Width", 517},       {"Width=-2147483648", "Width", INT32_MIN},
        {"TouchOn=2", "TouchOn", 1},              {"TouchOn=true", "TouchOn", 0},
        {"Timer=250", "Timer", 250},              {"top=7", "Top", 7},
        {"LEFT=8", "Left", 8},                    {"Height= 9 ", "Height", 9},
        {"Sheets=0", "Sheets", 0},                {"Frequency=440", "Frequency", 440},
        {"Duration=100", "Duration", 100},
    };
    for (const auto& c : cases) {
        // The section name is in capitals here and in small letters in other tests, and some lines
        // have keys such as top and LEFT: names match whatever their case.
        dir.Write("scankeys.ini", std::string("[GLOBAL]\r\n") + c.line + "\r\n");
        auto form = Open();
        EXPECT_EQ(FieldOf(*form, c.field), c.expected) << c.line;
    }
}

// Every key of section global: a value that is not a number, or one out of
// the key's range, reads as the default and leaves a note that says why; a
// value the key takes leaves none.
TEST_F(MainWindowTest, ASettingNotTakenAsWrittenReadsAsItsDefaultWithANote) {
    // The table needs a value for a line that leaves no note; the other two are matched to
    // SettingNote's reasons at the end of the loop.
    enum Note { kNone, kNotANumber, kOutOfRange };
    struct Case {
        const char* line;
        const char* field;
        std::int64_t expected;
        Note note;
    };
    // The ends of each range are tried from both sides: SwitchKey takes 255 but not 256 or -1,
    // Zoom takes 50 and 400 but not 49 or 401. A number too large for 32 bits counts as not a
    // number, not as out of range. Wait=-4 and TouchOn=2 are adjusted to 1 without a note, so an
    // adjusted value is not a refused one.
    const Case cases[] = {
        {"SwitchKey=256", "SwitchKey", 0, kOutOfRange},   {"SwitchKey=-1", "SwitchKey", 0, kOutOfRange},
        {"SwitchKey=0x120", "SwitchKey", 0, kOutOfRange}, {"SwitchKey=Space", "SwitchKey", 0, kNotANumber},
        {"SwitchKey=255", "SwitchKey", 255, kNone},       {"SwitchKey=0x20", "SwitchKey", 32, kNone},
        {"Top=abc", "Top", 650, kNotANumber},             {"Width=2147483648", "Width", 517, kNotANumber},
        {"Height=", "Height", 325, kNotANumber},          {"Left=-2147483648", "Left", INT32_MIN, kNone},
        {"Sheets=-3", "Sheets", -3, kNone},               {"NormalColor=#FF", "NormalColor", 0xFFFFFF, kNotANumber},
        {"LockedColor=0xFFFFFFFF", "LockedColor", 0xFFFFFFFF, kNone},
        {"Wait=five", "Wait", 5, kNotANumber},            {"Wait=-4", "Wait", 1, kNone},
        {"Timer=1s", "Timer", 1000, kNotANumber},         {"Timer=-5", "Timer", -5, kNone},
        {"TouchOn=true", "TouchOn", 0, kNotANumber},      {"TouchOn=2", "TouchOn", 1, kNone},
        {"Frequency=440Hz", "Frequency", 880, kNotANumber}, {"Duration=2.5", "Duration", 20, kNotANumber},
        {"LatchPress=on", "LatchPress", 1, kNotANumber},  {"LatchPress=-1", "LatchPress", 1, kNone},
        {"AcceptTime=150ms", "AcceptTime", 0, kNotANumber}, {"AcceptTime=150", "AcceptTime", 150, kNone},
        {"Zoom=150", "Zoom", 150, kNone},                 {"Zoom=50", "Zoom", 50, kNone},
        {"Zoom=400", "Zoom", 400, kNone},                 {"Zoom=49", "Zoom", 100, kOutOfRange},
        {"Zoom=401", "Zoom", 100, kOutOfRange},           {"Zoom=150%", "Zoom", 100, kNotANumber},
    };
    for (const auto& c : cases) {
        dir.Write("scankeys.ini", std::string("[global]\r\n") + c.line + "\r\n");
        auto form = Open();
        EXPECT_EQ(FieldOf(*form, c.field), c.expected) << c.line;
        if (c.note == kNone) {
            EXPECT_TRUE(form->SettingNotes.empty()) << c.line;
            continue;
        }
        // Must stop the test when it fails, because the next line takes the first note.
        ASSERT_EQ(form->SettingNotes.size(), 1u) << c.line;
        const SettingNote& note = form->SettingNotes[0];
        EXPECT_EQ(note.key, c.field) << c.line;
        // The note keeps the value as the text that was written, so key and value joined give the
        // line again, as in Timer=1s.
        EXPECT_EQ(std::string(c.field) + "=" + note.value, c.line);
        // The table's value is narrowed to the 32 bits of the note. The one entry that would not
        // fit, 0xFFFFFFFF, leaves no note and never gets here.
        EXPECT_EQ(note.readAs, static_cast<std::int32_t>(c.expected)) << c.line;
        EXPECT_EQ(note.why, c.note == kNotANumber ? SettingNote::kNotANumber : SettingNote::kOutOfRange) << c.line;
    }
}

// Close has to undo the zoom before it writes. If it stored the size on the screen, a width of 600
// at 150 percent would come back as 900 and grow again at every start.
TEST_F(MainWindowTest, AZoomedPanelWritesBackItsPlaceAndSizeUnzoomed) {
    const std::string stored = "[global]\r\nTop=40\r\nLeft=30\r\nWidth=600\r\nHeight=400\r\nZoom=150\r\n";
    dir.Write("scankeys.ini", stored);
    auto form = Open();
    EXPECT_EQ(form->Zoom(), 150);
    form->Close();
    for (const char* line : {"Top=40\r\n", "Left=30\r\n", "Width=600\r\n", "Height=400\r\n", "Zoom=150\r\n"})
        EXPECT_NE(Settings().find(line), std::string::npos) << line << " in\n" << Settings();
}

TEST_F(MainWindowTest, TouchOnIsWrittenBackAsOneOrZero) {
    // Any number other than 0 counts as on, so 2 and -1 are normalised to 1; true is not a number
    // and falls back to the default, 0.
    for (const auto& [stored, written] : {std::pair{"2", "1"}, std::pair{"true", "0"}, std::pair{"-1", "1"}}) {
        dir.Write("scankeys.ini", std::string("[global]\r\nTouchOn=") + stored + "\r\n");
        auto form = Open();
        form->Close();
        EXPECT_NE(Settings().find(std::string("TouchOn=") + written + "\r\n"), std::string::npos) << stored;
    }
}

TEST_F(MainWindowTest, ATimerOfZeroOrLessNeverTicksAndIsNoError) {
    for (const char* value : {"0", "-5"}) {
        dir.Write("scankeys.ini", std::string("[global]\r\nTimer=") + value + "\r\n");
        auto form = Open();
        EXPECT_TRUE(form->Timer1->Enabled()) << value;
        // Enabled stays true while the backend runs no timer. The list is empty altogether, so the
        // 10 ms sample of the joystick does not run either.
        EXPECT_TRUE(backend.RunningTimers().empty()) << value;
        EXPECT_TRUE(backend.errorsShown.empty()) << value;
    }
}

TEST_F(MainWindowTest, ATimerTheSystemRefusesIsShownAndTheWindowStillOpens) {
    // Has to be set before Open, since the form asks for its timers while it is being created.
    backend.grantTimers = false;
    auto form = Open();
    // Just one message is expected, although with the default settings the form runs two timers.
    ASSERT_EQ(backend.errorsShown.size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(backend.errorsShown[0]), "タイマーを取得できません.");
    EXPECT_EQ(form->Caption(), "scankeys ver.1.0");
}

TEST_F(MainWindowTest, CloseKeepsEveryOtherByteOfTheSettingsFile) {
    // The file has LF line ends, spaces around a sign, a comment behind a value and a second
    // section, and holds only two of the five keys, Top and Left.
    const std::string before =
        "; my settings\n[global]\nTop=1\nWait = 3  ; slower\nLeft=2\n\n[Sheet]\nDefFile0=a.ini\n";
    dir.Write("scankeys.ini", before);
    auto form = Open();
    form->SetBounds(30, 40, 600, 400);  // the user moved and resized it
    form->settings.TouchOn = true;
    form->Close();
    // Top and Left are replaced where they stand. The three keys that were not there go to the end
    // of their section, before the blank line, and take the LF of the file rather than the CRLF of
    // a new one.
    EXPECT_EQ(Settings(),
              "; my settings\n[global]\nTop=40\nWait = 3  ; slower\nLeft=30\nWidth=600\nHeight=400\nTouchOn=1\n\n"
              "[Sheet]\nDefFile0=a.ini\n");
    // A second form reads the file just written, which shows that what Close stores is what a
    // start takes back.
    auto reopened = Open();
    EXPECT_EQ(reopened->Bounds(), (ui::Rect{30, 40, 600, 400}));
    EXPECT_TRUE(reopened->settings.TouchOn);
}

TEST_F(MainWindowTest, AClosingThatCannotWriteIsAbandonedNonRoot) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores read-only bits; the test script runs this as another user";
    dir.Write("scankeys.ini", "[global]\r\nTop=5\r\n");
    // Reading stays allowed, so the form opens with the stored values and only the writing at
    // Close fails.
    std::filesystem::permissions(dir.File("scankeys.ini"), std::filesystem::perms::owner_read);
    auto form = Open();
    app.SetMainForm(form.get());
    try {
        form->Close();
        FAIL() << "the close went ahead";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), messages::CannotWrite(form->SettingsPath));
    }
    // A refused close must change nothing: the application runs on, the window is open, the timer
    // still ticks and the file has its old bytes, so the user can go on working.
    EXPECT_FALSE(app.Terminated());
    EXPECT_FALSE(form->Closed());
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(Settings(), "[global]\r\nTop=5\r\n");

    // The same form is closed again once the file can be written, which shows that a refused close
    // can be repeated.
    std::filesystem::permissions(dir.File("scankeys.ini"), std::filesystem::perms::owner_all);
    form->Close();
    EXPECT_TRUE(app.Terminated());
}

// StartAtLogon at every start: the user's Run entry written, removed, or,
// without the key (or with a value the panel does not take), left alone. A
// refusal is told in the caption, and the start goes on.
TEST_F(MainWindowTest, StartAtLogonWritesOrRemovesTheRunEntryOnlyWhenAsked) {
    const std::string exe = dir.File("scankeys.exe");
    // Each case gives the keys of section global, whether the service succeeds, the calls it
    // should receive and the caption expected afterwards. Only the call that writes the entry
    // carries the path of the executable.
    const struct {
        const char* global;
        bool works;
        std::vector<std::string> calls;
        const char* caption;
    } cases[] = {
        {"", true, {}, "scankeys ver.1.0"},
        {"StartAtLogon=1\r\n", true, {"startatlogon 1 " + exe}, "scankeys ver.1.0"},
        {"StartAtLogon=0\r\n", true, {"startatlogon 0"}, "scankeys ver.1.0"},
        {"StartAtLogon=2\r\n", true, {}, "scankeys ver.1.0"},
        {"StartAtLogon=1\r\n", false, {"startatlogon 1 " + exe}, "scankeys ver.1.0 (自動起動を設定できません)"},
        {"StartAtLogon=0\r\n", false, {"startatlogon 0"}, "scankeys ver.1.0 (自動起動を設定できません)"},
    };
    for (const auto& c : cases) {
        dir.Write("scankeys.ini", std::string("[global]\r\n") + c.global);
        // The services object serves all the cases, so the calls of the previous one are dropped
        // first. The outcome is set before Open because the form makes the call during its
        // creation.
        services.Clear();
        services.startAtLogonWorks = c.works;
        auto form = Open();
        std::vector<std::string> calls;
        // Other recorded actions are left out, so the comparison does not depend on what else a
        // start asks of the services; rfind with position 0 tests for the prefix.
        for (const std::string& call : services.Actions())
            if (call.rfind("startatlogon", 0) == 0) calls.push_back(call);
        EXPECT_EQ(calls, c.calls) << c.global;
        EXPECT_EQ(Cp932ToUtf8(form->Caption()), c.caption) << c.global;
        // The running timer and the one page show that the creation went on to its end even when
        // the entry was refused.
        EXPECT_TRUE(form->Timer1->Enabled()) << c.global;
        EXPECT_EQ(form->PageControl1->PageCount(), 1) << c.global;
        EXPECT_TRUE(backend.errorsShown.empty()) << c.global;
    }
}

TEST_F(MainWindowTest, ASecondCopyIsRefusedBeforeAnythingIsRead) {
    for (bool existed : {true, false}) {
        // Fresh services and a fresh backend in each turn, so that the single error and the single
        // action counted below belong to this refusal alone.
        FakeServices other;
        other.mutexExists = existed;
        other.mutexFails = !existed;  // no handle at all is refused the same way
        ui::HeadlessBackend otherBackend;
        // Holds Top only. A form that was opened and closed after all would add the four other
        // keys, so the unchanged text below tells that there was none.
        dir.Write("scankeys.ini", "[global]\r\nTop=5\r\n");
        // A refused start still returns 0; the refusal shows only in the message.
        EXPECT_EQ(RunProgram(other, otherBackend, dir.File("scankeys.exe")), 0);
        ASSERT_EQ(otherBackend.errorsShown.size(), 1u);
        EXPECT_EQ(Cp932ToUtf8(otherBackend.errorsShown[0]), "scankeysはすでに起動されています.");
        EXPECT_EQ(other.Actions(), std::vector<std::string>{"mutex scankeys"});
        EXPECT_EQ(Settings(), "[global]\r\nTop=5\r\n");  // no window, so nothing written
    }
}

TEST_F(MainWindowTest, AFirstCopyHoldsTheMutexForItsWholeRun) {
    ui::HeadlessBackend ownBackend, secondBackend;
    FakeServices system;  // one system: both copies see the same named mutex
    bool secondStarted = false;
    // The backend calls this from inside its message loop, so the second RunProgram is nested in
    // the first and finds the mutex held.
    ownBackend.onRun = [&] {
        // A second copy started while the first one's message loop runs.
        EXPECT_EQ(RunProgram(system, secondBackend, dir.File("scankeys.exe")), 0);
        secondStarted = true;
    };
    EXPECT_EQ(RunProgram(system, ownBackend, dir.File("scankeys.exe")), 0);
    ASSERT_TRUE(secondStarted);
    ASSERT_EQ(secondBackend.errorsShown.size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(secondBackend.errorsShown[0]), "scankeysはすでに起動されています.");
    EXPECT_TRUE(ownBackend.errorsShown.empty());
    const auto actions = system.Actions();
    // Two requests and one release: the refused copy releases nothing, since it never owned the
    // mutex.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0], "mutex scankeys");
    EXPECT_EQ(actions[1], "mutex scankeys");  // the second copy's, refused
    EXPECT_EQ(actions[2].rfind("releasemutex ", 0), 0u);
    // Releasing gives up ownership only; a named mutex exists for as long as a handle to it is
    // open.
    EXPECT_TRUE(system.mutexExists) << "the handle stays open until the process ends";
}

// A close refused after the first of the five keys would have gone through
// must still leave the file as it was: the file may grow by one byte only,
// so Top alone would fit, the five together do not.
TEST_F(MainWindowTest, AClosingRefusedHalfWayWritesNoKeyAtAll) {
    // The new bounds lengthen Top and Left by one byte each and Width and Height by two each, six
    // bytes in all, while the limit below allows one. TouchOn keeps its value.
    const std::string before = "[global]\r\nTop=1\r\nLeft=2\r\nWidth=3\r\nHeight=4\r\nTouchOn=0\r\nSheets=0\r\n";
    dir.Write("scankeys.ini", before);
    // The limit holds for a whole process, and a lowered hard limit cannot be raised again without
    // privilege, so it is set in a child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
        const rlim_t size = before.size() + 1;
        const rlimit limit{size, size};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto form = Open();
        app.SetMainForm(form.get());
        form->SetBounds(30, 40, 600, 400);
        // The child reports through its exit code: 0 for a close refused with the window still
        // open, 3 for one refused with the window closed anyway, 2 for one that went ahead. It
        // leaves by _exit so that neither the fixture's teardown nor the test runner's reporting
        // runs a second time.
        try {
            form->Close();
        } catch (const Exception&) {
            ::_exit(form->Closed() ? 3 : 0);
        }
        ::_exit(2);  // the close went ahead
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this has to hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the close went ahead; 3: the window closed anyway";
    EXPECT_EQ(Settings(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.File("scankeys.ini.tmp")));
}

// Settings saved by any editor are read, and the close writes the five keys
// back in the file's own encoding, every other byte kept.
TEST_F(MainWindowTest, SettingsRoundTripInEveryEncoding) {
    for (Saved saved : kAllSaved) {
        // The backend is shared by all turns of the loop, so an error left from one encoding would
        // be blamed on the next.
        backend.errorsShown.clear();
        // The sheet is saved in code page 932 each time; only the settings change their encoding.
        // Its name is Japanese, so the sheet is found only if DefFile0 was decoded correctly.
        dir.Write("日本.ini", Utf8ToCp932("[def]\r\nID=jp\r\nCaption=日本\r\nlabel_num=1\r\n[labels]\r\n"
                                          "label0=あ,1,0,0,9,9,0,1,65\r\n"));
        // The same text is given twice, as a narrow and as a UTF-16 literal, for SavedAs to
        // produce the bytes of any of the encodings.
        dir.Write("scankeys.ini",
                  SavedAs(saved, "; 設定\r\n[global]\r\nTop=100\r\nLeft=50\r\nWidth=600\r\nHeight=400\r\n"
                                 "TouchOn=1\r\n[Sheet]\r\nDefFile0=日本.ini\r\n",
                          u"; 設定\r\n[global]\r\nTop=100\r\nLeft=50\r\nWidth=600\r\nHeight=400\r\n"
                          u"TouchOn=1\r\n[Sheet]\r\nDefFile0=日本.ini\r\n"));
        auto form = Open();
        app.SetMainForm(form.get());
        EXPECT_TRUE(backend.errorsShown.empty()) << NameOf(saved);
        EXPECT_EQ(form->Bounds(), (ui::Rect{50, 100, 600, 400})) << NameOf(saved);
        EXPECT_TRUE(form->settings.TouchOn) << NameOf(saved);
        ASSERT_EQ(form->PageControl1->PageCount(), 1) << NameOf(saved);
        EXPECT_EQ(Cp932ToUtf8(form->PageControl1->Page(0)->Caption()), "日本") << NameOf(saved);

        // All five values differ from those read, so an expected file that matches proves that
        // each key was rewritten.
        form->SetBounds(30, 40, 610, 420);
        form->settings.TouchOn = false;
        form->Close();
        EXPECT_EQ(Settings(),
                  SavedAs(saved, "; 設定\r\n[global]\r\nTop=40\r\nLeft=30\r\nWidth=610\r\nHeight=420\r\n"
                                 "TouchOn=0\r\n[Sheet]\r\nDefFile0=日本.ini\r\n",
                          u"; 設定\r\n[global]\r\nTop=40\r\nLeft=30\r\nWidth=610\r\nHeight=420\r\n"
                          u"TouchOn=0\r\n[Sheet]\r\nDefFile0=日本.ini\r\n"))
            << NameOf(saved);
    }
}

// A character the program cannot hold stops the start as any error of the
// creation does; the close still writes the five keys and keeps that line.
TEST_F(MainWindowTest, ASettingsFileWithACharacterShiftJisCannotHoldIsAStartUpError) {
    const std::string before = "[global]\nTop=100\n; \xF0\x9F\x98\x80 \xE3\x81\x82\nLeft=50\n";
    dir.Write("scankeys.ini", before);
    auto form = Open();
    app.SetMainForm(form.get());
    ASSERT_EQ(backend.errorsShown.size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(backend.errorsShown[0]),
              dir.File("scankeys.ini") + " の 3 行目にシフトJISで表せない文字があります.");
    // The creation stops at the error, before the timer is enabled and before a page is made, but
    // the form object exists and can still be moved and closed.
    EXPECT_FALSE(form->Timer1->Enabled()) << "the creation went on";
    EXPECT_EQ(form->PageControl1->PageCount(), 0);
    form->SetBounds(30, 40, 600, 400);
    form->Close();
    // The line that could not be converted comes back byte for byte, so Close cannot be rewriting
    // the file from converted text.
    EXPECT_EQ(Settings(), "[global]\nTop=40\n; \xF0\x9F\x98\x80 \xE3\x81\x82\nLeft=30\nWidth=600\nHeight=400\nTouchOn=0\n");
}

}  // namespace
}  // namespace scankeys
