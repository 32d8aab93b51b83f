#pragma once
// Starting programs, bringing their windows forward, opening files with the
// shell.

#include <functional>
#include <string>

#include "platform/services.h"

namespace scankeys {

namespace ui {
class OpenDialog;
}
class PanelCommands;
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

// Shows an open-file dialog of the panel's (commands 205 and 206) with
// `execute`: the application's window is brought forward for it, and once
// it has closed, chosen or cancelled, the window the user was typing into
// gets the foreground back, so that the next Keys label types there. True
// when a file was chosen; false at once while another dialog is open.
bool ExecuteInFront(Services& services, ui::OpenDialog& dialog,
                    const std::function<bool(ui::OpenDialog&)>& execute);

// Brings the sheet's LaunchedWindow forward, if it has one.
void ShowLaunchedWindow(UTabSheet& sheet, Services& services);

// Starts the label's CommandLine and keeps its window as LaunchedWindow of
// the label's sheet; shows its own errors in the error display.
void StartLabelProgram(ULabel& label, PanelCommands& panel);

// Lets the user choose any file and opens it with its associated program;
// the foreground goes back where it was once the dialog has closed.
void OpenFileWithShell(PanelCommands& panel);

}  // namespace scankeys
