// The main window of the real program: where it opens, how it looks, how
// each way of closing it ends the process and writes the settings back.

#include "e2e_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "case_name.h"

namespace scankeys::e2e {
namespace {

// Settings that load no sheet, with the five keys in the order a close
// writes them; the rest of a case's file follows.
std::string NoSheets(int top, int left, int width, int height) {
    return FiveKeys(top, left, width, height, false) + "Sheets=0\r\n";
}

// Moves and sizes the window as a drag of its frame would, and waits until
// the window is there.
bool PlaceWindow(HWND window, int left, int top, int width, int height) {
    SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return WaitUntil([&] { return Bounds(window) == Bounds(left, top, width, height); }, 5000);
}

void PressKey(BYTE key, bool down) {
    keybd_event(key, static_cast<BYTE>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)), down ? 0 : KEYEVENTF_KEYUP, 0);
}

bool PostClose(HWND window) { return PostMessageW(window, WM_CLOSE, 0, 0); }

bool PostSystemClose(HWND window) { return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// The keys go to the foreground window, as a user's would: the panel never
// takes the activation itself, so the user (here the test) brings it there.
bool PressAltF4(HWND window) {
    SetForegroundWindow(window);
    if (!WaitUntil([&] { return GetForegroundWindow() == window; }, 5000)) return false;
    PressKey(VK_MENU, true);
    PressKey(VK_F4, true);
    PressKey(VK_F4, false);
    PressKey(VK_MENU, false);
    return true;
}

TEST(MainWindowE2e, WithoutSettingsOpensAtTheDefaultPlaceOnTopWithACloseBoxOnly) {
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    Program program(folder);
    ASSERT_TRUE(program.Started());
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";

    EXPECT_EQ(Bounds(window), Bounds(20, 650, 517, 325));
    EXPECT_EQ(TextOf(window), L"scankeys ver.1.0");
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU) << "no close box";
    EXPECT_TRUE(style & WS_THICKFRAME) << "not sizeable";
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_NE(GetForegroundWindow(), window) << "it took the activation";
    // Nothing is written while the window is open.
    EXPECT_FALSE(folder.ReadSettings().has_value());
}

struct CloseCase {
    const char* name;
    std::function<bool(HWND)> close;
};
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseE2e : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseE2e, WritesTheFiveKeysIntoANewFileAndExitsWithZero) {
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    Program program(folder);
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";

    ASSERT_TRUE(GetParam().close(window));
    const std::optional<DWORD> exitCode = program.WaitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "still running after the close";
    EXPECT_EQ(*exitCode, 0u);
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(kDefaultSettings));
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseE2e,
                         ::testing::Values(CloseCase{"WM_CLOSE", PostClose},
                                           CloseCase{"system menu close", PostSystemClose},
                                           CloseCase{"Alt F4", PressAltF4}),
                         scankeys::testing::CaseName<CloseCase>);

struct PlaceCase {
    const char* name;
    int left, top, width, height;
};
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class PlaceE2e : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceE2e, IsWrittenBackAndReopensThere) {
    const PlaceCase& c = GetParam();
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.WriteSettings(NoSheets(650, 20, 517, 325)));
    {
        Program program(folder);
        HWND window = program.WaitForMainWindow();
        ASSERT_NE(window, nullptr) << "no main window appeared";
        ASSERT_TRUE(PlaceWindow(window, c.left, c.top, c.width, c.height)) << Bounds(window);
        PostClose(window);
        ASSERT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    }
    const std::string moved = NoSheets(c.top, c.left, c.width, c.height);
    ASSERT_EQ(folder.ReadSettings(), std::optional<std::string>(moved));

    Program again(folder);
    HWND window = again.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared the second time";
    EXPECT_EQ(Bounds(window), Bounds(c.left, c.top, c.width, c.height));
    PostClose(window);
    ASSERT_EQ(again.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(moved));
}

INSTANTIATE_TEST_SUITE_P(Places, PlaceE2e,
                         ::testing::Values(PlaceCase{"moved", 300, 120, 517, 325},
                                           PlaceCase{"resized", 20, 650, 700, 280},
                                           PlaceCase{"moved and resized", 410, 35, 600, 400},
                                           PlaceCase{"partly off the left edge", -60, 200, 450, 300}),
                         scankeys::testing::CaseName<PlaceCase>);

// Whether the window's whole frame lies in its monitor's work area.
bool InWorkArea(HWND window) {
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT frame;
    if (!monitor || !GetMonitorInfoW(monitor, &info) || !GetWindowRect(window, &frame)) return false;
    return frame.left >= info.rcWork.left && frame.top >= info.rcWork.top && frame.right <= info.rcWork.right &&
           frame.bottom <= info.rcWork.bottom;
}

// A place on no screen (kept from another screen, or a monitor since
// unplugged) opens on the nearest monitor's work area with its size, and a
// display change does the same for a window that went off every screen;
// the place it comes to is the one written back.
TEST(MainWindowE2e, APlaceOffEveryScreenComesOntoTheNearestMonitor) {
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.WriteSettings(NoSheets(-10000, -10000, 517, 325)));
    Program program(folder);
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";
    EXPECT_TRUE(WaitUntil([&] { return InWorkArea(window); }, 5000)) << Bounds(window);
    RECT frame;
    ASSERT_TRUE(GetWindowRect(window, &frame));
    EXPECT_EQ(Bounds(window), Bounds(frame.left, frame.top, 517, 325));

    SetWindowPos(window, nullptr, 30000, 30000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return Bounds(window) == Bounds(30000, 30000, 517, 325); }, 5000)) << Bounds(window);
    SendMessageW(window, WM_DISPLAYCHANGE, 24, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_TRUE(WaitUntil([&] { return InWorkArea(window); }, 5000)) << Bounds(window);
    ASSERT_TRUE(GetWindowRect(window, &frame));
    EXPECT_EQ(Bounds(window), Bounds(frame.left, frame.top, 517, 325));

    PostClose(window);
    ASSERT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(NoSheets(frame.top, frame.left, 517, 325)));
}

// A text as Notepad's "Unicode" saves it: byte order mark, then UTF-16 LE.
std::string Utf16Le(std::wstring_view text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

struct KeepCase {
    const char* name;
    std::string before;  // the window then moves to 130, 140, 610 x 420
    std::string after;
};
void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.name; }

class KeepE2e : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepE2e, ChangesOnlyTheFiveValues) {
    const KeepCase& c = GetParam();
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.WriteSettings(c.before));
    Program program(folder);
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";
    ASSERT_TRUE(PlaceWindow(window, 130, 140, 610, 420)) << Bounds(window);
    PostClose(window);
    ASSERT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeepE2e,
    ::testing::Values(
        KeepCase{"comments other keys and sections",
                 "; kept by hand\r\n[Sheet]\r\nDefFile0=none.ini\r\n\r\n[global]\r\n; where the panel sits\r\n"
                 "Top=100\r\nSheets=0\r\nLeft=50\r\nwidth=600\r\nHeight=400\r\nWait=7\r\nTouchOn=1\r\n"
                 "Frequency=440\r\n\r\n[other]\r\nTop=1\r\nLeft=2\r\n",
                 "; kept by hand\r\n[Sheet]\r\nDefFile0=none.ini\r\n\r\n[global]\r\n; where the panel sits\r\n"
                 "Top=140\r\nSheets=0\r\nLeft=130\r\nwidth=610\r\nHeight=420\r\nWait=7\r\nTouchOn=1\r\n"
                 "Frequency=440\r\n\r\n[other]\r\nTop=1\r\nLeft=2\r\n"},
        // Missing keys go after the section's last line, in the order written.
        KeepCase{"keys missing from the section",
                 "[global]\r\nLeft=50\r\nSheets=0\r\nTop=100\r\n\r\n[Sheet]\r\nDefFile0=none.ini\r\n",
                 "[global]\r\nLeft=130\r\nSheets=0\r\nTop=140\r\nWidth=610\r\nHeight=420\r\nTouchOn=0\r\n\r\n"
                 "[Sheet]\r\nDefFile0=none.ini\r\n"},
        KeepCase{"line feeds only and no end of line at the end",
                 "[global]\nSheets=0\nTop=100\nLeft=50\nWidth=600\nHeight=400\nTouchOn=0",
                 "[global]\nSheets=0\nTop=140\nLeft=130\nWidth=610\nHeight=420\nTouchOn=0"},
        // As Notepad saves it: UTF-8 without a byte order mark ("; 位置").
        KeepCase{"UTF-8 without a byte order mark",
                 "; \xE4\xBD\x8D\xE7\xBD\xAE\r\n[global]\r\nSheets=0\r\nTop=100\r\n",
                 "; \xE4\xBD\x8D\xE7\xBD\xAE\r\n[global]\r\nSheets=0\r\nTop=140\r\nLeft=130\r\nWidth=610\r\n"
                 "Height=420\r\nTouchOn=0\r\n"},
        // As Notepad's "Unicode" saves it: UTF-16 little endian.
        KeepCase{"UTF-16 little endian",
                 Utf16Le(L"; 位置\r\n[global]\r\nSheets=0\r\nTop=100\r\n"),
                 Utf16Le(L"; 位置\r\n[global]\r\nSheets=0\r\nTop=140\r\nLeft=130\r\nWidth=610\r\nHeight=420\r\n"
                         L"TouchOn=0\r\n")}),
    scankeys::testing::CaseName<KeepCase>);

// The sheets' names come from Shift_JIS files; the tabs must show them as
// the same characters, read back through the tab control from outside.
TEST(MainWindowE2e, SampleSheetTabsReadBackInJapanese) {
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.CopySamples(SamplesFolder()));
    Program program(folder);
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";
    HWND tabs = FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr);
    ASSERT_NE(tabs, nullptr) << "no tab control";

    const std::vector<std::wstring> captions = TabCaptions(program, tabs);
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"五十音", L"109キー", L"マウス", L"道具"}));
    PostClose(window);
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace scankeys::e2e
