/*
 * Maps a label's command code to the routine that carries it out. The routines share one
 * signature, keep nothing between calls and act on the label and panel they are given, through the
 * panel itself or the launcher. Where messages may run before a sheet is loaded, the label is
 * watched from before the wait, and the load goes through LoadChosenSheet.
 */
#include "commands/command_table.h"

#include "app/main_window_sheets.h"
#include "commands/launcher.h"
#include "labels/ulabel.h"
#include "panel/panel_commands.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"

namespace scankeys {
namespace {

// Keys, texts, predictions, pages, locks, pause and the bell: what the
// firing core does for them, which the tools follow too.
void ByTheCore(ULabel& label, PanelCommands& panel) { panel.Fire(label); }

// Does nothing, but is not null, which tells CmdNone from a code that the table does not know.
void CmdNoneHandler(ULabel&, PanelCommands&) {}
void Quit(ULabel&, PanelCommands& panel) { panel.Quit(); }
void Launch(ULabel& label, PanelCommands& panel) { StartLabelProgram(label, panel); }
void LaunchAndLoad(ULabel& label, PanelCommands& panel) {
    // The bring-forward lets ticks run: keep what the load needs first.
    const ui::ComponentWatch watch(label);
    const std::string sheetFile = label.SheetFile;
    // An Exception from a failed start is caught and shown in there, so the sheet is loaded either
    // way.
    StartLabelProgram(label, panel);
    LoadChosenSheet(label, watch, sheetFile, panel);
}
void CloseForeground(ULabel&, PanelCommands& panel) { panel.CloseForeground(); }
void ShowLaunched(ULabel& label, PanelCommands& panel) {
    if (auto* sheet = dynamic_cast<UTabSheet*>(label.Parent())) ShowLaunchedWindow(*sheet, panel.Desktop());
}
void ChooseSheet(ULabel& label, PanelCommands& panel) { ChooseSheetFile(label, panel); }
void ShellOpen(ULabel&, PanelCommands& panel) { OpenFileWithShell(panel); }
void Faster(ULabel&, PanelCommands& panel) { panel.ChangePace(PanelCommands::PaceChange::kFaster); }
void Slower(ULabel&, PanelCommands& panel) { panel.ChangePace(PanelCommands::PaceChange::kSlower); }
void SayText(ULabel& label, PanelCommands& panel) { panel.SayText(label.Text); }
void SayMessage(ULabel&, PanelCommands& panel) { panel.SayMessage(); }
void ClearMessage(ULabel&, PanelCommands& panel) { panel.ClearMessage(); }
void KeyTouch(ULabel&, PanelCommands& panel) { panel.ToggleKeyTouch(); }

}  // namespace

CommandRoutine CommandHandlerFor(std::int32_t code) {
    switch (code) {
        case CmdNone: return CmdNoneHandler;
        case CmdShiftKeys:
        case CmdCtrlKeys:
        case CmdAltKeys:
        case CmdNextSheet:
        case CmdPrevSheet:
        case CmdLoadSheet:
        case CmdCloseSheet:
        case CmdShiftLock:
        case CmdCtrlLock:
        case CmdAltLock:
        case CmdPause:
        case CmdCallBell:
        case CmdTypeText:
        // ByTheCore is not told which of these codes it was chosen for; it passes on only the
        // label.
        case CmdPredict: return ByTheCore;
        case CmdQuit: return Quit;
        case CmdLaunchAndLoad: return LaunchAndLoad;
        case CmdLaunch: return Launch;
        case CmdCloseForeground: return CloseForeground;
        case CmdShowLaunched: return ShowLaunched;
        case CmdChooseSheet: return ChooseSheet;
        case CmdShellOpen: return ShellOpen;
        case CmdKeyTouch: return KeyTouch;
        case CmdFaster: return Faster;
        case CmdSlower: return Slower;
        case CmdSayText: return SayText;
        case CmdSayMessage: return SayMessage;
        case CmdClearMessage: return ClearMessage;
        // An unknown code has no routine, so callers must test the result before calling it.
        default: return nullptr;
    }
}

// sheetFile must not refer to the label's own SheetFile: it is read after the label may have died,
// which is why LaunchAndLoad passes a copy.
void LoadChosenSheet(ULabel& label, const ui::ComponentWatch& watch, const std::string& sheetFile,
                     PanelCommands& panel) {
    if (ui::Application::Instance() && ui::Application::Instance()->Terminated()) return;
    if (watch.Alive()) label.SheetFile = sheetFile;
    panel.LoadSheetFile(sheetFile);
}

void ChooseSheetFile(ULabel& label, PanelCommands& panel) {
    // Made before the dialog opens, because the label may be destroyed while the dialog runs.
    const ui::ComponentWatch watch(label);
    const std::optional<std::string> chosen = panel.ChooseFile(PanelCommands::FileChoice::kSheet);
    // Without a chosen file the label keeps its SheetFile and nothing is loaded.
    if (chosen) LoadChosenSheet(label, watch, *chosen, panel);
}

}  // namespace scankeys
