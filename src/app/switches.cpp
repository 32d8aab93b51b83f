// The panel's side of its switches (panel/switches.h): started with the
// settings, sampled between ticks, held to cancel a dialog, and a press
// acted on the moment it is seen.
#include "app/main_window.h"

#include "base/errors.h"
#include "ui/application.h"

namespace scankeys {

void TForm1::StartSwitchInput() {
    const bool taken = switches.Start([this] { ActAtOnce(); });
    switchesTaken_ = taken;
    if (!taken) ShowJoystickState(switches.JoystickAnswered());
    if (settings.LatchPress || settings.PressAtOnce) SampleTimer->SetEnabled(true);
}

void TForm1::CheckSwitchHooks() { switchesTaken_ = switches.CheckHooks(); }

bool TForm1::ExecuteDialog(ui::OpenDialog& dialog) {
    switches.ForgetHold();
    // Without its timer the hold does nothing; the dialog still opens.
    try {
        HoldTimer->SetEnabled(settings.CancelHold > 0);
    } catch (const Exception&) {
    }
    struct StopHold {
        ui::Timer& timer;
        ~StopHold() {
            try {
                timer.SetEnabled(false);
            } catch (...) {
            }
        }
    } stop{*HoldTimer};
    return dialog.Execute();
}

void TForm1::CheckCancelHold() {
    ui::Application* app = ui::Application::Instance();
    if (!app || !app->DialogOpen()) {
        switches.ForgetHold();
        return;
    }
    if (!switches.HeldToCancel(settings.CancelHold)) return;
    // The hold is the cancel and nothing else: its press is never acted on.
    scan.scanner.DropHeldPresses();
    app->CancelDialog();
}

void TForm1::SetSimulatedSecondSwitch(bool down) {
    switches.SetSimulatedSecond(down);
    ActAtOnce();
}

void TForm1::SampleSwitch() {
    switches.Sample();
    // Still a look: a key or mouse button held for AcceptTime counts now.
    ActAtOnce();
}

void TForm1::ActAtOnce() {
    if (!settings.PressAtOnce || Timer1->Interval() <= 0) return;  // without ticks the switch does nothing
    // Every guard of a tick: nothing while closing or before scanning
    // starts, and an error goes to the error display.
    Timer1->Dispatch([this] {
        SyncScannerPages();
        if (!scan.scanner.ActAtOnce(output_, Clock())) return;
        ReloadSavedSheet();
        if (onSwitchAction) onSwitchAction();
    });
}

}  // namespace scankeys
