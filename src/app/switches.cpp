// The panel's side of its switches (panel/switches.h): started with the
// settings, sampled between ticks, held to cancel a dialog, and a press
// acted on the moment it is seen.
#include "app/main_window.h"

#include "base/errors.h"
#include "base/ini_file.h"
#include "ui/application.h"

namespace scankeys {

void TForm1::StartSwitchInput() {
    const bool taken = switches.Start([this] { ActAtOnce(); });
    switchesTaken_ = taken;
    // Nothing would scan: the carer is asked for a switch.
    const bool learn = settings.LearnSwitch && settings.SwitchKey == 0 && settings.SwitchMouse == 0 &&
                       !switches.JoystickAnswered();
    if (learn) switches.StartLearning([this](const SwitchSource& source) { UseLearnedSwitch(source); });
    if (!taken || learn) ShowJoystickState(switches.JoystickAnswered());
    // Without ticks the switch does nothing: nothing to sample for.
    SampleTimer->SetEnabled((settings.LatchPress || settings.PressAtOnce) && !switches.SampledByServices() &&
                            Timer1->Interval() > 0);
}

void TForm1::UseLearnedSwitch(const SwitchSource& source) {
    const bool key = source.kind == SwitchSource::kKey;
    (key ? settings.SwitchKey : settings.SwitchMouse) = source.code;
    LearnedSwitch = source;
    // At once, as the panel writes at close: all or nothing.
    try {
        if (WriteLearnedSwitch)
            WriteIniValues(SettingsPath, "global", {{key ? "SwitchKey" : "SwitchMouse", std::to_string(source.code)}});
        SwitchKept = true;
    } catch (const Exception&) {
        SwitchKept = false;  // it serves this session all the same
    }
    switches.Stop();
    StartSwitchInput();
    ShowJoystickState(switches.JoystickAnswered());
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
