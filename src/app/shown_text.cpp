// What a say label says, shown for the person at the bedside: without a
// voice, or with the speakers muted, the panel would otherwise show nothing.
#include <string>

#include "app/main_window.h"
#include "labels/caption_fit.h"
#include "labels/ulabel.h"

namespace scankeys {
namespace {

// The strip's room: one line at 16 points, or two lines from 12 points down
// to the window's own 9 before a long text is cut.
constexpr int kStripHeight = 44;
constexpr ui::Rect kTextBox{0, 2, 499, 40};
constexpr int kLargest = 16, kSmallest = 9;

// A caption drawn with prefixes: "&" doubled, so that it shows as said.
std::string WithoutPrefixes(const std::string& sjis) {
    std::string caption;
    for (const char c : sjis) {
        caption += c;
        if (c == '&') caption += c;  // never a trail byte in Shift_JIS
    }
    return caption;
}

}  // namespace

void TForm1::UseShownText() {
    if (ShownPanel || settings.ShowSeconds <= 0) return;
    // Made in the window's room, not the sheets': they stay where they are,
    // now and whenever a text comes or goes.
    ShownPanel = new ui::Panel(this);
    ShownPanel->SetAlign(Align::kTop);
    ShownPanel->SetBounds(0, 0, Width(), kStripHeight);
    ShownPanel->SetFont(GetFont());
    ShownPanel->SetParent(this);  // below the status panel, above the page control
    ShownStripHeight = kStripHeight;
    SetBounds(Left(), Top(), Width(), Height() + kStripHeight);
    ui::Font font = GetFont();
    font.bold = true;
    font.size = kLargest;
    ShownLabel = new ULabel(this, ShownPanel, font, settings.NormalColor);
    ShownLabel->SetBounds(kTextBox.left, kTextBox.top, kTextBox.width, kTextBox.height);
    ShownLabel->SetVisible(false);
    ShownTimer = new ui::Timer(this);
    ShownTimer->SetInterval(settings.ShowSeconds * 1000);
    ShownTimer->onTimer = [this] { HideShownText(); };
}

void TForm1::ShowText(const std::string& text) {
    if (!ShownLabel || text.empty()) return;
    const FittedCaption fitted = FitCaption(WithoutPrefixes(text), kLargest, kSmallest, kTextBox.width, kTextBox.height);
    ui::Font font = ShownLabel->GetFont();
    font.size = fitted.points;
    ShownLabel->SetFont(font);
    ShownLabel->SetCaption(fitted.caption);
    ShownLabel->SetVisible(true);
    shownText_ = text;
    ++shownCount_;
    // A new text has its own ShowSeconds.
    ShownTimer->SetEnabled(false);
    ShownTimer->SetEnabled(true);
}

void TForm1::HideShownText() {
    ShownTimer->SetEnabled(false);
    ShownLabel->SetVisible(false);
    ShownLabel->SetCaption("");
    shownText_.clear();
}

}  // namespace scankeys
