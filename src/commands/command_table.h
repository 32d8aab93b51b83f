#pragma once
// The command table: what a Command label's CommandCode does when fired.

#include <cstdint>

namespace scankeys {

class ULabel;

enum CommandCodeValue : std::int32_t {
    CmdNone = 0,
    CmdShiftKeys = 16,
    CmdCtrlKeys = 17,
    CmdAltKeys = 18,
    CmdQuit = 193,
    CmdNextSheet = 194,
    CmdPrevSheet = 195,
    CmdLaunchAndLoad = 196,
    CmdLaunch = 197,
    CmdLoadSheet = 198,
    CmdCloseSheet = 199,
    CmdCloseForeground = 200,
    CmdShiftLock = 201,
    CmdCtrlLock = 202,
    CmdAltLock = 203,
    CmdShowLaunched = 204,
    CmdChooseSheet = 205,
    CmdShellOpen = 206,
    CmdKeyTouch = 207,
};

// Toggles one lock bit of the master LockFlags with its indicator, then
// copies the master to every sheet.
void ToggleLock(std::int32_t bit, ULabel* indicator);

// Lets the user pick a label data file, stores it in the label's SheetFile
// and loads it.
void ChooseSheetFile(ULabel& label);

}  // namespace scankeys
