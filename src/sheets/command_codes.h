#pragma once
// The command codes of a Command label's record: what the record holds after
// the code depends on it, and the command table gives each its handler.

#include <cstdint>

namespace scankeys {

enum CommandCodeValue : std::int32_t {
    CmdNone = 0,
    CmdShiftKeys = 16,  // then the keys, typed with Shift
    CmdCtrlKeys = 17,
    CmdAltKeys = 18,
    CmdQuit = 193,
    CmdNextSheet = 194,
    CmdPrevSheet = 195,
    CmdLaunchAndLoad = 196,  // then a command line and a label data file
    CmdLaunch = 197,         // then a command line
    CmdLoadSheet = 198,      // then a label data file
    CmdCloseSheet = 199,
    CmdCloseForeground = 200,
    CmdShiftLock = 201,
    CmdCtrlLock = 202,
    CmdAltLock = 203,
    CmdShowLaunched = 204,
    CmdChooseSheet = 205,
    CmdShellOpen = 206,
    CmdKeyTouch = 207,
    CmdFaster = 208,  // Timer down by TimerStep
    CmdSlower = 209,  // Timer up by TimerStep
    CmdPause = 210,
    CmdCallBell = 211,
    CmdTypeText = 212,      // then a text, typed as characters
    CmdSayText = 213,       // then a text, said aloud
    CmdSayMessage = 214,    // says the message the user has written
    CmdClearMessage = 215,  // empties it
    CmdPredict = 216,       // then the slot number (1, 2, ...): its caption is that prediction
};

}  // namespace scankeys
