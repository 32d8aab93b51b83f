// The status panel: five indicators along the top of the main window.
#include <algorithm>

#include "app/main_window.h"
#include "base/messages.h"
#include "labels/ulabel.h"

namespace scankeys {

bool TForm1::JoystickConnected() {
    JoystickInfo joystick;
    return switches.ReadJoystick(joystick);
}

void TForm1::BuildStatusPanel() {
    ui::Font font = GetFont();  // each indicator's own copy, bold 7 points
    font.bold = true;
    font.size = 7;
    auto make = [&](ui::Color color, int left, int width) {
        auto* indicator = new ULabel(this, Panel1, GetFont(), color);
        indicator->SetBounds(left, 2, width, 20);
        indicator->SetFont(font);
        return indicator;
    };
    // Each as wide as its longest text, a full-width character one em of 7
    // points and any other half ("スイッチを2回押してください": 13.5 ems,
    // 126 px, labels/caption_fit.h); all end before the bar.
    JoystickLabel = make(settings.NormalColor, 0, 126);
    ShowJoystickState(JoystickConnected());
    TouchLabel = make(settings.LockedColor, 126, 56);
    TouchLabel->SetCaption(SJIS_TEXT("キータッチ音"));
    TouchLabel->SetVisible(settings.TouchOn);
    ShiftLockLabel = make(settings.LockedColor, 182, 70);
    ShiftLockLabel->SetCaption(SJIS_TEXT("Shiftキーロック"));
    ShiftLockLabel->SetVisible(false);
    CtrlLockLabel = make(settings.LockedColor, 252, 66);
    CtrlLockLabel->SetCaption(SJIS_TEXT("Ctrlキーロック"));
    CtrlLockLabel->SetVisible(false);
    AltLockLabel = make(settings.LockedColor, 318, 61);
    AltLockLabel->SetCaption(SJIS_TEXT("Altキーロック"));
    AltLockLabel->SetVisible(false);
    firing.LockFlags = 0;
    ShowJoystickState(switches.JoystickAnswered());  // with every indicator in place
    ShowMessage();  // a start-up sheet may use it
}

namespace {

// Pace limits of the commands that change it.
constexpr std::int32_t kFastestMs = 200, kSlowestMs = 10000;

}  // namespace

// What the state label says: the pause and the bell come before a pace
// shown for a moment, and the question to quit before all: it says what the
// next press does.
void TForm1::ShowScanState(const std::string& pace) {
    if (!Panel1) return;
    std::string text = pace;
    if (scan.scanner.Paused) text = SJIS_TEXT("一時停止");
    if (scan.scanner.Ringing) text = SJIS_TEXT("呼び出し中");
    if (quitAsked_) text = SJIS_TEXT("もう一度押すと終了します");
    if (!ScanStateLabel) {
        if (text.empty()) return;
        // Made when first needed, in the place of the progress bar, which it
        // hides while it shows: a pause has no dwell, and the bell matters
        // more than one.
        ui::Font font = GetFont();
        font.bold = true;
        font.size = 7;
        ScanStateLabel = new ULabel(this, Panel1, GetFont(), settings.LockedColor);
        ScanStateLabel->SetBounds(383, 2, 116, 20);
        ScanStateLabel->SetFont(font);
    }
    // The question is longer than the bar's place: for its few seconds it
    // takes the lock indicators' place too.
    if (quitAsked_) {
        const std::int32_t left = CtrlLockLabel->Left();  // over the Ctrl and Alt lock indicators
        ScanStateLabel->SetBounds(left, 2, 499 - left, 20);
    } else {
        ScanStateLabel->SetBounds(383, 2, 116, 20);
    }
    ScanStateLabel->SetCaption(text);
    ScanStateLabel->SetVisible(!text.empty());
    ProgressBar1->SetVisible(text.empty());
}

void TForm1::ShowPaused(bool) { ShowScanState(""); }

void TForm1::SetBell(bool on) {
    if (on) services.PlayBell(static_cast<std::uint32_t>(settings.BellFrequency));
    if (BellTimer) {
        BellTimer->SetInterval(settings.BellInterval);
        BellTimer->SetEnabled(on);
    }
    ShowScanState("");
}

void TForm1::ChangePace(PaceChange change) {
    const std::int32_t step = change == PaceChange::kFaster ? -settings.TimerStep : settings.TimerStep;
    const std::int32_t pace = std::clamp(Timer1->Interval() + step, kFastestMs, kSlowestMs);
    if (pace != Timer1->Interval()) {
        Timer1->SetInterval(pace);
        TimerChanged = true;
    }
    // In tenths of a second, as the user hears the pace: "速さ 0.9秒".
    std::string text = SJIS_TEXT("速さ 0.0秒");
    const std::string seconds = std::to_string(pace / 1000) + "." + std::to_string(pace % 1000 / 100);
    text.replace(text.find("0.0"), 3, seconds);
    ShowScanState(text);
    if (PaceShownTimer) {
        PaceShownTimer->SetEnabled(false);
        PaceShownTimer->SetEnabled(true);
    }
    Say(text);
}

}  // namespace scankeys
