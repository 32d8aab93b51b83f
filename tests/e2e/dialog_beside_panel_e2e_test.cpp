// The choose-a-sheet dialog (205) opened by the key switch never covers the
// panel: beside it where the screen has room, else below or above it.

#include "e2e_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace scankeys::e2e {
namespace {

// F24, which no one else presses, is the switch; each press acts at once and
// the choice fires.
std::string Settings(int left, int top, int width, int height) {
    std::ostringstream text;
    // SwitchKey 135 is 0x87, the code of VK_F24, so it has to change together with the key
    // TapSwitch sends.
    text << "[global]\r\nTop=" << top << "\r\nLeft=" << left << "\r\nWidth=" << width << "\r\nHeight=" << height
         << "\r\nSheets=1\r\nTimer=200\r\nSwitchKey=135\r\nPressAtOnce=1\r\nFireOnChoose=1\r\n"
         << "[Sheet]\r\nDefFile0=choose.ini\r\n";
    return text.str();
}
// The test writes this as choose.ini, the name DefFile0 gives in Settings; the closing 205 is the
// dialog the test waits for.
constexpr char kSheet[] = "[def]\r\nID=choose\r\nlabel_num=1\r\n[labels]\r\nlabel0=choose,1,0,0,120,40,9,2,205\r\n";

// The press goes into the system's input, not to a window, so nothing here tells whether the
// program noticed it; the caller has to look for the result.
void TapSwitch() {
    keybd_event(VK_F24, 0, 0, 0);
    Sleep(50);
    keybd_event(VK_F24, 0, KEYEVENTF_KEYUP, 0);
}

// Right and bottom edges are exclusive, so rectangles that only touch do not overlap: a panel
// ending at 537 and a dialog starting at 537 give an empty intersection.
bool Overlap(const RECT& a, const RECT& b) {
    RECT both;
    return IntersectRect(&both, &a, &b) != 0;
}

std::string Text(const RECT& r) {
    std::ostringstream text;
    text << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    return text.str();
}

TEST(DialogBesidePanelE2e, TheOpenDialogLiesBesideThePanelNeverOverIt) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const int screenWidth = work.right - work.left;
    enum Side { kRight, kLeft, kBelow, kAbove };
    // Each case leaves real room on one side only. With a work area starting at 0, the second
    // panel ends 23 short of the right edge (540 - 517), the third leaves 20 at either side, and
    // the fourth ends 35 above the bottom (360 - 325).
    const struct {
        int left, top, width, height;
        Side side;
    } cases[] = {{20, 20, 517, 325, kRight},
                 {screenWidth - 540, 20, 517, 325, kLeft},
                 {20, 20, screenWidth - 40, 325, kBelow},
                 {20, work.bottom - 360, screenWidth - 40, 325, kAbove}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Settings(c.left, c.top, c.width, c.height));
        // Declared before program, so it is destroyed after it, when the process has already been
        // ended.
        AppFolder folder{ScankeysExe()};
        ASSERT_TRUE(folder.Ready());
        ASSERT_TRUE(folder.WriteSettings(Settings(c.left, c.top, c.width, c.height)));
        ASSERT_TRUE(WriteWholeFile(folder.Path(L"choose.ini"), kSheet));
        Program program(folder);
        ASSERT_TRUE(program.Started());
        const HWND panel = program.WaitForMainWindow();
        ASSERT_NE(panel, nullptr);

        // Enter the group, then choose (and so fire) its label; a press a
        // busy machine lost is made again.
        HWND dialog = nullptr;
        // Two presses are the least that can open the dialog; eight waits of 1.5 seconds bound the
        // attempt at about 12 seconds.
        for (int tap = 0; tap < 8 && !dialog; ++tap) {
            TapSwitch();
            WaitUntil([&] { return (dialog = program.Box()) != nullptr; }, 1500);
        }
        ASSERT_NE(dialog, nullptr) << "the switch opened no dialog";
        RECT panelRect{}, dialogRect{};
        GetWindowRect(panel, &panelRect);
        // The position is read anew at each poll, so a dialog shown first and moved afterwards
        // still passes. The last rectangle read stays in dialogRect for the checks below.
        EXPECT_TRUE(WaitUntil(
            [&] {
                GetWindowRect(dialog, &dialogRect);
                return !Overlap(dialogRect, panelRect);
            },
            5000))
            << "dialog " << Text(dialogRect) << " over panel " << Text(panelRect);
        EXPECT_TRUE(dialogRect.left >= work.left && dialogRect.top >= work.top && dialogRect.right <= work.right &&
                    dialogRect.bottom <= work.bottom)
            << "dialog " << Text(dialogRect) << " on the screen";
        switch (c.side) {
            case kRight: EXPECT_EQ(dialogRect.left, panelRect.right); break;
            case kLeft: EXPECT_EQ(dialogRect.right, panelRect.left); break;
            case kBelow: EXPECT_EQ(dialogRect.top, panelRect.bottom); break;
            case kAbove: EXPECT_EQ(dialogRect.bottom, panelRect.top); break;
        }
        EXPECT_TRUE(IsWindowVisible(panel));
        EXPECT_NE(GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "the panel stays on top";

        // Cancel ends the dialog before the panel is asked to close. Exit code 0 then means the
        // program ended by itself, as Kill would leave 99.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 5000));
        PostMessageW(panel, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0));
    }
}

}  // namespace
}  // namespace scankeys::e2e
