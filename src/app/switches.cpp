// The switches: where each comes from (a joystick button, keys and mouse
// buttons taken system-wide), how presses are taken between ticks, and a
// press acted on the moment it is seen.
#include "app/main_window.h"

#include "base/errors.h"
#include "ui/application.h"

namespace scankeys {
namespace {

// The slot of the simulation's own second switch, after any real source.
constexpr unsigned kSimulatedSlot = 31;

}  // namespace

bool TForm1::ReadJoystick(JoystickInfo& joystick) {
    const auto id = static_cast<unsigned>(settings.SwitchJoystick);
    // joyGetPos knows four buttons; a switch on a later one needs joyGetPosEx.
    const bool beyondFour = settings.SwitchButton > 4 || (settings.ScanMethod == StepScan && settings.Switch2Button > 4);
    return (beyondFour ? services.JoyGetPosEx(id, joystick) : services.JoyGetPos(id, joystick)) == kJoyErrNoError;
}

void TForm1::StartSwitchInput() {
    const bool latched = settings.LatchPress || settings.PressAtOnce;
    for (SwitchInput& input : scanner.switches) input.Configure(latched, settings.AcceptTime, settings.IgnoreRepeat);
    const bool second = settings.ScanMethod == StepScan;
    scanner.switches[0].SetJoystickButton(settings.SwitchButton);
    scanner.switches[1].SetJoystickButton(second ? settings.Switch2Button : 0);

    watched_.clear();
    watchedSlot_.clear();
    auto watch = [this](int which, SwitchSource::Kind kind, std::int32_t code) {
        if (code == 0) return;
        unsigned slot = 0;
        for (const auto& [other, taken] : watchedSlot_) slot += other == which;
        watched_.push_back({kind, static_cast<std::uint8_t>(code)});
        watchedSlot_.emplace_back(which, slot);
    };
    watch(0, SwitchSource::kKey, settings.SwitchKey);
    watch(0, SwitchSource::kMouseButton, settings.SwitchMouse);
    if (second) {
        watch(1, SwitchSource::kKey, settings.Switch2Key);
        watch(1, SwitchSource::kMouseButton, settings.Switch2Mouse);
    }
    if (HasEventSwitch()) {
        switchesTaken_ = TakeSwitches();
        if (!switchesTaken_) ShowJoystickState(joystickAnswered_);
    }
    if (latched) SampleTimer->SetEnabled(true);
}

bool TForm1::TakeSwitches() {
    return services.WatchSwitches(watched_, [this](const SwitchEvent& event) { OnSwitchEvent(event); });
}

void TForm1::CheckSwitchHooks() {
    switchesTaken_ = services.SwitchKeyHookWorks();
    if (switchesTaken_) return;
    // New hooks have seen nothing yet: a down that the old ones reported
    // without its up must not hold a switch for ever.
    const std::int64_t now = scanner.switches[0].UsesTime() ? Clock() : 0;
    for (const auto& [which, slot] : watchedSlot_) scanner.switches[which].SetSource(slot, false, now);
    TakeSwitches();
}

void TForm1::OnSwitchEvent(const SwitchEvent& event) {
    if (event.source >= watchedSlot_.size()) return;
    const auto [which, slot] = watchedSlot_[event.source];
    scanner.switches[which].SetSource(slot, event.down, Clock() - event.ageMs);
    ActAtOnce();
}

bool TForm1::ExecuteDialog(ui::OpenDialog& dialog) {
    holdSince_ = -1;
    holdUsed_ = false;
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
    const bool down = scanner.switches[0].Down() || scanner.switches[1].Down();
    if (!app || !app->DialogOpen() || !down) {
        holdSince_ = -1;
        holdUsed_ = false;
        return;
    }
    const std::int64_t now = Clock();
    if (holdSince_ < 0) holdSince_ = now;
    if (holdUsed_ || now - holdSince_ < settings.CancelHold) return;
    holdUsed_ = true;
    app->CancelDialog();
}

void TForm1::SetSimulatedSecondSwitch(bool down) {
    scanner.switches[1].SetSource(kSimulatedSlot, down, Clock());
    ActAtOnce();
}

void TForm1::SampleSwitch() {
    // Asking an absent joystick can be slow: then only the tick asks.
    if (joystickAnswered_) {
        JoystickInfo joystick;
        const std::uint32_t buttons = ReadJoystick(joystick) ? joystick.buttons : 0;
        const std::int64_t now = Clock();
        for (SwitchInput& input : scanner.switches) input.SetJoystick(buttons, now);
    }
    // Still a look: a key or mouse button held for settings.AcceptTime counts now.
    ActAtOnce();
}

void TForm1::ActAtOnce() {
    if (!settings.PressAtOnce || Timer1->Interval() <= 0) return;  // without ticks the switch does nothing
    // Every guard of a tick: nothing while closing or before scanning
    // starts, and an error goes to the error display.
    Timer1->Dispatch([this] {
        SyncScannerPages();
        if (!scanner.ActAtOnce(output_, Clock())) return;
        ReloadSavedSheet();
        if (onSwitchAction) onSwitchAction();
    });
}

}  // namespace scankeys
