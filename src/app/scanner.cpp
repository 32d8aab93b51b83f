// The scanning state machine: every tick turns the switches and the passing
// of time into moves of the active sheet's scan cursor and firings. A tick
// first reads the switches into this tick's edges, then acts by ScanMethod;
// a press acted on at once (PressAtOnce) takes the same road without the
// tick's idle step.
#include <algorithm>

#include "app/main_window.h"
#include "base/messages.h"
#include "labels/ulabel.h"
#include "scan/scan_cursor.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"

namespace scankeys {

UTabSheet* TForm1::ActiveSheet() const { return dynamic_cast<UTabSheet*>(PageControl1->ActivePage()); }

void TForm1::ShowJoystickState(bool answering) {
    if (!JoystickLabel) return;
    // A switch that is not taken reaches the user's window: that comes first.
    if (HasEventSwitch() && !switchesTaken_) {
        const bool key = std::any_of(watched_.begin(), watched_.end(),
                                     [](const SwitchSource& source) { return source.kind == SwitchSource::kKey; });
        JoystickLabel->SetCaption(key ? SJIS_TEXT("スイッチキー停止") : SJIS_TEXT("スイッチ停止"));
        JoystickLabel->SetColor(NormalColor);
        return;
    }
    JoystickLabel->SetCaption(answering ? SJIS_TEXT("ジョイスティック接続") : SJIS_TEXT("ジョイスティック未接続"));
    JoystickLabel->SetColor(answering ? LockedColor : NormalColor);
}

void TForm1::ScanTick() {
    if (HasEventSwitch()) CheckSwitchHooks();
    JoystickInfo joystick;
    const bool answering = ReadJoystick(joystick);
    joystickAnswered_ = answering;
    ShowJoystickState(answering);
    // Frozen in place until the joystick answers again, unless a key or a
    // mouse button is a switch.
    if (!answering && !HasEventSwitch()) return;

    // Both switches count presses alike; the plain poll needs no clock.
    const std::int64_t now = switches_[0].UsesTime() ? Clock() : 0;
    for (SwitchInput& input : switches_) input.SetJoystick(answering ? joystick.buttons : 0, now);
    const SwitchEdges edges{switches_[0].TakeForTick(PrevButton, now), switches_[1].TakeForTick(PrevButton2, now)};
    // Recorded before anything fires: a tick nested in the firing, or the
    // tick after a firing that failed, then sees the switch as held and
    // cannot take the same press for a new one.
    PrevButton = edges.first.down ? 1 : 0;
    PrevButton2 = edges.second.down ? 1 : 0;

    UTabSheet* sheet = ActiveSheet();
    if (!sheet || !PlaceCursorOnGroup(*sheet)) return;  // nothing to scan
    ActOnSwitches(*sheet, edges, true);
}

void TForm1::ActOnSwitches(UTabSheet& sheet, const SwitchEdges& edges, bool atTick) {
    switch (ScanMethod) {
        case StepScan: StepScanning(sheet, edges, atTick); break;
        case HoldToScan: HoldToScanning(sheet, edges, atTick); break;
        default: AutomaticScanning(sheet, edges, atTick); break;
    }
}

// The first switch's press does what the mode says; idle ticks move the
// highlight or count the dwell down.
void TForm1::AutomaticScanning(UTabSheet& sheet, const SwitchEdges& edges, bool atTick) {
    if (edges.first.press) {
        Press(sheet);
    } else if (atTick) {
        IdleTick(sheet);
    }
}

// The first switch moves the highlight one step, the second chooses; ticks
// only count the dwell down. Both at once: the choice.
void TForm1::StepScanning(UTabSheet& sheet, const SwitchEdges& edges, bool atTick) {
    if (edges.second.press) {
        Press(sheet);
    } else if (edges.first.press) {
        Step(sheet);
    } else if (atTick && ScanMode == ItemSelected) {
        CountDwell();
    }
}

// While a hold that began in ScanGroups or ScanItems lasts, each tick moves
// the highlight one step; its release chooses. A press in ItemSelected fires,
// and every other tick there counts the dwell down. A switch let go and
// pressed again between two ticks is a release, then a press.
void TForm1::HoldToScanning(UTabSheet& sheet, const SwitchEdges& edges, bool atTick) {
    bool released = false;
    if (Holding && (!edges.first.down || edges.first.press)) {
        Holding = false;
        released = true;
        if (ScanMode != ItemSelected) Press(sheet);
    }
    if (edges.first.press) {
        if (ScanMode == ItemSelected) {
            Press(sheet);
        } else {
            Holding = true;  // the tick that first sees it down moves nothing
        }
    } else if (atTick && !released) {
        if (Holding && ScanMode != ItemSelected) {
            Step(sheet);
        } else if (ScanMode == ItemSelected) {
            CountDwell();
        }
    }
}

// A press: enter the group, choose the label, or fire it.
void TForm1::Press(UTabSheet& sheet) {
    switch (ScanMode) {
        case ScanGroups: EnterItemScan(); break;
        case ScanItems:
            ScanMode = ItemSelected;
            ++selection_;
            ProgressBar1->SetPosition(100);
            SayItem(sheet);  // the choice
            break;
        default: Fire(sheet); break;
    }
}

// One step of the highlight; in ItemSelected the dwell ends at once.
void TForm1::Step(UTabSheet& sheet) {
    switch (ScanMode) {
        case ScanGroups:
            AdvanceGroup(sheet);
            SayGroup(sheet);
            break;
        case ScanItems:
            AdvanceItem(sheet);
            SayItem(sheet);
            break;
        default: TimeOut(); break;
    }
}

// An idle tick of automatic scanning: a rest on the first place of a round,
// a step, the end of the group's rounds, or the dwell.
void TForm1::IdleTick(UTabSheet& sheet) {
    if (ScanMode == ItemSelected) {
        CountDwell();
    } else if (RestCount > 0) {
        --RestCount;
    } else if (ScanMode == ScanItems && ScanLoops > 0 && ItemWouldWrap(sheet) && ++RoundCount >= ScanLoops) {
        ReturnToGroupScan();
    } else {
        Step(sheet);
    }
}

void TForm1::Fire(UTabSheet& sheet) {
    DwellCount = Wait;
    if (TouchOn) services.Beep(static_cast<std::uint32_t>(Frequency), static_cast<std::uint32_t>(Duration));
    // Decided before the firing, which may close the sheet.
    const bool repeat = sheet.RepeatFire.value_or(RepeatFire);
    const std::uint64_t selection = selection_;
    FireItem(sheet, services);  // may close the sheet, or the whole window
    // Without repeats scanning goes on at once, unless a command or a tick
    // nested in the firing has already moved the scanner on.
    const ui::Application* app = ui::Application::Instance();
    if (!repeat && ScanMode == ItemSelected && selection_ == selection && !(app && app->Terminated())) TimeOut();
}

void TForm1::CountDwell() {
    if (--DwellCount != 0) {
        // In 64 bits: a long dwell times 100 does not fit in 32.
        ProgressBar1->SetPosition(static_cast<int>(std::int64_t{DwellCount} * 100 / Wait));
    } else {
        TimeOut();
    }
}

void TForm1::TimeOut() {
    DwellCount = Wait;
    ProgressBar1->SetPosition(0);
    ReturnToGroupScan();
}

void TForm1::EnterItemScan() {
    ScanMode = ScanItems;
    if (UTabSheet* sheet = ActiveSheet(); sheet && PlaceCursorOnGroup(*sheet)) {
        UnhighlightGroup(*sheet);
        sheet->ItemIndex = static_cast<std::int32_t>(sheet->CurrentGroup->second.size()) - 1;
        AdvanceItem(*sheet);
        SayItem(*sheet);
    }
    ProgressBar1->SetPosition(0);
    RestCount = FirstWait;
    RoundCount = 0;
}

void TForm1::ReturnToGroupScan() {
    ScanMode = ScanGroups;
    if (UTabSheet* sheet = ActiveSheet(); sheet && PlaceCursorOnGroup(*sheet)) {
        UnhighlightItem(*sheet);
        AdvanceGroup(*sheet);
        SayGroup(*sheet);
    }
    ProgressBar1->SetPosition(0);
    RestCount = FirstWait;
}

}  // namespace scankeys
