// The status panel: five indicators along the top of the main window.
#include "app/main_window.h"
#include "base/messages.h"
#include "labels/ulabel.h"

namespace scankeys {

bool TForm1::JoystickConnected() {
    JoystickInfo joystick;
    return ReadJoystick(joystick);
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
    JoystickLabel = make(NormalColor, 0, 100);
    joystickAnswered_ = JoystickConnected();
    ShowJoystickState(joystickAnswered_);
    TouchLabel = make(LockedColor, 100, 70);
    TouchLabel->SetCaption(SJIS_TEXT("キータッチ音"));
    TouchLabel->SetVisible(TouchOn);
    ShiftLockLabel = make(LockedColor, 170, 70);
    ShiftLockLabel->SetCaption(SJIS_TEXT("Shiftキーロック"));
    ShiftLockLabel->SetVisible(false);
    CtrlLockLabel = make(LockedColor, 240, 70);
    CtrlLockLabel->SetCaption(SJIS_TEXT("Ctrlキーロック"));
    CtrlLockLabel->SetVisible(false);
    AltLockLabel = make(LockedColor, 310, 70);
    AltLockLabel->SetCaption(SJIS_TEXT("Altキーロック"));
    AltLockLabel->SetVisible(false);
    LockFlags = 0;
}

}  // namespace scankeys
