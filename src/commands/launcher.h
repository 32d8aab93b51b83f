#pragma once
// Starting programs, bringing their windows forward, opening files with the
// shell.

#include <string>

#include "platform/services.h"

namespace scankeys {

class ULabel;
class UTabSheet;

// Starts the command line and waits up to 2000 ms for the program to be
// ready for input; returns its first visible top-level window, or 0. Raises
// Exception with the start, time-out or wait failure message. Both handles
// of the new process are closed on every path.
WindowHandle LaunchProgram(Services& services, const std::string& commandLine);

// Minimises and restores the window, letting pending messages run after
// each step (ticks may run meanwhile). Does nothing for 0.
void BringWindowForward(Services& services, WindowHandle window);

// For a command that brought this program forward to show a dialog: once
// the dialog has closed, the window the user was typing into (read before
// the command) gets the foreground back, so that the next Keys label types
// there. Does nothing for 0.
void GiveForegroundBack(Services& services, WindowHandle window);

// Brings the sheet's LaunchedWindow forward, if it has one.
void ShowLaunchedWindow(UTabSheet& sheet, Services& services);

// Starts the label's CommandLine and keeps its window as LaunchedWindow of
// the label's sheet; shows its own errors in the error display.
void StartLabelProgram(ULabel& label);

// Lets the user choose any file and opens it with its associated program;
// the foreground goes back where it was once the dialog has closed.
void OpenFileWithShell();

}  // namespace scankeys
