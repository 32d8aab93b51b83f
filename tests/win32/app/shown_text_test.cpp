// On real windows: what a say label said, in its strip between the status
// panel and the page control, never over the sheets; and a prediction
// slot's long word drawn in the smaller font the panel chose, within its label.

#include "app_test_support.h"
#include "base/text.h"
#include "ui/win32/gdi_canvas.h"

namespace scankeys::app_testing {
namespace {

RECT ScreenRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

class ShownText : public ProgramTest {};

TEST_F(ShownText, TheStripShowsTheTextAboveThePageControlWithoutOverlappingIt) {
    WriteSheet(L"p.ini", "p", {"はい,1,2,4,100,40,0,2,213,はい、どうぞ", "a,1,104,4,100,40,0,1,65"});
    WriteSettings({"p.ini"});
    Start();
    ASSERT_NE(form->ShownPanel, nullptr);
    Fire(L"はい");
    ASSERT_TRUE(PumpUntil([&] { return form->ShownLabel->Visible(); }));
    const HWND strip = WindowOf(*form->ShownPanel);
    ASSERT_TRUE(IsWindowVisible(strip));
    const RECT stripRect = ScreenRectOf(strip);
    const RECT panelRect = ScreenRectOf(WindowOf(*form->Panel1));
    const RECT pagesRect = ScreenRectOf(WindowOf(*form->PageControl1));
    EXPECT_GT(stripRect.bottom, stripRect.top);
    EXPECT_GE(stripRect.top, panelRect.bottom) << "below the status panel";
    EXPECT_LE(stripRect.bottom, pagesRect.top) << "above the page control, not over it";
    // The text is drawn in the strip, within its label.
    const auto painted = PrintClient(strip);
    const ui::Rect r = form->ShownLabel->Bounds();
    ASSERT_LE(r.Right(), painted->Width());
    ASSERT_LE(r.Bottom(), painted->Height());
    const COLORREF ink = ui::win32::ToColorRef(form->ShownLabel->GetFont().color);
    int inked = 0;
    for (int y = r.top + 1; y < r.Bottom() - 1; ++y)
        for (int x = r.left + 1; x < r.Right() - 1; ++x) inked += painted->At(x, y) == ink;
    EXPECT_GT(inked, 50) << "the text is drawn";
    EXPECT_EQ(form->ShownLabel->Caption(), Sjis(L"はい、どうぞ"));
}

TEST_F(ShownText, ASlotsLongWordIsDrawnShrunkWithinItsLabel) {
    ASSERT_TRUE(folder.Write(L"dictionary-ja.txt",
                             "scankeys-dictionary 1 ja\nすーぱーさんびゃくいち\t30\nあいうえおかきくけこさしすせそた\t20\n"));
    WriteSheet(L"p.ini", "p", {"p1,1,2,4,77,30,12,2,216,1", "p2,1,2,40,77,30,12,2,216,2"}, "Prediction=ja\r\n");
    WriteSettings({"p.ini"});
    Start();
    ASSERT_TRUE(form->PredictionInUse());
    const UTabSheet& sheet = *Page(0);
    const ULabel& whole = *sheet.GroupMap.at(1).at(0);
    const ULabel& cut = *sheet.GroupMap.at(1).at(1);
    EXPECT_EQ(Cp932ToUtf8(whole.Caption()), "すーぱーさんびゃくいち");
    EXPECT_EQ(whole.GetFont().size, 9);
    EXPECT_EQ(Cp932ToUtf8(cut.Caption()), "あいうえおかきくけこさしす…");
    EXPECT_EQ(cut.GetFont().size, 8);
    // Drawn at that size, the word's ink stays inside the label's frame.
    const auto painted = PrintClient(WindowOf(sheet));
    for (const ULabel* label : {&whole, &cut}) {
        const ui::Rect r = label->Bounds();
        const COLORREF ink = ui::win32::ToColorRef(label->GetFont().color);
        int inside = 0;
        for (int y = r.top + 1; y < r.Bottom() - 1; ++y)
            for (int x = r.left + 1; x < r.Right() - 1; ++x) inside += painted->At(x, y) == ink;
        EXPECT_GT(inside, 30) << Cp932ToUtf8(label->Caption());
    }
}

}  // namespace
}  // namespace scankeys::app_testing
