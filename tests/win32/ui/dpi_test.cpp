// Screen density: the one rounding that scales the model's 96-DPI lengths,
// the canvas and fonts at another density, and a form that the system moves
// to a monitor of another density (WM_DPICHANGED), which lays out anew.

#include "case_name.h"
#include "ui/forms.h"
#include "ui/win32/dpi.h"
#include "ui/win32/gdi_canvas.h"
#include "ui_test_support.h"

namespace scankeys::ui::testing {
namespace {

using scankeys::testing::CaseName;
using win32::FontCache;
using win32::GdiCanvas;
using win32::Scale;
using win32::ScaleRect;
using win32::Unscale;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// One length in 96-DPI units, the density, and the pixels expected from length * dpi / 96 after
// rounding.
struct ScaleCase {
    const char* name;
    int length, dpi, pixels;
};

class DpiScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DpiScale, RoundsHalfAwayFromZero) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(Scale(c.length, c.dpi), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Win32, DpiScale,
                         ::testing::Values(ScaleCase{"96 leaves lengths alone", 517, 96, 517},
                                           ScaleCase{"144 exact", 24, 144, 36},
                                           ScaleCase{"144 half up", 1, 144, 2},
                                           ScaleCase{"144 half up again", 383, 144, 575},
                                           ScaleCase{"144 negative half away", -1, 144, -2},
                                           ScaleCase{"120 below half", 1, 120, 1},
                                           ScaleCase{"120 half", 2, 120, 3},
                                           ScaleCase{"192 doubles", 7, 192, 14},
                                           ScaleCase{"zero", 0, 288, 0},
                                           ScaleCase{"huge stays within int", 2147483647, 144, 2147483647},
                                           ScaleCase{"huge negative stays within int", -2147483647 - 1, 144,
                                                     -2147483647 - 1}),
                         CaseName<ScaleCase>);

// From 96 DPI up a model unit covers at least one pixel, so no two lengths share a pixel count and
// the way back is unambiguous. Below that it would fail: at 72 DPI the lengths 2 and 3 would both
// become 2 pixels.
TEST(Dpi, UnscaleUndoesScaleAtEveryDensityFrom96Up) {
    for (int dpi : {96, 110, 120, 144, 168, 192, 240, 288})
        for (int length = -600; length <= 600; ++length)
            ASSERT_EQ(Unscale(Scale(length, dpi), dpi), length) << "length " << length << " at " << dpi;
}

// Touching holds because edges are scaled, not widths. At 144 DPI a rectangle from 0 to 1 becomes
// 0 to 2, and its neighbour from 1 to 2 becomes 2 to 3: no gap and no overlap, though one is two
// pixels wide and the other one.
TEST(Dpi, RectanglesThatTouchStillTouchAndKeepTheirScaledSize) {
    for (int dpi : {120, 144, 168, 192, 216}) {
        for (int left = -7; left < 60; ++left) {
            for (int width : {1, 2, 3, 7, 70, 101}) {
                // The same numbers serve for left and top and for width and height, so one pass
                // checks both axes.
                const Rect a = ScaleRect({left, left, width, width}, dpi);
                const Rect b = ScaleRect({left + width, left + width, 13, 13}, dpi);
                ASSERT_EQ(a.Right(), b.left) << "left " << left << " width " << width << " at " << dpi;
                ASSERT_EQ(a.Bottom(), b.top);
                // Each edge moves by at most half a pixel in rounding, so the size can be off by
                // one pixel at most.
                ASSERT_NEAR(a.width, width * dpi / 96.0, 1.0);
            }
        }
    }
}

// The check goes one way: the covering area may be larger than needed, but it must not miss a
// model rectangle that has pixels in the given area. Rounding it to the nearest unit could lose a
// rectangle at the edge.
TEST(Dpi, TheCoveringModelAreaMeetsEveryRectangleWhosePixelsMeetTheArea) {
    const int dpi = 144;
    for (int left = 0; left < 12; ++left) {
        // The top is one more than the left, so a mix-up of the two axes would show. The pixels
        // reach 14 at most, which is model unit 9.33, so the twelve model positions below go past
        // them.
        const Rect pixels{left, left + 1, 3, 2};
        const Rect covering = win32::UnscaleCovering(pixels, dpi);
        for (int x = 0; x < 12; ++x) {
            const Rect model{x, x + 1, 1, 1};
            if (ScaleRect(model, dpi).Intersects(pixels)) {
                EXPECT_TRUE(model.Intersects(covering)) << "pixels at " << left << ", model at " << x;
            }
        }
    }
}

TEST(GdiCanvasAt144Dpi, ControlAreaFillAndFrameLieOnTheScaledEdges) {
    FontCache fonts;
    Bitmap bitmap(80, 80);
    bitmap.Fill(kWhite);
    const Rect area{10, 20, 15, 8};
    {
        GdiCanvas canvas(bitmap.Dc(), fonts, 144);
        // The area is given in model units like the rectangles drawn in it, and the drawing below
        // is relative to its top left corner.
        canvas.SetControlArea(&area);
        // Colours are written blue, green, red from the high byte down, so 0x00FFFF is the yellow
        // that is read back as RGB(255, 255, 0).
        canvas.FillRect({0, 0, 15, 8}, 0x00FFFF);
        canvas.FrameRect({0, 0, 15, 8}, kBlack);
    }
    // Edges 10, 25 and 20, 28 become 15, 38 and 30, 42.
    EXPECT_EQ(bitmap.Ink(kWhite), (Rect{15, 30, 23, 12}));
    EXPECT_EQ(bitmap.At(15, 30), RGB(0, 0, 0));
    // Right and bottom edges are exclusive: 38 and 42 make 37 and 41 the last column and row.
    EXPECT_EQ(bitmap.At(37, 41), RGB(0, 0, 0));
    EXPECT_EQ(bitmap.At(16, 31), RGB(255, 255, 0)) << "the frame stays one pixel wide";
    EXPECT_EQ(bitmap.At(36, 40), RGB(255, 255, 0));
}

TEST(GdiCanvasAt144Dpi, FontIsOneAndAHalfTimesItsHeightAt96) {
    // Declared before the bitmap, the cache is destroyed after it and so outlives the context that
    // still has one of its fonts selected.
    FontCache fonts;
    Font font;
    font.name = Sjis(L"ＭＳ Ｐゴシック");
    font.size = 9;
    Bitmap bitmap(10, 10);
    TEXTMETRICW at96{}, at144{};
    SelectObject(bitmap.Dc(), fonts.Get(font));
    ASSERT_TRUE(GetTextMetricsW(bitmap.Dc(), &at96));
    SelectObject(bitmap.Dc(), fonts.Get(font, 144));
    ASSERT_TRUE(GetTextMetricsW(bitmap.Dc(), &at144));
    // 9 points are 9 * 96 / 72 = 12 pixels. The internal leading is taken off because the size
    // counts the characters' height, not that of the whole cell.
    EXPECT_EQ(at96.tmHeight - at96.tmInternalLeading, 12);
    // Asked for 18 pixels; the rasteriser may round the face's own way.
    EXPECT_NEAR(at144.tmHeight - at144.tmInternalLeading, 18, 1);
    LOGFONTW asked{};
    // Reads back what was asked of the system, which is exact, whereas the metrics above describe
    // the face that was realised. A negative lfHeight asks for character height instead of cell
    // height.
    GetObjectW(fonts.Get(font, 144), sizeof asked, &asked);
    EXPECT_EQ(asked.lfHeight, -18);
    // The font was asked for once at the default density and twice at 144, so the second request
    // at 144 must have found the first one's entry.
    EXPECT_EQ(fonts.Size(), 2u) << "one font per value and density";
}

// The main window's layout, with two labels that touch on the sheet.
class DpiChange : public UiTest {
protected:
    // Builds the form at 96 DPI: a panel 24 high along the top with the bar in it, and the page
    // control in what is left. The labels span 10 to 111 and 111 to 212, so they share an edge.
    // Their colours are red and blue, which lets a scan of one row tell them apart.
    void SetUp() override {
        UiTest::SetUp();
        form.SetBounds(40, 30, 517, 325);
        pages = new PageControl(&form);
        pages->SetAlign(Control::Align::kClient);
        pages->SetParent(&form);
        panel = new Panel(&form);
        panel->SetAlign(Control::Align::kTop);
        panel->SetBounds(0, 0, 506, 24);
        panel->SetParent(&form);
        bar = new ProgressBar(&form);
        bar->SetBounds(383, 5, 116, 14);
        bar->SetParent(panel);
        sheet = new TabSheet(&form);
        sheet->SetCaption("1");
        sheet->SetParent(pages);
        for (int i = 0; i < 2; ++i) {
            labels[i] = new FramedLabel(&form);
            labels[i]->SetBounds(10 + 101 * i, 10, 101, 41);
            labels[i]->SetColor(i == 0 ? 0x0000FF : 0xFF0000);
            labels[i]->SetParent(sheet);
        }
        form.Show();
        // Lets messages that showing the form left in the queue be handled before a test measures
        // anything.
        PumpFor(20);
    }

    // What the system sends when the window has been moved to a monitor of dpi.
    void MoveToMonitorOf(int dpi, const RECT& suggested) {
        SendMessageW(WindowOf(form), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }

    // The sheet as it paints itself, on a background no window paints.
    std::unique_ptr<Bitmap> PrintSheet() {
        RECT client;
        GetClientRect(WindowOf(*sheet), &client);
        auto bitmap = std::make_unique<Bitmap>(client.right, client.bottom);
        bitmap->Fill(RGB(1, 2, 3));
        SendMessageW(WindowOf(*sheet), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap->Dc()), PRF_CLIENT);
        return bitmap;
    }

    // The columns of one row that have that colour: [first, last].
    static std::pair<int, int> ColumnsOf(const Bitmap& bitmap, int y, COLORREF colour) {
        int first = -1, last = -1;
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (bitmap.At(x, y) != colour) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last};
    }

    Form form{nullptr};
    PageControl* pages = nullptr;
    Panel* panel = nullptr;
    ProgressBar* bar = nullptr;
    TabSheet* sheet = nullptr;
    Label* labels[2] = {};
};

TEST_F(DpiChange, At96TheWindowsHaveTheModelsLengths) {
    EXPECT_EQ(RectInParent(WindowOf(form)), (Rect{40, 30, 517, 325}));
    EXPECT_EQ(RectInParent(WindowOf(*bar)), (Rect{383, 5, 116, 14}));
    EXPECT_EQ(RectInParent(WindowOf(*panel)).height, 24);
    auto bitmap = PrintSheet();
    // The first label covers columns 10 to 110 and its frame takes the outermost ones, leaving 11
    // to 109 for the fill. The second covers 111 to 211 and leaves 112 to 210. Row 30 crosses
    // both, since they run from 10 to 51.
    EXPECT_EQ(ColumnsOf(*bitmap, 30, RGB(255, 0, 0)), std::make_pair(11, 109));
    EXPECT_EQ(ColumnsOf(*bitmap, 30, RGB(0, 0, 255)), std::make_pair(112, 210));
}

TEST_F(DpiChange, AMoveTo144DpiTakesTheSuggestedFrameAndScalesEveryChild) {
    // The old frame times 1.5: 40 and 30 give 60 and 45, 517 gives 775.5 and so 776, 325 gives
    // 487.5 and so 488.
    const RECT suggested{60, 45, 60 + 776, 45 + 488};
    MoveToMonitorOf(144, suggested);
    PumpFor(20);

    EXPECT_EQ(RectInParent(WindowOf(form)), (Rect{60, 45, 776, 488}));
    RECT client;
    GetClientRect(WindowOf(form), &client);
    // Aligned controls end at the client area's own pixel edge, not at a scaled model edge, so
    // rounding leaves no strip uncovered on the right or at the bottom.
    EXPECT_EQ(RectInParent(WindowOf(*panel)), (Rect{0, 0, client.right, 36}));
    EXPECT_EQ(RectInParent(WindowOf(*pages)), (Rect{0, 36, client.right, client.bottom - 36}))
        << "the page control fills the rest of the client area to its last pixel";
    // 383, 5 to 499, 19 scaled edge by edge.
    EXPECT_EQ(RectInParent(WindowOf(*bar)), (Rect{575, 8, 174, 21}));

    // The labels' edges 10, 111 and 212 become 15, 167 and 318: the two
    // still touch, each framed one pixel inside its own pixels.
    auto bitmap = PrintSheet();
    // Row 30 of the 96-DPI test times 1.5, so it again runs through both labels.
    const int y = 45;
    EXPECT_EQ(ColumnsOf(*bitmap, y, RGB(255, 0, 0)), std::make_pair(16, 165));
    EXPECT_EQ(ColumnsOf(*bitmap, y, RGB(0, 0, 255)), std::make_pair(168, 316));
    for (int x : {15, 166, 167, 317}) EXPECT_EQ(bitmap->At(x, y), RGB(0, 0, 0)) << "frame at " << x;
    // The columns just outside the labels show the sheet's own background; the bitmap's odd fill
    // colour here would mean that the sheet had left them unpainted.
    EXPECT_EQ(bitmap->At(14, y), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(bitmap->At(318, y), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(bitmap->At(100, 15), RGB(0, 0, 0)) << "top frame at 10 * 1.5";
    EXPECT_EQ(bitmap->At(100, 76), RGB(0, 0, 0)) << "bottom frame at 51 * 1.5 - 1";

    // The tabs' font follows the density too.
    LOGFONTW tabFont{};
    // WM_GETFONT returns the font handle as a plain number, hence the cast; GetObjectW then gives
    // the height the font was created with.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(WindowOf(*pages), WM_GETFONT, 0, 0)), sizeof tabFont, &tabFont);
    EXPECT_EQ(tabFont.lfHeight, -Scale(12, 144));
}

// Guards against layouts computed from already rounded pixels, where each move could shift a
// window a little further from its place.
TEST_F(DpiChange, AMoveBackTo96RestoresEveryWindowExactly) {
    const Rect before = RectInParent(WindowOf(form));
    const Rect barBefore = RectInParent(WindowOf(*bar));
    const Rect pagesBefore = RectInParent(WindowOf(*pages));
    const Rect sheetBefore = RectInParent(WindowOf(*sheet));
    MoveToMonitorOf(144, RECT{60, 45, 60 + 776, 45 + 488});
    PumpFor(20);
    // The frame recorded at 96 serves as the suggestion for the way back, as if the window had
    // been dragged home.
    MoveToMonitorOf(96, RECT{before.left, before.top, before.Right(), before.Bottom()});
    PumpFor(20);
    // Pixels and model units coincide at 96 DPI, so the window's recorded rectangle can be
    // compared with the model's bounds.
    EXPECT_EQ(form.Bounds(), before);
    EXPECT_EQ(RectInParent(WindowOf(*bar)), barBefore);
    EXPECT_EQ(RectInParent(WindowOf(*pages)), pagesBefore);
    EXPECT_EQ(RectInParent(WindowOf(*sheet)), sheetBefore);
    auto bitmap = PrintSheet();
    EXPECT_EQ(ColumnsOf(*bitmap, 30, RGB(255, 0, 0)), std::make_pair(11, 109));
}

// Only pixels change with the density. Code that reads or sets bounds goes on working in 96-DPI
// units: the bar stays at 383 although its window is at 575.
TEST_F(DpiChange, TheModelKeepsLengthsAt96) {
    MoveToMonitorOf(144, RECT{60, 45, 60 + 776, 45 + 488});
    PumpFor(20);
    EXPECT_EQ(bar->Bounds(), (Rect{383, 5, 116, 14}));
    EXPECT_EQ(labels[1]->Bounds(), (Rect{111, 10, 101, 41}));
    EXPECT_EQ(panel->Bounds().height, 24);
    // The place is in units of the primary monitor, which is at 96 here.
    EXPECT_EQ(form.Bounds().left, 60);
    EXPECT_EQ(form.Bounds().top, 45);
    // The client area's pixels are 1.5 times the model's client area.
    RECT client;
    GetClientRect(WindowOf(form), &client);
    // The client area is whatever the frame leaves and need not be a multiple of 1.5, hence the
    // tolerance of one pixel.
    EXPECT_NEAR(form.ClientRect().width * 1.5, client.right, 1.0);
    EXPECT_NEAR(form.ClientRect().height * 1.5, client.bottom, 1.0);
}

// A zoom of 150 % on a 96-DPI screen must give the same pixels as 144 DPI, so the numbers are
// those of the test that moves the form. Here no system message suggests a frame, so the form has
// to size its window itself.
TEST_F(DpiChange, AZoomOf150ScalesLikeA144DpiScreenAndTheModelKeepsItsNumbers) {
    form.SetZoom(150);
    PumpFor(20);
    // The frame grows from where it is; the model keeps its unzoomed frame.
    const Rect frame = RectInParent(WindowOf(form));
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 30);
    EXPECT_EQ(form.Bounds(), (Rect{40, 30, 517, 325}));
    RECT client;
    GetClientRect(WindowOf(form), &client);
    EXPECT_NEAR(form.ClientRect().width * 1.5, client.right, 1.0);
    EXPECT_NEAR(form.ClientRect().height * 1.5, client.bottom, 1.0);
    EXPECT_EQ(RectInParent(WindowOf(*bar)), (Rect{575, 8, 174, 21}));
    EXPECT_EQ(RectInParent(WindowOf(*panel)).height, 36);
    auto bitmap = PrintSheet();
    EXPECT_EQ(ColumnsOf(*bitmap, 45, RGB(255, 0, 0)), std::make_pair(16, 165));
    EXPECT_EQ(ColumnsOf(*bitmap, 45, RGB(0, 0, 255)), std::make_pair(168, 316));
    LOGFONTW tabFont{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(WindowOf(*pages), WM_GETFONT, 0, 0)), sizeof tabFont, &tabFont);
    EXPECT_EQ(tabFont.lfHeight, -Scale(12, 144));

    // Going back to 100 % must restore the exact frame, which works because the model kept the
    // unzoomed numbers.
    form.SetZoom(100);
    PumpFor(20);
    EXPECT_EQ(RectInParent(WindowOf(form)), (Rect{40, 30, 517, 325}));
    EXPECT_EQ(RectInParent(WindowOf(*bar)), (Rect{383, 5, 116, 14}));
}

// Needs a work area of at least 776 by 488 pixels, the zoomed size, or the window could not fit on
// it at all.
TEST_F(DpiChange, AZoomedWindowThatRunsOffItsMonitorIsPlacedOnIt) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // On the screen at 100 %, and kept where the user put it.
    const int left = work.right - 600, top = work.bottom - 400;
    form.SetBounds(left, top, 517, 325);
    PumpFor(20);
    // Confirms that the window was not moved at 100 %, so a move seen later comes from the zoom.
    EXPECT_EQ(RectInParent(WindowOf(form)), (Rect{left, top, 517, 325}));
    form.SetZoom(150);
    PumpFor(20);
    RECT frame{};
    GetWindowRect(WindowOf(form), &frame);
    EXPECT_GE(frame.left, work.left);
    EXPECT_GE(frame.top, work.top);
    EXPECT_LE(frame.right, work.right);
    EXPECT_LE(frame.bottom, work.bottom);
    RECT client;
    GetClientRect(WindowOf(form), &client);
    EXPECT_NEAR(form.ClientRect().width * 1.5, client.right, 1.0) << "its zoomed size kept, since it fits";
    EXPECT_NEAR(form.ClientRect().height * 1.5, client.bottom, 1.0);
}

}  // namespace
}  // namespace scankeys::ui::testing
