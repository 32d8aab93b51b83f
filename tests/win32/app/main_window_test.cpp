// The main window as the program builds it from the bundled samples, read
// back from the real windows: the tabs, which sheet shows, the status
// indicators on the panel and how they paint, and that every Japanese
// caption has real glyphs in the font it is drawn with.

#include <algorithm>

#include "app_test_support.h"
#include "base/text.h"
#include "ui/win32/gdi_canvas.h"

namespace scankeys::app_testing {
namespace {

using ui::win32::ToColorRef;

// Each test here starts from a running program. SetUp copies the sample files into the test's own
// folder and then calls Start, so the test bodies can go straight to the form and its windows.
class SamplesProgram : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The files must be in place before Start. A failed copy ends SetUp at once, so the
        // program is not started on half the samples, and googletest then skips the test body.
        for (const wchar_t* name : {L"scankeys.ini", L"kana.ini", L"109.ini", L"mouse.ini", L"tools.ini", L"numpad.ini"})
            ASSERT_TRUE(folder.CopySamples(TestProgramFolder() + L"samples", name)) << Sjis(name);
        Start();
    }

    HWND Tabs() const { return WindowOf(*form->PageControl1); }

    // Asks the tab control itself for its texts, one message per tab, so a caption that the form
    // holds but never handed to the control would show up as a difference.
    std::vector<std::wstring> TabTexts() const {
        std::vector<std::wstring> texts;
        const auto count = static_cast<int>(SendMessageW(Tabs(), TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // The buffer is new and zeroed for each tab. If the query fails, the non-fatal check
            // reports it and an empty string goes into the list, which keeps the positions of the
            // later tabs right. cchTextMax counts characters including the final null, so 127 fit.
            wchar_t text[128] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = static_cast<int>(std::size(text));
            EXPECT_TRUE(SendMessageW(Tabs(), TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))) << "tab " << i;
            texts.push_back(text);
        }
        return texts;
    }
};

TEST_F(SamplesProgram, TabsCarryTheSheetCaptionsInSettingsOrder) {
    EXPECT_EQ(SendMessageW(Tabs(), TCM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(TabTexts(), (std::vector<std::wstring>{L"五十音", L"109キー", L"マウス", L"道具"}));
    // Fatal, because the lines below index pages 0 to 3 and must not run with fewer.
    ASSERT_EQ(form->PageControl1->PageCount(), 4);
    EXPECT_EQ(Page(0)->Name(), "Sheetkana");
    EXPECT_EQ(Page(1)->Name(), "Sheetkb109");
    EXPECT_EQ(Page(2)->Name(), "Sheetmouse");
    EXPECT_EQ(Page(3)->Name(), "Sheettools");
}

TEST_F(SamplesProgram, OnlyTheActiveSheetsWindowShowsAsTheNextSheetCommandMovesOn) {
    // Every sample sheet has its own "next sheet" label; five steps wrap round.
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // The steps expect sheets 0, 1, 2, 3, 0. The label is fired at the end of each round, so
        // step 0 checks the state right after the start, and step 4 checks the wrap from the last
        // sheet to the first.
        const int active = step % 4;
        ASSERT_EQ(form->ActiveSheet(), Page(active));
        EXPECT_EQ(SendMessageW(Tabs(), TCM_GETCURSEL, 0, 0), active);
        // IsWindowVisible also needs every parent window to be visible, so the one sheet that
        // passes is really on screen. Together with the two checks above, the form, the tab
        // control and the sheet windows must agree.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(IsWindowVisible(WindowOf(*Page(i))) != FALSE, i == active) << "sheet " << i;
        Fire(L"次のシート");
    }
}

// What one status indicator should look like. Top 2 and height 20 are the same for all of them, so
// the tests write those out and the table holds just the horizontal place.
struct Indicator {
    const char* name;
    // A pointer to member, since the table is built before any form exists. Each test applies it
    // to its own form.
    ULabel* TForm1::*member;
    int left, width;
    std::wstring caption;
    bool shown;
};

// The last four lie edge to edge: 126+56=182, 182+70=252, 252+66=318. The joystick label runs from
// 0 to 182 and so covers the key-touch place completely. A changed width moves the left of every
// indicator after it.
const Indicator kIndicators[] = {
    // Wine's joyGetPos answers 165 without a joystick, and the samples name
    // no key or mouse switch: the panel asks for one.
    // While it asks, the question takes the key-touch indicator's place too.
    {"joystick", &TForm1::JoystickLabel, 0, 182, L"スイッチを2回押してください", true},
    {"key touch", &TForm1::TouchLabel, 126, 56, L"キータッチ音", false},
    {"shift lock", &TForm1::ShiftLockLabel, 182, 70, L"Shiftキーロック", false},
    {"ctrl lock", &TForm1::CtrlLockLabel, 252, 66, L"Ctrlキーロック", false},
    {"alt lock", &TForm1::AltLockLabel, 318, 61, L"Altキーロック", false},
};

TEST_F(SamplesProgram, StatusIndicatorsSitOnThePanelWithTheirCaptions) {
    for (const Indicator& c : kIndicators) {
        SCOPED_TRACE(c.name);
        const ULabel* indicator = form.get()->*c.member;
        ASSERT_NE(indicator, nullptr);
        EXPECT_EQ(indicator->Parent(), form->Panel1);
        EXPECT_EQ(indicator->Bounds(), (ui::Rect{c.left, 2, c.width, 20}));
        EXPECT_EQ(indicator->Caption(), Sjis(c.caption));
        EXPECT_EQ(indicator->Visible(), c.shown);
    }
}

// Paints the panel once and sorts the pixels of each indicator's rectangle into its expected
// background and the rest. For a shown one that background is its own colour, for a hidden one the
// panel's.
TEST_F(SamplesProgram, PanelPaintsTheShownIndicatorFramedAndLeavesHiddenOnesOut) {
    const auto panel = PrintClient(WindowOf(*form->Panel1));
    const COLORREF panelColour = ToColorRef(form->Panel1->GetColor());
    for (const Indicator& c : kIndicators) {
        SCOPED_TRACE(c.name);
        // A hidden indicator under a shown one (the question's place) is that one's.
        if (!c.shown && std::any_of(std::begin(kIndicators), std::end(kIndicators), [&](const Indicator& o) {
                // Two ranges overlap when each starts before the other ends. Key touch (126 to
                // 182) meets the joystick label (0 to 182) and is skipped. Shift lock starts at
                // 182, where the joystick label has just ended, so it is still checked.
                return o.shown && o.left < c.left + c.width && c.left < o.left + o.width;
            }))
            continue;
        const ULabel& indicator = *(form.get()->*c.member);
        // Right and bottom are the last pixels inside: for the joystick label 0+182-1=181 and
        // 2+19=21. Hence the strict comparisons with the panel's size below.
        const int left = c.left, top = 2, right = c.left + c.width - 1, bottom = top + 19;
        ASSERT_LT(right, panel->Width());
        ASSERT_LT(bottom, panel->Height());
        int black = 0, own = 0, other = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const COLORREF pixel = panel->At(x, y);
                const bool edge = x == left || x == right || y == top || y == bottom;
                // A shown label's edge is checked pixel by pixel and kept out of the counts, so
                // the black counted later is caption and not frame. A hidden label's edge is
                // counted, so a leftover frame would raise the count of foreign pixels.
                if (c.shown && edge) {
                    EXPECT_EQ(pixel, RGB(0, 0, 0)) << "frame at " << x << "," << y;
                    continue;
                }
                if (pixel == RGB(0, 0, 0)) ++black;
                if (pixel == (c.shown ? ToColorRef(indicator.GetColor()) : panelColour)) {
                    ++own;
                } else {
                    ++other;
                }
            }
        if (c.shown) {
            EXPECT_EQ(panel->At(left + 1, top + 1), ToColorRef(indicator.GetColor())) << "its colour inside the frame";
            EXPECT_GT(black, 20) << "its caption is drawn";
        } else {
            EXPECT_EQ(other, 0) << "a hidden indicator leaves the panel's colour";
        }
        // More than half of the whole rectangle must be background: over 1820 of 3640 pixels for
        // the joystick label. This catches a caption or fill that floods the label.
        EXPECT_GT(own, c.width * 20 / 2);
    }
}

TEST_F(SamplesProgram, CaptionsHaveGlyphsInTheFontsTheyAreDrawnWith) {
    // Outside a Japanese locale only a Shift_JIS font draws these texts.
    EXPECT_NE(GetACP(), 932u) << "run this outside a Japanese locale (LANG=C)";
    // One text paired with the font handle it is drawn with, so that indicators and tabs go
    // through the same glyph check.
    struct Drawn {
        std::string what;
        HFONT font;
        std::wstring text;
    };
    std::vector<Drawn> drawn;
    for (const Indicator& c : kIndicators) {
        const ULabel& indicator = *(form.get()->*c.member);
        drawn.push_back({c.name, backend.Fonts().Get(indicator.GetFont()), Cp932ToWide(indicator.Caption())});
    }
    // The tab control draws with the font it was handed.
    const auto tabFont = reinterpret_cast<HFONT>(SendMessageW(Tabs(), WM_GETFONT, 0, 0));
    for (const std::wstring& text : TabTexts()) drawn.push_back({"tab", tabFont, text});
    // Five indicators and four tabs. Without this count, a tab control that returned no texts
    // would leave the loop nothing to fail on.
    ASSERT_EQ(drawn.size(), 9u);
    for (const Drawn& d : drawn) {
        SCOPED_TRACE(d.what);
        ASSERT_NE(d.font, nullptr);
        const std::vector<WORD> glyphs = GlyphsOf(d.font, d.text);
        // The loop expects one glyph index for each UTF-16 unit, with 0xFFFF marking a missing
        // glyph. A shorter answer would leave the end of the text unchecked.
        ASSERT_EQ(glyphs.size(), d.text.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph at " << i;
    }
    // The check can tell: a Thai letter has no glyph in these fonts.
    EXPECT_EQ(GlyphsOf(drawn.front().font, L"\x0E01"), (std::vector<WORD>{0xFFFF}));
}

TEST_F(SamplesProgram, EverySheetLabelsCaptionHasGlyphsInItsFont) {
    std::size_t checked = 0;
    for (int p = 0; p < form->PageControl1->PageCount(); ++p) {
        const UTabSheet& sheet = *Page(p);
        for (const auto& [group, labels] : sheet.GroupMap)
            for (const ULabel* label : labels) {
                const std::wstring caption = Cp932ToWide(label->Caption());
                SCOPED_TRACE(sheet.Name() + ": " + Cp932ToUtf8(label->Caption()));
                // Ties each label to its sheet's font by name, so the glyph check below is about
                // the font the sheet asks for.
                EXPECT_EQ(label->GetFont().name, sheet.SheetFont.name);
                const std::vector<WORD> glyphs = GlyphsOf(backend.Fonts().Get(label->GetFont()), caption);
                ASSERT_EQ(glyphs.size(), caption.size());
                for (std::size_t i = 0; i < glyphs.size(); ++i) EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph at " << i;
                ++checked;
            }
    }
    // 223 labels in all. A label lost while loading would never enter the loop, so just this sum
    // can notice it.
    EXPECT_EQ(checked, 100u + 69u + 35u + 19u);
    EXPECT_NE(LabelCaptioned(*Page(1), L"無変換"), nullptr);
}

struct PaintedLabel {
    const char* name;
    int page;
    std::wstring caption;
};

// Adds the parameter to a fixture that is already a test class, hence the interface and not
// TestWithParam. The samples are loaded afresh for each case.
class LabelPaint : public SamplesProgram, public ::testing::WithParamInterface<PaintedLabel> {};

TEST_P(LabelPaint, SheetWindowDrawsTheLabelFramedInItsColourWithItsCaption) {
    const PaintedLabel& c = GetParam();
    const UTabSheet& sheet = *Page(c.page);
    const ULabel* label = LabelCaptioned(sheet, c.caption);
    ASSERT_NE(label, nullptr);
    const auto painted = PrintClient(WindowOf(sheet));
    // Right() and Bottom() lie one past the last pixel, so they may equal the painted size, and
    // the far edges are read at Right() - 1 and Bottom() - 1.
    const ui::Rect r = label->Bounds();
    ASSERT_LE(r.Right(), painted->Width());
    ASSERT_LE(r.Bottom(), painted->Height());
    for (int x = r.left; x < r.Right(); ++x) {
        EXPECT_EQ(painted->At(x, r.top), RGB(0, 0, 0)) << "top edge at " << x;
        EXPECT_EQ(painted->At(x, r.Bottom() - 1), RGB(0, 0, 0)) << "bottom edge at " << x;
    }
    for (int y = r.top; y < r.Bottom(); ++y) {
        EXPECT_EQ(painted->At(r.left, y), RGB(0, 0, 0)) << "left edge at " << y;
        EXPECT_EQ(painted->At(r.Right() - 1, y), RGB(0, 0, 0)) << "right edge at " << y;
    }
    const COLORREF colour = ToColorRef(label->GetColor());
    // If label and sheet had the same colour, the pixel checks below could not tell a painted
    // label from bare sheet.
    ASSERT_NE(colour, ToColorRef(sheet.GetColor())) << "the label must stand out from its sheet";
    EXPECT_EQ(painted->At(r.left + 1, r.top + 1), colour);
    EXPECT_EQ(painted->At(r.Right() - 2, r.Bottom() - 2), colour);
    // Needs a label with bare sheet directly to its left. A new case whose label touches the
    // sheet's edge or a neighbour would not suit this check.
    EXPECT_EQ(painted->At(r.left - 1, r.top + 1), ToColorRef(sheet.GetColor())) << "just left of it: the sheet";
    // The caption's ink, in the sheet's font colour, lies inside the frame
    // (a narrow caption such as "1" has only a few pixels of it).
    const COLORREF ink = ToColorRef(label->GetFont().color);
    // The loops leave out the one-pixel frame, which would otherwise count as ink wherever the
    // font colour is black too.
    int inked = 0;
    for (int y = r.top + 1; y < r.Bottom() - 1; ++y)
        for (int x = r.left + 1; x < r.Right() - 1; ++x) inked += painted->At(x, y) == ink;
    EXPECT_GT(inked, 0);
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Samples, LabelPaint,
                         ::testing::Values(PaintedLabel{"kana_small_tsu", 0, L"っ"},
                                           PaintedLabel{"keys_muhenkan", 1, L"無変換"},
                                           PaintedLabel{"keys_first", 1, L"1"},
                                           PaintedLabel{"mouse_left_click", 2, L"左クリック"},
                                           PaintedLabel{"tools_quit", 3, L"終了"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scankeys::app_testing
