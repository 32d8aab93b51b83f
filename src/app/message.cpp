// The message: what the user writes through the panel, kept so that a label
// can say it aloud to the person in the room (214) or clear it (215). Kept
// only once a loaded sheet has such a label, and never written to disk.
#include <algorithm>

#include "app/main_window.h"
#include "base/text.h"
#include "labels/ulabel.h"
#include "text/keyboard_jp109.h"

namespace scankeys {
namespace {

constexpr std::size_t kShownCharacters = 40;  // the end of a longer message

std::string Encoded(const std::u32string& text) { return Utf8ToCp932(EncodeUtf8(text)); }

}  // namespace

void TForm1::UseMessage() {
    if (messageInUse_) return;
    messageInUse_ = true;
    ShowMessage();
}

void TForm1::SayMessage() { SayText(Encoded(MessageText())); }

void TForm1::ClearMessage() {
    message_.Clear();
    ShowMessage();
}

// A second line of the status panel, made when the message comes into use:
// the panel and the window grow by it, so the sheets keep their room.
void TForm1::ShowMessage() {
    if (!messageInUse_ || !Panel1) return;
    if (!MessageLabel) {
        constexpr std::int32_t kLine = 20;
        const ui::Rect panel = Panel1->Bounds();
        Panel1->SetBounds(panel.left, panel.top, panel.width, panel.height + kLine);
        MessageLineHeight = kLine;
        SetBounds(Left(), Top(), Width(), Height() + kLine);
        ui::Font font = GetFont();
        font.bold = true;
        font.size = 9;
        MessageLabel = new ULabel(this, Panel1, GetFont(), settings.NormalColor);
        MessageLabel->SetBounds(0, 23, 499, 20);
        MessageLabel->SetFont(font);
        MessageLabel->format.alignment = ui::Alignment::kLeft;
        MessageLabel->format.wordWrap = false;
    }
    std::u32string shown = MessageText();
    if (shown.size() > kShownCharacters) shown.erase(0, shown.size() - kShownCharacters);
    std::replace(shown.begin(), shown.end(), U'\n', U' ');
    MessageLabel->SetCaption(Encoded(shown));
}

}  // namespace scankeys
