// The settings file as Windows users have it: in a folder named in any
// language, hidden, or held open for a moment by an indexer or a virus
// scanner while the panel closes.

#include "e2e_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace scankeys::e2e {
namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Settings that load no sheet, the five keys first.
std::string NoSheets(int top, int left, int width, int height) {
    return FiveKeys(top, left, width, height, false) + "Sheets=0\r\n";
}

bool PlaceWindow(HWND window, int left, int top, int width, int height) {
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return WaitUntil([&] { return Bounds(window) == Bounds(left, top, width, height); }, 5000);
}

// A folder whose name has characters outside code page 932: the program
// keeps it as "Zo?\scankeys ?\" and still finds and writes its files.
TEST(AnyFolderE2e, SettingsAndSampleSheetsLoadAndTheCloseWritesItsFiveKeys) {
    AppFolder folder(ScankeysExe(), L"Zoë\\scankeys ✓\\");
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.CopySamples(SamplesFolder()));
    const std::string sheets = "Sheets=3\r\n[Sheet]\r\nDefFile0=109.ini\r\nDefFile1=mouse.ini\r\nDefFile2=tools.ini\r\n";
    ASSERT_TRUE(folder.WriteSettings(FiveKeys(200, 300, 600, 350, false) + sheets));
    Program program(folder);
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";
    if (HWND box = program.Box()) ADD_FAILURE() << "an error: " << MessageBoxText(box);
    EXPECT_EQ(Bounds(window), Bounds(300, 200, 600, 350)) << "the settings were not read";
    HWND tabs = FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(TabCaptions(program, tabs), (std::vector<std::wstring>{L"109キー", L"マウス", L"道具"}));

    ASSERT_TRUE(PlaceWindow(window, 130, 140, 610, 420)) << Bounds(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0)) << "the close was refused";
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(FiveKeys(140, 130, 610, 420, false) + sheets));
}

TEST(HiddenSettingsE2e, StayHiddenAfterTheClose) {
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.WriteSettings(NoSheets(600, 40, 520, 330)));
    ASSERT_TRUE(SetFileAttributesW(folder.Settings().c_str(), FILE_ATTRIBUTE_HIDDEN));
    Program program(folder);
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";
    EXPECT_EQ(Bounds(window), Bounds(40, 600, 520, 330));
    ASSERT_TRUE(PlaceWindow(window, 90, 100, 500, 300)) << Bounds(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(NoSheets(100, 90, 500, 300)));
    EXPECT_TRUE(GetFileAttributesW(folder.Settings().c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// Another program has the settings file open without FILE_SHARE_DELETE, as
// an indexer or a virus scanner has for a moment: no rename can replace it.
class HeldSettingsE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Ready());
        ASSERT_TRUE(folder.WriteSettings(before));
        program.emplace(folder);
        window = program->WaitForMainWindow();
        ASSERT_NE(window, nullptr) << "no main window appeared";
        ASSERT_TRUE(PlaceWindow(window, 90, 100, 500, 300)) << Bounds(window);
        held = CreateFileW(folder.Settings().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    void TearDown() override { Release(); }
    void Release() {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
    }
    // Asks the panel to close and waits until the close has met the held
    // file: its new text is written beside it, or the close was refused.
    bool CloseAgainstTheHold() {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return WaitUntil([&] { return Exists(folder.Settings() + L".tmp") || program->Box(); });
    }

    const std::string before = "; held\r\n" + NoSheets(600, 40, 520, 330);
    AppFolder folder{ScankeysExe()};
    std::optional<Program> program;
    HWND window = nullptr;
    HANDLE held = INVALID_HANDLE_VALUE;
};

TEST_F(HeldSettingsE2e, HeldFor300MsTheCloseWaitsAndGoesThrough) {
    ASSERT_TRUE(CloseAgainstTheHold());
    Sleep(300);
    Release();
    EXPECT_EQ(program->WaitForExit(), std::optional<DWORD>(0)) << "the close was refused";
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>("; held\r\n" + NoSheets(100, 90, 500, 300)));
    EXPECT_FALSE(Exists(folder.Settings() + L".tmp"));
    EXPECT_FALSE(Exists(folder.Settings() + L".old.tmp"));
}

TEST_F(HeldSettingsE2e, HeldFor10SecondsTheCloseIsRefusedAndNothingChanges) {
    const ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(CloseAgainstTheHold());
    HWND box = program->WaitForBox();
    ASSERT_NE(box, nullptr) << "no message box after the refused close";
    EXPECT_EQ(MessageBoxText(box), folder.Settings() + L" に書き込めません.");
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(before));
    ASSERT_TRUE(PressOk(box));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "the box stayed after OK";
    // Still running, in its message loop, for the rest of the hold.
    while (GetTickCount64() - started < 10000) {
        ASSERT_TRUE(program->Running());
        DWORD_PTR answer = 0;
        ASSERT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
        Sleep(500);
    }
    EXPECT_EQ(program->MainWindow(), window);
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(before));
    EXPECT_FALSE(Exists(folder.Settings() + L".tmp"));
    EXPECT_FALSE(Exists(folder.Settings() + L".old.tmp"));

    Release();
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>("; held\r\n" + NoSheets(100, 90, 500, 300)));
}

}  // namespace
}  // namespace scankeys::e2e
