#pragma once
// One on-screen label: an opaque rectangle with a centred, word-wrapped
// caption and a one-pixel black frame, and what firing it does.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services.h"
#include "ui/controls.h"

namespace scankeys {

class PanelCommands;
class ULabel;
// A command's handler: the fired label, and the panel it may act on.
using CommandRoutine = void (*)(ULabel& label, PanelCommands& panel);

enum LabelKindValue : std::int32_t { kMouseLabel = 0, kKeysLabel = 1, kCommandLabel = 2 };

class ULabel : public ui::Label {
public:
    // The label control's defaults, without the look below.
    explicit ULabel(ui::Component* owner);
    // No auto-size, word wrap, parent, colour, its own copy of font, centred
    // both ways.
    ULabel(ui::Component* owner, ui::WinControl* parent, const ui::Font& font, ui::Color color);

    // The base paint, then the black frame just inside the edges.
    void Paint(ui::Canvas& canvas) override;

    // Does what LabelKind says: Mouse acts at the cursor, Keys types KeyData
    // with lockFlags held, Command calls CommandHandler with the panel.
    // Nothing of the label is touched once the action returns: a command
    // may have destroyed it.
    void FireLabel(Services& services, std::int32_t lockFlags, PanelCommands& panel);

    std::int32_t LabelKind = 0;
    std::vector<std::uint8_t> KeyData;
    std::string CommandLine;  // Shift_JIS
    std::string SheetFile;    // Shift_JIS, a full path
    std::string Text;         // Shift_JIS: what a text label types or a say label says
    std::int32_t CommandCode = 0;
    std::int32_t PredictionSlot = 0;  // a prediction label's (216), from 1
    // A prediction label's font size as loaded: its word is drawn smaller
    // when it does not fit (labels/caption_fit.h). 0 until a word is shown.
    int SlotFontSize = 0;
    CommandRoutine CommandHandler = nullptr;  // bound once the sheet has loaded
    // Its key in section "speech" of the label data file (Shift_JIS), for
    // a caption that does not read well aloud; empty: none.
    std::string SpokenText;

    // What the panel says when the label is highlighted or chosen: its
    // spoken text, or else its caption.
    const std::string& TextToSay() const { return SpokenText.empty() ? Caption() : SpokenText; }
};

}  // namespace scankeys
