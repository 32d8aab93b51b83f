#pragma once
// The command codes of a Command label's record: what the record holds after
// the code depends on it (CommandExtrasOf), and the command table gives each
// its handler.

#include <cstdint>
#include <span>

namespace scankeys {

enum CommandCodeValue : std::int32_t {
    CmdNone = 0,
    CmdShiftKeys = 16,  // types its keys with Shift held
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
    CmdFaster = 208,  // Timer down by TimerStep
    CmdSlower = 209,  // Timer up by TimerStep
    CmdPause = 210,
    CmdCallBell = 211,
    CmdTypeText = 212,      // types its text as characters
    CmdSayText = 213,       // says its text aloud
    CmdSayMessage = 214,    // says the message the user has written
    CmdClearMessage = 215,  // empties it
    CmdPredict = 216,       // its caption is the prediction of its slot
};

// What a Command label's record holds after the code, one field each but
// the keys.
enum class CommandExtra {
    kKeys,            // key data: every field to the end
    kCommandLine,     // a program to start, as written
    kSheetFile,       // a label data file, relative to the application folder
    kText,            // what the label types or says
    kPredictionSlot,  // which prediction, from 1
};

// The extras of a command's record, in their order; none for a command that
// has none, or a code that is no command.
std::span<const CommandExtra> CommandExtrasOf(std::int32_t code);

}  // namespace scankeys
