// Child windows of a form: aligned panels and page controls follow a resize
// the user makes, a panel paints its colour, its edge and its windowless
// labels, and a progress bar mirrors the model.

#include "case_name.h"
#include "ui/forms.h"
#include "ui/win32/gdi_canvas.h"
#include "ui_test_support.h"

namespace scankeys::ui::testing {
namespace {

using scankeys::testing::CaseName;

// Builds small forms and checks that the control model and the real windows behind it agree, by
// changing one side and reading the other. The layout tests move the form from either side and
// compare every aligned control's model bounds with its window's rectangle. The painting tests
// judge single pixels, mostly from a panel printed into a bitmap, which works without showing the
// form. Tests that read the screen or the update region show the form first and force a paint, so
// that later changes start from a known state.
int ChildWindowCount(HWND window) {
    int count = 0;
    // EnumChildWindows goes through all levels of descendants, not just direct children. The
    // callback counts through the pointer passed as its LPARAM, and the comma expression returns
    // TRUE so that the enumeration goes on to the end.
    EnumChildWindows(
        window, [](HWND, LPARAM n) -> BOOL { return ++*reinterpret_cast<int*>(n), TRUE; },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// The main window's layout: a page control filling what a 24-pixel panel
// at the top leaves.
class Layout : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form.SetBounds(100, 100, 514, 380);
        // The page control gets its parent before the panel does, yet it is expected below the
        // panel. The layout therefore has to be worked out again when the top-aligned panel
        // arrives.
        pages = new PageControl(&form);
        pages->SetAlign(Control::Align::kClient);
        pages->SetParent(&form);
        panel = new Panel(&form);
        panel->SetAlign(Control::Align::kTop);
        // Only the height of 24 survives alignment: ExpectLaidOut wants the panel as wide as the
        // client area, whatever width is given here.
        panel->SetBounds(0, 0, 506, 24);
        panel->SetParent(&form);
        sheet = new TabSheet(&form);
        sheet->SetCaption("1");
        sheet->SetParent(pages);
        form.Show();
        // Lets the messages that follow showing the form be handled before any bounds are
        // compared.
        PumpFor(20);
    }

    // What each aligned control should cover, from the form's client size.
    void ExpectLaidOut() {
        RECT client;
        GetClientRect(WindowOf(form), &client);
        // Rect holds a width and height where RECT holds right and bottom edges. A client area of
        // 500 by 350 gives a top of {0, 0, 500, 24} and a rest of {0, 24, 500, 326}.
        const Rect top{0, 0, client.right, 24};
        const Rect rest{0, 24, client.right, client.bottom - 24};
        EXPECT_EQ(panel->Bounds(), top);
        EXPECT_EQ(RectInParent(WindowOf(*panel)), top);
        EXPECT_EQ(pages->Bounds(), rest);
        EXPECT_EQ(RectInParent(WindowOf(*pages)), rest);
        // The page fills the tab control's display area.
        RECT display{0, 0, rest.width, rest.height};
        // With FALSE, TCM_ADJUSTRECT shrinks a tab control's window rectangle to its display area,
        // in place. The rectangle starts at 0,0 because the sheet's bounds are relative to the
        // page control, not to the form.
        SendMessageW(WindowOf(*pages), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        const Rect area{display.left, display.top, display.right - display.left, display.bottom - display.top};
        EXPECT_EQ(sheet->Bounds(), area);
        EXPECT_EQ(RectInParent(WindowOf(*sheet)), area);
    }

    Form form{nullptr};
    PageControl* pages = nullptr;
    Panel* panel = nullptr;
    TabSheet* sheet = nullptr;
};

TEST_F(Layout, ChildrenFillTheFormWhenShown) { ExpectLaidOut(); }

// The numbers are the form's outer bounds, as SetBounds takes them. "moved only" keeps the 514 by
// 380 of SetUp, so that only the position changes.
struct ResizeCase {
    const char* name;
    int left, top, width, height;
};

class LayoutAfterResize : public Layout, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(LayoutAfterResize, ModelAndWindowsFollowTheUsersResize) {
    const ResizeCase& c = GetParam();
    // As the user's drag would: the window system moves the window.
    SetWindowPos(WindowOf(form), nullptr, c.left, c.top, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(20);
    // The model was never told of the new bounds directly; it has to learn them from the window's
    // own messages.
    EXPECT_EQ(form.Bounds(), (Rect{c.left, c.top, c.width, c.height}));
    ExpectLaidOut();
}

INSTANTIATE_TEST_SUITE_P(Win32, LayoutAfterResize,
                         ::testing::Values(ResizeCase{"larger", 40, 30, 700, 500},
                                           ResizeCase{"smaller", 200, 150, 320, 240},
                                           ResizeCase{"moved only", 10, 20, 514, 380}),
                         CaseName<ResizeCase>);

// The opposite direction to the user's resize. No messages are pumped here, so the windows and the
// layout must be up to date when SetBounds returns.
TEST_F(Layout, ModelBoundsChangeMovesTheWindow) {
    form.SetBounds(30, 40, 600, 420);
    EXPECT_EQ(RectInParent(WindowOf(form)), (Rect{30, 40, 600, 420}));
    ExpectLaidOut();
}

class PanelPaint : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form.SetBounds(50, 50, 300, 200);
        panel = new Panel(&form);
        panel->SetBounds(0, 0, 200, 100);
        panel->SetParent(&form);
    }

    // The panel's client area as WM_PRINTCLIENT paints it.
    void Print(Bitmap& bitmap) {
        // A colour no test expects, so that a pixel the panel leaves unpainted cannot pass for a
        // black frame or a label.
        bitmap.Fill(RGB(1, 2, 3));
        SendMessageW(WindowOf(*panel), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap.Dc()), PRF_CLIENT);
    }

    Form form{nullptr};
    Panel* panel = nullptr;
};

TEST_F(PanelPaint, ColourRaisedEdgeAndFramedLabel) {
    panel->SetColor(0xC0C0C0);
    auto* label = new FramedLabel(&form);
    label->SetBounds(10, 20, 80, 40);
    // Colours have the COLORREF layout, with red in the lowest byte, so this is yellow and
    // compares directly with the pixels read back.
    label->SetColor(0x00FFFF);
    label->SetCaption("&&");
    label->SetParent(panel);
    EXPECT_EQ(ChildWindowCount(WindowOf(*panel)), 0) << "labels have no windows";

    Bitmap bitmap(200, 100);
    Print(bitmap);
    EXPECT_EQ(bitmap.At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT)) << "raised edge, top left";
    EXPECT_EQ(bitmap.At(199, 99), GetSysColor(COLOR_BTNSHADOW)) << "raised edge, bottom right";
    EXPECT_EQ(bitmap.At(5, 60), 0xC0C0C0u) << "the panel's colour";
    // The label at 10,20 of size 80 by 40 covers x 10 to 89 and y 20 to 59; the far edges, 90 and
    // 60, are exclusive.
    for (int x = 10; x < 90; ++x) {
        EXPECT_EQ(bitmap.At(x, 20), 0u) << "frame top, x " << x;
        EXPECT_EQ(bitmap.At(x, 59), 0u) << "frame bottom, x " << x;
    }
    for (int y = 20; y < 60; ++y) {
        EXPECT_EQ(bitmap.At(10, y), 0u) << "frame left, y " << y;
        EXPECT_EQ(bitmap.At(89, y), 0u) << "frame right, y " << y;
    }
    EXPECT_EQ(bitmap.At(11, 21), 0x00FFFFu) << "the label's colour inside the frame";
    EXPECT_EQ(bitmap.At(88, 58), 0x00FFFFu);
    EXPECT_EQ(bitmap.At(9, 19), 0xC0C0C0u) << "nothing outside the label";
}

TEST_F(PanelPaint, HiddenLabelIsNotPainted) {
    auto* label = new FramedLabel(&form);
    label->SetBounds(10, 20, 80, 40);
    label->SetColor(0x00FFFF);
    label->SetParent(panel);
    label->SetVisible(false);
    Bitmap bitmap(200, 100);
    Print(bitmap);
    // This is where the frame's corner would be. The panel was given no colour here, so its
    // default, the button face, must show.
    EXPECT_EQ(bitmap.At(10, 20), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(bitmap.At(50, 40), GetSysColor(COLOR_BTNFACE));
}

TEST_F(PanelPaint, TenThousandLabelsNeedNoWindowsAndTwoFonts) {
    Font big;
    big.size = 14;
    for (int i = 0; i < 10000; ++i) {
        auto* label = new Label(&form);
        // A hundred labels to a row, each 2 by 1 pixels, tile the 200 by 100 panel exactly. Label
        // 5000 lands at 0,50 and label 9999 at 198,99, and each one's colour is its own index.
        label->SetBounds((i % 100) * 2, (i / 100), 2, 1);
        label->SetColor(static_cast<Color>(i));
        label->SetCaption(" ");  // drawn, with its font, but leaves no ink
        if (i % 2) label->SetFont(big);
        label->SetParent(panel);
    }
    EXPECT_EQ(ChildWindowCount(WindowOf(*panel)), 0);
    Bitmap bitmap(200, 100);
    Print(bitmap);
    EXPECT_EQ(bitmap.At(0, 50), static_cast<COLORREF>(5000));
    EXPECT_EQ(bitmap.At(198, 99), static_cast<COLORREF>(9999));
    Print(bitmap);
    // Even labels keep the default font and odd ones use the 14-point one. Counting after the
    // second print shows that repainting adds no fonts.
    EXPECT_EQ(backend.Fonts().Size(), 2u) << "one font per distinct value, not per label or paint";
}

TEST_F(PanelPaint, RealPaintGoesThroughTheScreen) {
    // The buffered WM_PAINT path: shown on screen, the panel's pixels are
    // the label's colour where the label lies.
    form.SetBounds(50, 50, 300, 200);
    auto* label = new Label(&form);
    label->SetBounds(30, 30, 60, 30);
    label->SetColor(0x0000FF);
    label->SetParent(panel);
    form.Show();
    HWND window = WindowOf(*panel);
    UpdateWindow(window);  // paints now, through WM_PAINT
    HDC screen = GetDC(window);
    // The label covers x 30 to 89 and y 30 to 59, so 50,45 lies inside it and 20,80 below it.
    // These pixels come from the screen, so nothing else may cover the panel.
    const COLORREF inside = GetPixel(screen, 50, 45);
    const COLORREF outside = GetPixel(screen, 20, 80);
    ReleaseDC(window, screen);
    EXPECT_EQ(inside, 0x0000FFu);
    EXPECT_EQ(outside, GetSysColor(COLOR_BTNFACE));
}

TEST_F(PanelPaint, ChangedLabelAsksForItsOwnRectangleOnly) {
    auto* label = new Label(&form);
    label->SetBounds(10, 20, 80, 40);
    label->SetParent(panel);
    form.Show();
    HWND window = WindowOf(*panel);
    // Paints what showing the form left invalid, so that the update region is empty and anything
    // found in it later comes from the label's changes.
    UpdateWindow(window);
    RECT dirty;
    ASSERT_FALSE(GetUpdateRect(window, &dirty, FALSE));
    label->SetColor(0x00FF00);
    ASSERT_TRUE(GetUpdateRect(window, &dirty, FALSE));
    EXPECT_EQ((Rect{dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top}), label->Bounds());
    label->SetBounds(100, 50, 20, 10);  // the old place and the new one
    GetUpdateRect(window, &dirty, FALSE);
    // The bounding box of both places: 10,20 to 90,60 and 100,50 to 120,60 together span 10,20 to
    // 120,60, which is 110 by 40.
    EXPECT_EQ((Rect{dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top}), (Rect{10, 20, 110, 40}));
}

TEST_F(PanelPaint, HidingAndShowingFollowTheModel) {
    HWND window = WindowOf(*panel);
    // Reads the style bit because the form is never shown here: IsWindowVisible also looks at the
    // parents and would report false throughout.
    auto visible = [&] { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; };
    ASSERT_TRUE(visible());
    panel->SetVisible(false);
    EXPECT_FALSE(visible());
    panel->SetVisible(true);
    EXPECT_TRUE(visible());
    panel->SetVisible(false);
    EXPECT_FALSE(visible());
}

TEST_F(UiTest, ProgressBarFollowsRangeStyleAndPosition) {
    Form form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    auto* bar = new ProgressBar(&form);
    bar->smooth = true;
    bar->max = 200;
    bar->SetBounds(10, 10, 116, 14);
    bar->SetParent(&form);
    HWND window = WindowOf(*bar);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & PBS_SMOOTH);
    EXPECT_EQ(RectInParent(window), (Rect{10, 10, 116, 14}));

    bar->SetPosition(150);
    EXPECT_EQ(SendMessageW(window, PBM_GETPOS, 0, 0), 150);
    EXPECT_EQ(SendMessageW(window, PBM_GETRANGE, FALSE, 0), 200);
    // The wParam of PBM_GETRANGE picks the limit: TRUE returns the low one, FALSE the high one.
    EXPECT_EQ(SendMessageW(window, PBM_GETRANGE, TRUE, 0), 0);
    bar->SetPosition(500);
    EXPECT_EQ(SendMessageW(window, PBM_GETPOS, 0, 0), 200) << "kept within the range";

    bar->smooth = false;
    // The style is set by plain assignment, so the peer is asked to carry it over to the existing
    // window.
    bar->Peer()->Sync(Change::kStyle);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & PBS_SMOOTH);
    bar->SetVisible(false);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(UiTest, DestroyedControlTakesItsWindowWithIt) {
    Form form(nullptr);
    auto* panel = new Panel(&form);
    panel->SetParent(&form);
    auto* bar = new ProgressBar(&form);
    bar->SetParent(panel);
    // The handles are taken before the delete, since the panel can no longer be asked for its
    // window afterwards. The bar is owned by the form but parented to the panel, so its window
    // must go with the panel's.
    HWND panelWindow = WindowOf(*panel), barWindow = WindowOf(*bar);
    ASSERT_TRUE(IsWindow(panelWindow) && IsWindow(barWindow));
    delete panel;
    EXPECT_FALSE(IsWindow(panelWindow));
    EXPECT_FALSE(IsWindow(barWindow));
    EXPECT_EQ(ChildWindowCount(WindowOf(form)), 0);
}

}  // namespace
}  // namespace scankeys::ui::testing
