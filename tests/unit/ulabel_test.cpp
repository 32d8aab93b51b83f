/*
 * Checks a label's look on construction, its painting, and what firing it does for each kind.
 * Painting goes to a recording canvas and firing to fake services. Both write each call down as a
 * short text, so an expectation is a list of strings in call order.
 */
#include "labels/ulabel.h"
#include "panel_stub.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_services.h"
#include "recording_canvas.h"
#include "ui/forms.h"

namespace scankeys {
namespace {

using Events = std::vector<std::string>;

TEST(ULabel, TakesTheFixedLookAndItsOwnFont) {
    ui::Panel parent(nullptr);
    ui::Font font;
    font.name = "X";
    font.size = 14;
    ULabel label(nullptr, &parent, font, 0x00FFFF);
    EXPECT_FALSE(label.autoSize);
    EXPECT_TRUE(label.format.wordWrap);
    EXPECT_TRUE(label.format.prefix);
    EXPECT_FALSE(label.transparent);
    EXPECT_EQ(label.format.alignment, ui::Alignment::kCenter);
    EXPECT_EQ(label.format.layout, ui::Layout::kCenter);
    EXPECT_EQ(label.Parent(), &parent);
    EXPECT_EQ(label.GetColor(), 0x00FFFFu);
    EXPECT_EQ(label.GetFont(), font);
    EXPECT_TRUE(label.KeyData.empty());
    EXPECT_EQ(label.CommandHandler, nullptr);
    EXPECT_EQ(label.LabelKind, 0);
}

// The label sits at 5,6, yet its calls start at 0,0: Paint works in the label's own coordinates.
// The frame comes last, so the fill cannot cover it.
TEST(ULabel, PaintsBackgroundCaptionThenABlackFrame) {
    ULabel label(nullptr, nullptr, ui::Font{}, 0x123456);
    label.SetBounds(5, 6, 60, 40);
    label.SetCaption("A&B");
    testing::RecordingCanvas canvas;
    label.Paint(canvas);
    EXPECT_EQ(canvas.calls, (Events{"fill 0,0,60x40 123456", "text 0,0,60x40 A&B wrap hcenter vcenter prefix",
                                    "frame 0,0,60x40 000000"}));
}

TEST(ULabel, ParentPaintsOnlyVisibleLabelsInTheArea) {
    ui::Panel parent(nullptr);
    ULabel a(nullptr, &parent, ui::Font{}, 1), b(nullptr, &parent, ui::Font{}, 2), c(nullptr, &parent, ui::Font{}, 3);
    a.SetBounds(0, 0, 10, 10);
    b.SetBounds(20, 0, 10, 10);
    c.SetBounds(40, 0, 10, 10);
    c.SetVisible(false);
    testing::RecordingCanvas canvas;
    // The strip is 5 high and the labels 10, yet the area set for a is its whole 10x10 rectangle.
    // c is left out because it is hidden.
    parent.PaintGraphicChildren(canvas, {0, 0, 100, 5});
    EXPECT_EQ(canvas.calls.front(), "area 0,0,10x10");
    EXPECT_EQ(std::count_if(canvas.calls.begin(), canvas.calls.end(), [](auto& s) { return s.rfind("area", 0) == 0; }),
              3);  // a, b, then back to the whole surface
    // The last call lifts the area again, or later painting would stay cut to b.
    EXPECT_EQ(canvas.calls.back(), "area none");
}

TEST(ULabel, FireLabelDoesWhatItsKindSays) {
    // Static, so that the handler below can count without capturing anything. It is set back to 0
    // for each case.
    static int handled = 0;
    const struct {
        std::int32_t kind;
        std::vector<std::uint8_t> keys;
        Events events;
        int handlerCalls;
    } cases[] = {
        {kKeysLabel, {0x31}, {"keydown 0x10", "keydown 0x31", "keyup 0x31", "keyup 0x10"}, 0},
        {kKeysLabel, {}, {"keydown 0x10", "keyup 0x10"}, 0},
        {kMouseLabel, {1}, {"mouse 0x0002", "mouse 0x0004"}, 0},  // the locks do not apply
        {kCommandLabel, {0x41}, {}, 1},
        {3, {0x41}, {}, 0},
        {-1, {1}, {}, 0},
    };
    for (const auto& c : cases) {
        handled = 0;
        FakeServices services;
        ULabel label(nullptr, nullptr, ui::Font{}, 0);
        label.LabelKind = c.kind;
        label.KeyData = c.keys;
        // Set for every kind, so a count of 0 shows that the kind kept the handler from running,
        // not that there was none.
        label.CommandHandler = [](ULabel&, PanelCommands&) { ++handled; };
        testing::PanelStub panel(services);
        // The lock value 1 puts Shift (0x10) around the keys of a key label: pressed first,
        // released last, even when the label has no keys.
        label.FireLabel(services, 1, panel);
        EXPECT_EQ(services.Actions(), c.events) << "kind " << c.kind;
        EXPECT_EQ(handled, c.handlerCalls) << "kind " << c.kind;
    }
}

TEST(ULabel, ACommandLabelWithoutHandlerDoesNothing) {
    FakeServices services;
    ULabel label(nullptr, nullptr, ui::Font{}, 0);
    label.LabelKind = kCommandLabel;
    label.CommandCode = 19;
    testing::PanelStub panel(services);
    label.FireLabel(services, 7, panel);
    EXPECT_TRUE(services.calls.empty());
}

TEST(ULabel, AHandlerMayDestroyItsOwnLabel) {
    ui::Panel sheet(nullptr);
    // On the heap, because the handler deletes it. FireLabel must not touch a member once the
    // handler has returned.
    auto* label = new ULabel(nullptr, &sheet, ui::Font{}, 0);
    label->LabelKind = kCommandLabel;
    label->CommandHandler = [](ULabel& self, PanelCommands&) { delete &self; };
    FakeServices services;
    testing::PanelStub panel(services);
    label->FireLabel(services, 0, panel);  // AddressSanitizer would catch a touch afterwards
    // The destructor has to take the label out of its parent's list, or the sheet would keep a
    // dangling pointer.
    EXPECT_TRUE(sheet.Controls().empty());
}

}  // namespace
}  // namespace scankeys
