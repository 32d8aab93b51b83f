// The scanning state machine: every tick turns the switch and the passing of
// time into moves of the active sheet's scan cursor and firings.
#include "app/main_window.h"
#include "base/messages.h"
#include "labels/ulabel.h"
#include "scan/scan_cursor.h"
#include "sheets/utabsheet.h"

namespace scankeys {

UTabSheet* TForm1::ActiveSheet() const { return dynamic_cast<UTabSheet*>(PageControl1->ActivePage()); }

void TForm1::ShowJoystickState(bool answering) {
    if (!JoystickLabel) return;
    // A switch key that is not taken reaches the user's window: that comes first.
    if (SwitchKey != 0 && !switchKeyTaken_) {
        JoystickLabel->SetCaption(SJIS_TEXT("スイッチキー停止"));
        JoystickLabel->SetColor(NormalColor);
        return;
    }
    JoystickLabel->SetCaption(answering ? SJIS_TEXT("ジョイスティック接続") : SJIS_TEXT("ジョイスティック未接続"));
    JoystickLabel->SetColor(answering ? LockedColor : NormalColor);
}

bool TForm1::TakeSwitchKey() {
    return services.WatchSwitchKey(static_cast<std::uint8_t>(SwitchKey), [this](bool down, std::uint32_t ageMs) {
        switchKeyDown_ = down;
        // At the time the key moved: the report may come late, after a
        // stall of this thread, and the latch needs the real hold.
        if (LatchPress) latch_.Set(joystickDown_ || switchKeyDown_, Clock() - ageMs);
    });
}

void TForm1::StartSwitchInput() {
    if (LatchPress) latch_.SetAcceptTime(AcceptTime);
    if (SwitchKey != 0) {
        switchKeyTaken_ = TakeSwitchKey();
        if (!switchKeyTaken_) ShowJoystickState(joystickAnswered_);
    }
    if (LatchPress) SampleTimer->SetEnabled(true);
}

void TForm1::CheckSwitchKey() {
    switchKeyTaken_ = services.SwitchKeyHookWorks();
    if (switchKeyTaken_) return;
    // A new hook has seen nothing yet: a down that the old one reported
    // without its up must not hold the switch for ever.
    switchKeyDown_ = false;
    if (LatchPress) latch_.Set(joystickDown_, Clock());
    TakeSwitchKey();
}

void TForm1::SampleSwitch() {
    // Asking an absent joystick can be slow: then only the tick asks.
    if (!joystickAnswered_) return;
    JoystickInfo joystick;
    joystickDown_ = services.JoyGetPos(0, joystick) == kJoyErrNoError && (joystick.buttons & kJoyButton1);
    latch_.Set(joystickDown_ || switchKeyDown_, Clock());
}

void TForm1::ScanTick() {
    if (SwitchKey != 0) CheckSwitchKey();
    JoystickInfo joystick;
    const bool answering = services.JoyGetPos(0, joystick) == kJoyErrNoError;
    joystickAnswered_ = answering;
    ShowJoystickState(answering);
    // Frozen in place until the joystick answers again, unless a key is the switch.
    if (!answering && SwitchKey == 0) return;

    joystickDown_ = answering && (joystick.buttons & kJoyButton1);
    std::int32_t down = (joystickDown_ || switchKeyDown_) ? 1 : 0;
    bool press = down == 1 && PrevButton == 0;
    if (LatchPress) {
        const std::int64_t now = Clock();
        latch_.Set(down == 1, now);
        const SwitchLatch::Reading reading = latch_.TakeForTick(now);
        down = reading.down ? 1 : 0;
        press = reading.press;
    }
    // Recorded before anything fires: a tick nested in the firing, or the
    // tick after a firing that failed, then sees the switch as held and
    // cannot take the same press for a new one.
    PrevButton = down;

    UTabSheet* sheet = ActiveSheet();
    if (!sheet || !PlaceCursorOnGroup(*sheet)) return;  // nothing to scan

    if (press) {
        switch (ScanMode) {
            case ScanGroups: EnterItemScan(); break;
            case ScanItems:
                ScanMode = ItemSelected;
                ProgressBar1->SetPosition(100);
                break;
            default:
                DwellCount = Wait;
                if (TouchOn) services.Beep(static_cast<std::uint32_t>(Frequency), static_cast<std::uint32_t>(Duration));
                FireItem(*sheet, services);  // may close the sheet, or the whole window
                break;
        }
        return;
    }
    switch (ScanMode) {
        case ScanGroups: AdvanceGroup(*sheet); break;
        case ScanItems: AdvanceItem(*sheet); break;
        default:
            if (--DwellCount != 0) {
                // In 64 bits: a long dwell times 100 does not fit in 32.
                ProgressBar1->SetPosition(static_cast<int>(std::int64_t{DwellCount} * 100 / Wait));
            } else {
                DwellCount = Wait;
                ProgressBar1->SetPosition(0);
                ReturnToGroupScan();
            }
            break;
    }
}

void TForm1::EnterItemScan() {
    ScanMode = ScanItems;
    if (UTabSheet* sheet = ActiveSheet(); sheet && PlaceCursorOnGroup(*sheet)) {
        UnhighlightGroup(*sheet);
        sheet->ItemIndex = static_cast<std::int32_t>(sheet->CurrentGroup->second.size()) - 1;
        AdvanceItem(*sheet);
    }
    ProgressBar1->SetPosition(0);
}

void TForm1::ReturnToGroupScan() {
    ScanMode = ScanGroups;
    if (UTabSheet* sheet = ActiveSheet(); sheet && PlaceCursorOnGroup(*sheet)) {
        UnhighlightItem(*sheet);
        AdvanceGroup(*sheet);
    }
    ProgressBar1->SetPosition(0);
}

}  // namespace scankeys
