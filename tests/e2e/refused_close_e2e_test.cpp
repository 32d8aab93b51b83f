// A settings file the program may not write: the close is refused with a
// message box, the window stays and works, and a later close succeeds once
// the file may be written. Root writes read-only files anyway, so this runs
// as an unprivileged user (tests/run_as_non_root.sh) and skips otherwise.

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace scankeys::e2e {
namespace {

bool MayWrite(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(RefusedCloseE2e, KeepsTheWindowUntilTheSettingsMayBeWritten) {
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    const std::string before = "; read-only\r\n" + FiveKeys(600, 40, 520, 330, false) + "Sheets=0\r\n";
    ASSERT_TRUE(folder.WriteSettings(before));
    ASSERT_TRUE(SetFileAttributesW(folder.Settings().c_str(), FILE_ATTRIBUTE_READONLY));
    if (MayWrite(folder.Settings())) GTEST_SKIP() << "this user may write a read-only file (root does)";

    Program program(folder);
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";
    EXPECT_EQ(Bounds(window), Bounds(40, 600, 520, 330));
    // A place to write, so that a write that got through would show.
    SetWindowPos(window, nullptr, 90, 100, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return Bounds(window) == Bounds(90, 100, 500, 300); })) << Bounds(window);

    PostMessageW(window, WM_CLOSE, 0, 0);
    HWND box = program.WaitForBox();
    ASSERT_NE(box, nullptr) << "no message box after the refused close";
    EXPECT_EQ(TextOf(box), L"scankeys");
    EXPECT_EQ(MessageBoxText(box), folder.Settings() + L" に書き込めません.");
    ASSERT_TRUE(PressOk(box));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "the box stayed after OK";

    EXPECT_TRUE(program.Running());
    EXPECT_EQ(program.MainWindow(), window);
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(before));
    EXPECT_FALSE(FileExists(folder.Settings() + L".tmp")) << "a temporary file was left";
    // Still working: it follows a new place, and is back in its message loop.
    SetWindowPos(window, nullptr, 95, 110, 510, 310, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitUntil([&] { return Bounds(window) == Bounds(95, 110, 510, 310); })) << Bounds(window);
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));

    ASSERT_TRUE(SetFileAttributesW(folder.Settings().c_str(), FILE_ATTRIBUTE_NORMAL));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(folder.ReadSettings(),
              std::optional<std::string>("; read-only\r\n" + FiveKeys(110, 95, 510, 310, false) + "Sheets=0\r\n"));
}

}  // namespace
}  // namespace scankeys::e2e
