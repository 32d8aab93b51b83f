#include "app/main_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "app/program.h"
#include "base/errors.h"
#include "base/messages.h"
#include "platform/fake/fake_services.h"
#include "temp_dir.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys {
namespace {

using testing::TempDir;

class MainWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<TForm1> Open() {
        return std::make_unique<TForm1>(nullptr, services, dir.File("scankeys.exe"));
    }
    std::string Settings() const { return dir.Read("scankeys.ini"); }

    TempDir dir;
    FakeServices services;
    ui::HeadlessBackend backend;
    ui::Application app{backend, "scankeys"};
};

TEST_F(MainWindowTest, WithoutASettingsFileOpensWithTheDefaultsAndWritesFiveKeysAtClose) {
    auto form = Open();
    app.SetMainForm(form.get());
    EXPECT_EQ(form->AppDir, dir.Path().string() + "/");
    EXPECT_EQ(form->SettingsPath, dir.File("scankeys.ini"));
    EXPECT_EQ(form->Caption(), "scankeys ver.1.0");
    EXPECT_EQ(form->Bounds(), (ui::Rect{20, 650, 517, 325}));
    EXPECT_TRUE(form->stayOnTop);
    EXPECT_FALSE(form->minimizeBox || form->maximizeBox);
    EXPECT_EQ(form->SheetCount, 1);
    EXPECT_EQ(form->NormalColor, 0xFFFFFFu);
    EXPECT_EQ(form->LockedColor, 0x00FFFFu);
    EXPECT_EQ(form->Wait, 5);
    EXPECT_EQ(form->DwellCount, 5);
    EXPECT_EQ(form->Timer1->Interval(), 1000);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(backend.RunningTimers().size(), 1u);
    EXPECT_FALSE(form->TouchOn);
    EXPECT_EQ(form->Frequency, 880);
    EXPECT_EQ(form->Duration, 20);
    EXPECT_EQ(form->ScanMode, ScanGroups);
    EXPECT_EQ(form->PrevButton, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("scankeys.ini")));  // reading creates nothing

    form->Close();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(Settings(), "[global]\r\nTop=650\r\nLeft=20\r\nWidth=517\r\nHeight=325\r\nTouchOn=0\r\n");
    EXPECT_TRUE(backend.errorsShown.empty());
}

TEST_F(MainWindowTest, TheLayoutIsFixed) {
    auto form = Open();
    EXPECT_EQ(form->Panel1->Height(), 24);
    EXPECT_EQ(form->Panel1->Top(), 0);
    EXPECT_EQ(form->Panel1->Width(), form->Width());  // headless: the client area is the whole form
    EXPECT_EQ(form->PageControl1->Top(), 24);
    EXPECT_EQ(form->PageControl1->Height(), form->Height() - 24);
    EXPECT_EQ(form->ProgressBar1->Bounds(), (ui::Rect{383, 5, 116, 14}));
    EXPECT_EQ(form->ProgressBar1->Parent(), form->Panel1);
    EXPECT_TRUE(form->ProgressBar1->smooth);
    EXPECT_EQ(form->ProgressBar1->Position(), 0);
    EXPECT_EQ(Cp932ToUtf8(form->OpenDialog1->filter), "ﾗﾍﾞﾙﾃﾞｰﾀ(*.ini)|*.ini");
    EXPECT_EQ(Cp932ToUtf8(form->OpenDialog2->filter), "すべてのファイル(*.*)|*.*");
    EXPECT_EQ(Cp932ToUtf8(form->GetFont().name), "ＭＳ Ｐゴシック");
    EXPECT_EQ(form->GetFont().size, 9);
    EXPECT_EQ(form->GetFont().charset, 128);
    EXPECT_EQ(form->GetColor(), ui::kColorBtnFace);
}

struct SettingCase {
    const char* line;
    const char* field;
    std::int64_t expected;
};

std::int64_t FieldOf(const TForm1& f, const std::string& name) {
    if (name == "Top") return f.Top();
    if (name == "Left") return f.Left();
    if (name == "Width") return f.Width();
    if (name == "Height") return f.Height();
    if (name == "Sheets") return f.SheetCount;
    if (name == "NormalColor") return f.NormalColor;
    if (name == "LockedColor") return f.LockedColor;
    if (name == "Wait") return f.Wait;
    if (name == "DwellCount") return f.DwellCount;
    if (name == "Timer") return f.Timer1->Interval();
    if (name == "TouchOn") return f.TouchOn;
    if (name == "Frequency") return f.Frequency;
    if (name == "Duration") return f.Duration;
    ADD_FAILURE() << name;
    return 0;
}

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
        dir.Write("scankeys.ini", std::string("[GLOBAL]\r\n") + c.line + "\r\n");
        auto form = Open();
        EXPECT_EQ(FieldOf(*form, c.field), c.expected) << c.line;
    }
}

TEST_F(MainWindowTest, TouchOnIsWrittenBackAsOneOrZero) {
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
        EXPECT_TRUE(backend.RunningTimers().empty()) << value;
        EXPECT_TRUE(backend.errorsShown.empty()) << value;
    }
}

TEST_F(MainWindowTest, ATimerTheSystemRefusesIsShownAndTheWindowStillOpens) {
    backend.grantTimers = false;
    auto form = Open();
    ASSERT_EQ(backend.errorsShown.size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(backend.errorsShown[0]), "タイマーを取得できません.");
    EXPECT_EQ(form->Caption(), "scankeys ver.1.0");
}

TEST_F(MainWindowTest, CloseKeepsEveryOtherByteOfTheSettingsFile) {
    const std::string before =
        "; my settings\n[global]\nTop=1\nWait = 3  ; slower\nLeft=2\n\n[Sheet]\nDefFile0=a.ini\n";
    dir.Write("scankeys.ini", before);
    auto form = Open();
    form->SetBounds(30, 40, 600, 400);  // the user moved and resized it
    form->TouchOn = true;
    form->Close();
    EXPECT_EQ(Settings(),
              "; my settings\n[global]\nTop=40\nWait = 3  ; slower\nLeft=30\nWidth=600\nHeight=400\nTouchOn=1\n\n"
              "[Sheet]\nDefFile0=a.ini\n");
    auto reopened = Open();
    EXPECT_EQ(reopened->Bounds(), (ui::Rect{30, 40, 600, 400}));
    EXPECT_TRUE(reopened->TouchOn);
}

TEST_F(MainWindowTest, AClosingThatCannotWriteIsAbandonedNonRoot) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores read-only bits; the test script runs this as another user";
    dir.Write("scankeys.ini", "[global]\r\nTop=5\r\n");
    std::filesystem::permissions(dir.File("scankeys.ini"), std::filesystem::perms::owner_read);
    auto form = Open();
    app.SetMainForm(form.get());
    try {
        form->Close();
        FAIL() << "the close went ahead";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), messages::CannotWrite(form->SettingsPath));
    }
    EXPECT_FALSE(app.Terminated());
    EXPECT_FALSE(form->Closed());
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(Settings(), "[global]\r\nTop=5\r\n");

    std::filesystem::permissions(dir.File("scankeys.ini"), std::filesystem::perms::owner_all);
    form->Close();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(MainWindowTest, ASecondCopyIsRefusedBeforeAnythingIsRead) {
    for (bool existed : {true, false}) {
        FakeServices other;
        other.mutexExists = existed;
        other.mutexFails = !existed;  // no handle at all is refused the same way
        ui::HeadlessBackend otherBackend;
        dir.Write("scankeys.ini", "[global]\r\nTop=5\r\n");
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
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0], "mutex scankeys");
    EXPECT_EQ(actions[1], "mutex scankeys");  // the second copy's, refused
    EXPECT_EQ(actions[2].rfind("releasemutex ", 0), 0u);
    EXPECT_TRUE(system.mutexExists) << "the handle stays open until the process ends";
}

}  // namespace
}  // namespace scankeys
