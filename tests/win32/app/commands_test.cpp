// Command labels fired on real windows with the real services: starting a
// program and bringing it back, opening a chosen file with the shell,
// closing the panel when it is in front, and what a failed start shows.

#include <cstdio>

#include "app_test_support.h"
#include "base/text.h"

namespace scankeys::app_testing {
namespace {

constexpr wchar_t kLaunchTargetClass[] = L"scankeys.LaunchTarget";

std::string Utf8(const std::wstring& text) { return Cp932ToUtf8(Sjis(text)); }

// Every visible top-level window, for a failure's message.
std::string VisibleWindows() {
    std::wstring list;
    EnumWindows(
        [](HWND window, LPARAM text) -> BOOL {
            if (IsWindowVisible(window))
                *reinterpret_cast<std::wstring*>(text) += L" [" + ClassOf(window) + L" \"" + TextOf(window) + L"\"]";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    return Utf8(list);
}

// A field of a label record that holds blanks or quotes.
std::string Quoted(const std::string& text) {
    std::string field = "\"";
    for (char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
    return field + "\"";
}

HWND TabsOf(const TForm1& form) { return WindowOf(*form.PageControl1); }

class Commands : public ProgramTest {
protected:
    // One sheet, "cmds", of the given records, and a second sheet file that
    // the launch-and-load command may load.
    void StartWith(const std::vector<std::string>& records, const std::string& global = "") {
        WriteSheet(L"cmds.ini", "cmds", records);
        WriteSheet(L"extra.ini", "extra", {"extra,1,2,4,60,40,0,1,65"});
        WriteSettings({"cmds.ini"}, global);
        Start();
        ASSERT_EQ(form->PageControl1->PageCount(), 1);
    }

    std::wstring LaunchTarget() const { return TestProgramFolder() + L"launch_target.exe"; }
};

TEST_F(Commands, LaunchStartsTheProgramWithItsArgumentsAndShowLaunchedRestoresIt) {
    ProcessReaper targets([](HWND window) { return ClassOf(window) == kLaunchTargetClass; });
    ASSERT_TRUE(targets.Windows().empty()) << "a launch target of an earlier run is still there";
    const std::wstring out = folder.Path(L"arguments.txt");
    const std::wstring commandLine = L"\"" + LaunchTarget() + L"\" hello world \"" + out + L"\"";
    StartWith({"起動,1,2,4,100,40,0,2,197," + Quoted(Utf8(commandLine)), "前へ,1,104,4,100,40,0,2,204"});

    Fire(L"起動");
    const std::vector<HWND> started = targets.Windows();
    ASSERT_EQ(started.size(), 1u) << "one program, one window";
    HWND window = started.front();
    EXPECT_EQ(FindWindowW(kLaunchTargetClass, (L"hello world " + out).c_str()), window) << "titled with its arguments";
    EXPECT_EQ(form->ActiveSheet()->LaunchedWindow, reinterpret_cast<WindowHandle>(window));
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    EXPECT_NE(processId, GetCurrentProcessId());
    EXPECT_EQ(folder.Read(L"arguments.txt").value_or(""), "hello\nworld\n" + Utf8(out) + "\n");
    EXPECT_EQ(folder.Read(L"arguments.txt.commands").value_or(""), "minimize\nrestore\n") << "brought forward";
    EXPECT_FALSE(IsIconic(window));

    SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(window) != FALSE; }));
    Fire(L"前へ");
    EXPECT_EQ(folder.Read(L"arguments.txt.commands").value_or(""), "minimize\nrestore\nminimize\nminimize\nrestore\n")
        << "brought forward again";
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(IsWindowVisible(window));

    EXPECT_TRUE(targets.ReapAll());
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
}

// The open-file dialog's file name box (the system's dialog template ids).
constexpr int kFileNameCombo = 0x47C;  // cmb13
constexpr int kFileNameEdit = 0x480;   // edt1

// Windows maps ".txt" to the text file class (opened by notepad); a fresh
// Wine 8 prefix has the class but not the mapping, so the shell would find no
// program. Supplies the mapping while it lives, where it is missing.
class TextFileAssociation {
public:
    TextFileAssociation() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".txt", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            return;
        }
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L".txt", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        static constexpr wchar_t kClass[] = L"txtfile";
        made_ = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kClass), sizeof kClass) ==
                ERROR_SUCCESS;
        RegCloseKey(key);
    }
    ~TextFileAssociation() {
        if (made_) RegDeleteKeyW(HKEY_CLASSES_ROOT, L".txt");
    }
    TextFileAssociation(const TextFileAssociation&) = delete;
    TextFileAssociation& operator=(const TextFileAssociation&) = delete;

private:
    bool made_ = false;
};

TEST_F(Commands, ShellOpenOpensTheChosenTextFileInItsProgram) {
    const TextFileAssociation association;
    const std::wstring name = L"scankeys-note-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::wstring stem = name.substr(0, name.size() - 4);
    ASSERT_TRUE(folder.Write(name, "a note\r\n"));
    ProcessReaper notepads([&](HWND window) {
        return ClassOf(window) == L"Notepad" && TextOf(window).find(stem) != std::wstring::npos;
    });
    ASSERT_TRUE(notepads.Windows().empty());
    StartWith({"ファイルを開く,1,2,4,100,40,0,2,206"});

    const std::wstring path = folder.Path(name);
    desk.Expect([&](HWND box) {
        const int nameBox = GetDlgItem(box, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
        SetDlgItemTextW(box, nameBox, path.c_str());
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Fire(L"ファイルを開く");
    const std::vector<Answered> answered = desk.Take();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].seen.owner, WindowOf(*form)) << "the dialog belongs to the panel";
    EXPECT_EQ(form->OpenDialog2->fileName, Sjis(path));

    // Wine's shell opens text files in its notepad, titled with the file's name.
    EXPECT_TRUE(PumpUntil([&] { return !notepads.Windows().empty(); }, 20000)) << "no notepad window for the file; windows:" << VisibleWindows();
    EXPECT_EQ(notepads.Windows().size(), 1u);
    EXPECT_TRUE(notepads.ReapAll());
}

// Makes the panel the foreground window. It never takes the activation by
// itself (WS_EX_NOACTIVATE), but a program may still put it in front.
bool PutInFront(HWND window) {
    return PumpUntil([&] {
        if (GetForegroundWindow() != window) SetForegroundWindow(window);
        return GetForegroundWindow() == window;
    });
}

struct CloseCase {
    const char* name;
    std::wstring caption;
    bool inFront;
};

class Closing : public Commands, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, ClosesThroughFormCloseAndEndsTheProgram) {
    const CloseCase& c = GetParam();
    StartWith({"終了,1,2,4,100,40,0,2,193", "前面を閉じる,1,104,4,100,40,0,2,200", "音,1,206,4,100,40,0,2,207"},
              "Left=600\r\nTop=500\r\nWidth=517\r\nHeight=325\r\nTouchOn=0\r\nQuitConfirm=0\r\n");
    HWND window = WindowOf(*form);
    // A place and a key-touch setting other than the file's, to see them written.
    form->SetBounds(31, 47, 530, 340);
    Fire(L"音");
    ASSERT_TRUE(form->settings.TouchOn);
    RECT placed{};
    GetWindowRect(window, &placed);
    ASSERT_EQ(placed.left, 31);
    ASSERT_EQ(placed.top, 47);
    if (c.inFront) {
        ASSERT_TRUE(PutInFront(window));
    }

    Fire(c.caption);

    EXPECT_TRUE(app.Terminated());
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(form->PageControl1->PageCount(), 0);
    EXPECT_EQ(form->JoystickLabel, nullptr);
    const std::wstring settings = folder.Path(L"scankeys.ini");
    auto written = [&](const wchar_t* key) {
        return static_cast<int>(GetPrivateProfileIntW(L"global", key, -1, settings.c_str()));
    };
    EXPECT_EQ(written(L"Left"), placed.left);
    EXPECT_EQ(written(L"Top"), placed.top);
    EXPECT_EQ(written(L"Width"), placed.right - placed.left);
    EXPECT_EQ(written(L"Height"), placed.bottom - placed.top);
    EXPECT_EQ(written(L"TouchOn"), 1);
    EXPECT_EQ(written(L"Sheets"), 1) << "other keys stay";
}

INSTANTIATE_TEST_SUITE_P(Win32, Closing,
                         ::testing::Values(CloseCase{"quit", L"終了", false},
                                           CloseCase{"close_foreground_with_the_panel_in_front", L"前面を閉じる",
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the question to quit (the default), the panel's own close request,
// which the window system hands back from 200's WM_SYSCOMMAND, asks first,
// as 193 does: nothing closes, nothing is written.
TEST_F(Commands, ClosingThePanelInFrontAsksFirstAsQuitDoes) {
    StartWith({"終了,1,2,4,100,40,0,2,193", "前面を閉じる,1,104,4,100,40,0,2,200"}, "Top=500\r\n");
    ASSERT_TRUE(PutInFront(WindowOf(*form)));
    for (const wchar_t* caption : {L"前面を閉じる", L"終了"}) {
        const std::int32_t asked = form->QuitQuestions();
        Fire(caption);
        EXPECT_EQ(form->QuitQuestions(), asked + 1) << Utf8(caption);
        EXPECT_TRUE(form->QuitAsked());
        EXPECT_FALSE(app.Terminated());
        EXPECT_FALSE(form->Closed());
        EXPECT_EQ(form->PageControl1->PageCount(), 1);
    }
    EXPECT_EQ(testing::ReadWholeFile(folder.Path(L"scankeys.ini")).value_or("").find("Left="), std::string::npos)
        << "nothing written";
}

struct StartFailure {
    const char* name;
    int code;
    std::string commandLine;  // UTF-8
};

class FailedStart : public Commands, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(FailedStart, ShowsTheErrorDisplayAndLaunchAndLoadStillLoadsItsSheet) {
    const StartFailure& c = GetParam();
    std::string record = "起動失敗,1,2,4,100,40,0,2," + std::to_string(c.code) + "," + Quoted(c.commandLine);
    if (c.code == 196) record += ",extra.ini";
    StartWith({record});
    HWND tabs = TabsOf(*form);
    LRESULT tabsWhileShown = -1;
    desk.Expect([&](HWND box) {
        // Asked while the box is up: the sheet comes only after it.
        DWORD_PTR count = 0;
        if (SendMessageTimeoutW(tabs, TCM_GETITEMCOUNT, 0, 0, SMTO_BLOCK, 5000, &count))
            tabsWhileShown = static_cast<LRESULT>(count);
        ui::testing::DialogWatcher::PressOk(box);
    });

    Fire(L"起動失敗");

    const std::vector<Answered> answered = desk.Take();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].seen.title, L"scankeys");
    EXPECT_EQ(answered[0].seen.texts, (std::vector<std::wstring>{L"ソフトウエアを起動することができませんでした."}));
    EXPECT_EQ(answered[0].seen.owner, WindowOf(*form));
    EXPECT_EQ(tabsWhileShown, 1);
    if (c.code == 196) {
        ASSERT_EQ(form->PageControl1->PageCount(), 2);
        EXPECT_EQ(Page(1)->Name(), "Sheetextra");
        EXPECT_EQ(form->ActiveSheet(), Page(1));
        EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(IsWindowVisible(WindowOf(*Page(1))));
        EXPECT_FALSE(IsWindowVisible(WindowOf(*Page(0))));
    } else {
        EXPECT_EQ(form->PageControl1->PageCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Win32, FailedStart,
    ::testing::Values(StartFailure{"launch_empty_command_line", 197, ""},
                      StartFailure{"launch_no_such_program", 197, "scankeys-no-such-program.exe --flag"},
                      StartFailure{"launch_and_load_empty_command_line", 196, ""},
                      StartFailure{"launch_and_load_no_such_program", 196, "\"C:\\no such folder\\nothing.exe\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scankeys::app_testing
