/*
 * A label with a black frame that, when fired, sends mouse actions or keys or runs its command
 * handler, depending on LabelKind.
 */
#include "labels/ulabel.h"

#include "labels/synthesis.h"

namespace scankeys {

ULabel::ULabel(ui::Component* owner) : ui::Label(owner) {
    SetBounds(0, 0, 65, 17);
}

ULabel::ULabel(ui::Component* owner, ui::WinControl* parent, const ui::Font& font, ui::Color color)
    : ui::Label(owner) {
    autoSize = false;
    format.wordWrap = true;
    SetParent(parent);
    SetColor(color);
    SetFont(font);
    format.alignment = ui::Alignment::kCenter;
    format.layout = ui::Layout::kCenter;
}

void ULabel::Paint(ui::Canvas& canvas) {
    ui::Label::Paint(canvas);
    // Drawn after the base class has painted, so that its painting cannot cover the frame.
    canvas.FrameRect({0, 0, Width(), Height()}, ui::kBlack);
}

void ULabel::FireLabel(Services& services, std::int32_t lockFlags, PanelCommands& panel) {
    switch (LabelKind) {
        case kMouseLabel: return DoMouseAction(services, KeyData);
        // Only keys get the lock flags; mouse actions and command handlers are not passed them.
        case kKeysLabel: return SendKeys(services, KeyData, lockFlags);
        case kCommandLabel:
            if (CommandHandler) CommandHandler(*this, panel);
            return;
        default: return;
    }
}

}  // namespace scankeys
