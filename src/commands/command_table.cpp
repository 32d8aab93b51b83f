#include "commands/command_table.h"

#include "app/main_window.h"
#include "app/main_window_sheets.h"
#include "commands/launcher.h"
#include "labels/synthesis.h"
#include "labels/ulabel.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"

namespace scankeys {
namespace {

bool Closing() { return ui::Application::Instance() && ui::Application::Instance()->Terminated(); }

void SwitchSheet(bool forward) {
    ui::PageControl& pages = *Form1->PageControl1;
    if (ui::TabSheet* next = pages.FindNextPage(pages.ActivePage(), forward)) pages.SetActivePage(next);
    Form1->ReturnToGroupScan();
}

// Stores the sheet file in the label and loads it, for a command that
// waited: a label that died meanwhile is not touched, but the file is still
// loaded, unless the program is closing.
void LoadChosenSheet(ULabel& label, const ui::ComponentWatch& watch, const std::string& sheetFile) {
    if (Closing()) return;
    if (watch.Alive()) label.SheetFile = sheetFile;
    OpenSheetPath(sheetFile);
}

void CmdNoneHandler(ULabel&) {}
void ShiftKeys(ULabel& label) { SendKeys(Form1->services, label.KeyData, LockShift); }
void CtrlKeys(ULabel& label) { SendKeys(Form1->services, label.KeyData, LockCtrl); }
void AltKeys(ULabel& label) { SendKeys(Form1->services, label.KeyData, LockAlt); }
void Quit(ULabel&) { Form1->Close(); }
void NextSheet(ULabel&) { SwitchSheet(true); }
void PrevSheet(ULabel&) { SwitchSheet(false); }
void Launch(ULabel& label) { StartLabelProgram(label); }
void LaunchAndLoad(ULabel& label) {
    // The bring-forward lets ticks run: keep what the load needs first.
    const ui::ComponentWatch watch(label);
    const std::string sheetFile = label.SheetFile;
    StartLabelProgram(label);
    LoadChosenSheet(label, watch, sheetFile);
}
void LoadSheetCommand(ULabel& label) { OpenSheetFile(label); }
void CloseSheet(ULabel&) { CloseActiveSheet(); }
void CloseForeground(ULabel&) {
    Services& services = Form1->services;
    if (const WindowHandle window = services.GetForegroundWindow())
        services.SendWindowMessage(window, kWmSysCommand, kScClose, 0);
}
void ShiftLock(ULabel&) { ToggleLock(LockShift, Form1->ShiftLockLabel); }
void CtrlLock(ULabel&) { ToggleLock(LockCtrl, Form1->CtrlLockLabel); }
void AltLock(ULabel&) { ToggleLock(LockAlt, Form1->AltLockLabel); }
void ShowLaunched(ULabel& label) {
    if (auto* sheet = dynamic_cast<UTabSheet*>(label.Parent())) ShowLaunchedWindow(*sheet, Form1->services);
}
void ChooseSheet(ULabel& label) { ChooseSheetFile(label); }
void ShellOpen(ULabel&) { OpenFileWithShell(); }
void Faster(ULabel&) { Form1->ChangePace(-Form1->TimerStep); }
void Slower(ULabel&) { Form1->ChangePace(Form1->TimerStep); }
void Pause(ULabel&) { Form1->PauseScanning(); }
void CallBell(ULabel&) { Form1->RingBell(); }
// The locks are not pressed around a text: its characters carry their case.
void TypeText(ULabel& label) { Form1->services.TypeText(label.Text); }
void SayText(ULabel& label) { Form1->SayText(label.Text); }
void SayMessage(ULabel&) { Form1->SayMessage(); }
void ClearMessage(ULabel&) { Form1->ClearMessage(); }
void Predict(ULabel& label) { Form1->FirePrediction(label); }
void KeyTouch(ULabel&) {
    Form1->TouchOn = !Form1->TouchOn;
    if (Form1->TouchLabel) Form1->TouchLabel->SetVisible(Form1->TouchOn);
}

}  // namespace

CommandRoutine CommandHandlerFor(std::int32_t code) {
    switch (code) {
        case CmdNone: return CmdNoneHandler;
        case CmdShiftKeys: return ShiftKeys;
        case CmdCtrlKeys: return CtrlKeys;
        case CmdAltKeys: return AltKeys;
        case CmdQuit: return Quit;
        case CmdNextSheet: return NextSheet;
        case CmdPrevSheet: return PrevSheet;
        case CmdLaunchAndLoad: return LaunchAndLoad;
        case CmdLaunch: return Launch;
        case CmdLoadSheet: return LoadSheetCommand;
        case CmdCloseSheet: return CloseSheet;
        case CmdCloseForeground: return CloseForeground;
        case CmdShiftLock: return ShiftLock;
        case CmdCtrlLock: return CtrlLock;
        case CmdAltLock: return AltLock;
        case CmdShowLaunched: return ShowLaunched;
        case CmdChooseSheet: return ChooseSheet;
        case CmdShellOpen: return ShellOpen;
        case CmdKeyTouch: return KeyTouch;
        case CmdFaster: return Faster;
        case CmdSlower: return Slower;
        case CmdPause: return Pause;
        case CmdCallBell: return CallBell;
        case CmdTypeText: return TypeText;
        case CmdSayText: return SayText;
        case CmdSayMessage: return SayMessage;
        case CmdClearMessage: return ClearMessage;
        case CmdPredict: return Predict;
        default: return nullptr;
    }
}

void ToggleLock(std::int32_t bit, ULabel* indicator) {
    TForm1& form = *Form1;
    const bool on = !(form.LockFlags & bit);
    form.LockFlags = on ? (form.LockFlags | bit) : (form.LockFlags & ~bit);
    if (indicator) indicator->SetVisible(on);
    ui::PageControl& pages = *form.PageControl1;
    for (int i = 0; i < pages.PageCount(); ++i)
        if (auto* sheet = dynamic_cast<UTabSheet*>(pages.Page(i))) sheet->LockFlags = form.LockFlags;
}

void ChooseSheetFile(ULabel& label) {
    TForm1& form = *Form1;
    const ui::ComponentWatch watch(label);
    if (!ExecuteInFront(form.services, *form.OpenDialog1)) return;
    LoadChosenSheet(label, watch, form.OpenDialog1->fileName);
}

}  // namespace scankeys
