// The GDI canvas on a bitmap: fills, frames, clipping to a control's area,
// text placement and prefix handling, and fonts that have Japanese glyphs.

#include <string>

#include "case_name.h"
#include "ui/win32/gdi_canvas.h"
#include "ui_test_support.h"

namespace scankeys::ui::testing {
namespace {

using scankeys::testing::CaseName;
using win32::FontCache;
using win32::GdiCanvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The face name is passed as Shift-JIS bytes, like the other strings of the model, and the size is
// in points.
Font BlackFont(int size = 12) {
    Font font;
    font.name = Sjis(L"ＭＳ Ｐゴシック");
    font.size = size;
    font.color = kBlack;
    return font;
}

// The ink of one text drawn black on white.
Rect InkOf(const std::string& text, const TextFormat& format, const Rect& area = {0, 0, 200, 60},
           const Font& font = BlackFont()) {
    FontCache fonts;
    // The bitmap is ten pixels larger than the area to the right and below, so text that runs past
    // the area is measured too and not cut off by the bitmap.
    Bitmap bitmap(area.Right() + 10, area.Bottom() + 10);
    bitmap.Fill(kWhite);
    {
        GdiCanvas canvas(bitmap.Dc(), fonts);
        canvas.TextRect(area, text, font, format);
    }
    // Ink gives the bounding box of all pixels that differ from white. The canvas is gone by then,
    // so its changes to the context have been undone.
    return bitmap.Ink(kWhite);
}

TextFormat Prefix(bool on) {
    TextFormat format;
    format.prefix = on;
    return format;
}

// The rectangle covers columns 5 to 24 and rows 5 to 14, its right and bottom being exclusive. The
// frame is drawn over the fill's outermost pixels and not around them, so the ink is no larger
// than the rectangle.
TEST(GdiCanvas, FillAndFrameColourExactlyTheirPixels) {
    FontCache fonts;
    Bitmap bitmap(40, 30);
    bitmap.Fill(kWhite);
    {
        GdiCanvas canvas(bitmap.Dc(), fonts);
        canvas.FillRect({5, 5, 20, 10}, 0x00FFFF);
        canvas.FrameRect({5, 5, 20, 10}, kBlack);
    }
    for (int x = 5; x < 25; ++x) {
        EXPECT_EQ(bitmap.At(x, 5), RGB(0, 0, 0)) << "top row, x " << x;
        EXPECT_EQ(bitmap.At(x, 14), RGB(0, 0, 0)) << "bottom row, x " << x;
    }
    for (int y = 5; y < 15; ++y) {
        EXPECT_EQ(bitmap.At(5, y), RGB(0, 0, 0)) << "left column, y " << y;
        EXPECT_EQ(bitmap.At(24, y), RGB(0, 0, 0)) << "right column, y " << y;
    }
    EXPECT_EQ(bitmap.At(6, 6), RGB(255, 255, 0));
    EXPECT_EQ(bitmap.At(23, 13), RGB(255, 255, 0));
    EXPECT_EQ(bitmap.Ink(kWhite), (Rect{5, 5, 20, 10}));
}

// System colours are constants that stand for an entry in the user's colour scheme, so they are
// looked up, while an ordinary colour such as 0x123456 passes through unchanged.
TEST(GdiCanvas, SystemColoursAreLookedUp) {
    FontCache fonts;
    Bitmap bitmap(4, 4);
    {
        GdiCanvas canvas(bitmap.Dc(), fonts);
        canvas.FillRect({0, 0, 4, 4}, kColorBtnFace);
    }
    EXPECT_EQ(bitmap.At(1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(win32::ToColorRef(kColorWindowText), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(win32::ToColorRef(0x123456), 0x123456u);
}

TEST(GdiCanvas, ControlAreaMovesTheOriginAndClips) {
    FontCache fonts;
    Bitmap bitmap(50, 50);
    bitmap.Fill(kWhite);
    const Rect area{10, 20, 15, 8};
    {
        GdiCanvas canvas(bitmap.Dc(), fonts);
        canvas.SetControlArea(&area);
        // In the area's coordinates this runs from -100 to 300 and would blacken the whole bitmap
        // if it were not clipped.
        canvas.FillRect({-100, -100, 400, 400}, kBlack);  // far beyond the area
        // A frame one pixel wide and high is a single red dot. It must land at (10, 20) of the
        // bitmap, which shows that the origin has moved along with the clipping.
        canvas.FrameRect({0, 0, 1, 1}, 0x0000FF);        // the area's own top left
    }
    EXPECT_EQ(bitmap.Ink(kWhite), area);
    EXPECT_EQ(bitmap.At(10, 20), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.At(11, 20), RGB(0, 0, 0));
}

TEST(GdiCanvas, NoControlAreaGoesBackToTheWholeSurface) {
    FontCache fonts;
    Bitmap bitmap(50, 50);
    bitmap.Fill(kWhite);
    const Rect area{10, 20, 15, 8};
    {
        GdiCanvas canvas(bitmap.Dc(), fonts);
        canvas.SetControlArea(&area);
        // Must undo both effects of the area. With the origin still moved the ink would start at
        // (12, 23), and with the clipping still in force nothing would be drawn, as the rectangle
        // lies outside the area.
        canvas.SetControlArea(nullptr);
        canvas.FillRect({2, 3, 4, 5}, kBlack);
    }
    EXPECT_EQ(bitmap.Ink(kWhite), (Rect{2, 3, 4, 5}));
}

// The context belongs to the caller, so the canvas must put back the origin, the font and the
// clipping when it is destroyed. A font left selected would be a handle of the cache in a context
// the cache knows nothing about.
TEST(GdiCanvas, LeavesTheContextAsItCame) {
    FontCache fonts;
    Bitmap bitmap(50, 50);
    HGDIOBJ fontBefore = GetCurrentObject(bitmap.Dc(), OBJ_FONT);
    const Rect area{10, 20, 15, 8};
    {
        GdiCanvas canvas(bitmap.Dc(), fonts);
        canvas.SetControlArea(&area);
        // Drawing text makes the canvas select a font, without which the font check below would
        // prove nothing.
        canvas.TextRect({0, 0, 15, 8}, "A", BlackFont(), TextFormat{});
    }
    POINT origin;
    GetViewportOrgEx(bitmap.Dc(), &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(GetCurrentObject(bitmap.Dc(), OBJ_FONT), fontBefore);
    RECT clip;
    EXPECT_EQ(GetClipBox(bitmap.Dc(), &clip), SIMPLEREGION);
    // The clip box is again as wide as the bitmap and not the 15 pixels of the control area.
    EXPECT_EQ(clip.right - clip.left, 50);
}

TEST(GdiCanvas, DoubleAmpersandDrawsOneAmpersandWithPrefixOn) {
    // The width of one ampersand is the yardstick: the doubled one must match it with prefix on,
    // and exceed one and a half times it with prefix off.
    const Rect one = InkOf("&", Prefix(false));
    const Rect doubled = InkOf("&&", Prefix(true));
    const Rect literal = InkOf("&&", Prefix(false));
    ASSERT_GT(one.width, 0);
    EXPECT_EQ(doubled.width, one.width);
    EXPECT_GT(literal.width, one.width + one.width / 2) << "without prefix both ampersands show";
}

TEST(GdiCanvas, AmpersandUnderlinesTheNextCharacterWithPrefixOn) {
    const Rect plain = InkOf("B", Prefix(false));
    const Rect underlined = InkOf("&B", Prefix(true));
    ASSERT_GT(plain.width, 0);
    // The top is unchanged because the underline adds ink below the letter and leaves the letter
    // where it was.
    EXPECT_EQ(underlined.top, plain.top);
    EXPECT_GT(underlined.Bottom(), plain.Bottom()) << "the underline lies below the letter";
    EXPECT_GT(InkOf("&B", Prefix(false)).width, plain.width + plain.width / 2) << "no prefix: '&' shows";
}

enum class Placement { kHugsLeft, kHugsRight, kCentred };

struct AlignmentCase {
    const char* name;
    Alignment alignment;
    Placement expected;
};

class GdiCanvasAlignment : public ::testing::TestWithParam<AlignmentCase> {};

// The area is far wider than the four letters, so one side is left with a large gap unless the
// line is centred. The two pixels allowed at the near edge are for the blank margin that belongs
// to a glyph.
TEST_P(GdiCanvasAlignment, PlacesTheLineInTheArea) {
    const AlignmentCase& c = GetParam();
    TextFormat format;
    format.alignment = c.alignment;
    const Rect area{0, 0, 200, 40};
    const Rect ink = InkOf("IIII", format, area);
    ASSERT_GT(ink.width, 0);
    const int leftGap = ink.left - area.left, rightGap = area.Right() - ink.Right();
    switch (c.expected) {
        case Placement::kHugsLeft:
            EXPECT_LE(leftGap, 2);
            EXPECT_GT(rightGap, 100);
            break;
        case Placement::kHugsRight:
            EXPECT_LE(rightGap, 2);
            EXPECT_GT(leftGap, 100);
            break;
        case Placement::kCentred:
            EXPECT_NEAR(leftGap, rightGap, 2);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, GdiCanvasAlignment,
                         ::testing::Values(AlignmentCase{"left", Alignment::kLeft, Placement::kHugsLeft},
                                           AlignmentCase{"right", Alignment::kRight, Placement::kHugsRight},
                                           AlignmentCase{"centre", Alignment::kCenter, Placement::kCentred}),
                         CaseName<AlignmentCase>);

// A wrapped block of two lines in a tall area: its top follows the layout.
int WrappedTop(Layout layout, int* height = nullptr) {
    // The text does not fit on one line of 30 pixels and breaks at the space. The height is
    // optional, as some callers need just the top.
    TextFormat format;
    format.wordWrap = true;
    format.layout = layout;
    const Rect ink = InkOf("IIII IIII", format, {0, 0, 30, 120});
    if (height) *height = ink.height;
    return ink.top;
}

TEST(GdiCanvas, WordWrapBreaksBetweenWords) {
    int wrapped = 0;
    WrappedTop(Layout::kTop, &wrapped);
    // The same text in the same area but without word wrap stays on one line, which gives the
    // height to compare with.
    const Rect single = InkOf("IIII IIII", TextFormat{}, {0, 0, 30, 120});
    ASSERT_GT(single.height, 0);
    // Two lines are as high as one line's ink plus a line's advance, well over one and a half
    // times a single line; the margin avoids relying on the font's exact spacing.
    EXPECT_GT(wrapped, single.height * 3 / 2) << "two lines";
}

// A word wider than its area wraps within it instead of running off its edge.
TEST(GdiCanvas, AWordWiderThanTheAreaWrapsWithinIt) {
    TextFormat format;
    format.wordWrap = true;
    const Rect area{0, 0, 40, 120};
    // Measured in a much wider area, so that the full width of the line is known and the wrapping
    // below is shown to be necessary.
    const Rect single = InkOf("IIIIIIIIIIIIIIIIIIIIIIII", TextFormat{}, {0, 0, 400, 120});
    ASSERT_GT(single.width, 45) << "wider than the area on one line";
    const Rect wrapped = InkOf("IIIIIIIIIIIIIIIIIIIIIIII", format, area);
    // The spare pixels that InkOf leaves to the right of the area would reveal a word that ran
    // over its edge.
    EXPECT_LE(wrapped.Right(), area.Right());
    EXPECT_GT(wrapped.height, single.height * 3 / 2) << "more than one line";
}

// Centring leaves half the free height above the block and bottom alignment all of it, so one
// shift is twice the other. For a block 30 high in 120 that would be 45 and 90. Placing each line
// by itself would break this.
TEST(GdiCanvas, WrappedBlockIsCentredOrBottomAlignedAsAWhole) {
    int height = 0;
    const int top = WrappedTop(Layout::kTop, &height);
    const int centre = WrappedTop(Layout::kCenter);
    const int bottom = WrappedTop(Layout::kBottom);
    EXPECT_LT(top, 5);
    EXPECT_GT(centre - top, 20);
    EXPECT_NEAR(bottom - top, 2 * (centre - top), 2);
    EXPECT_GT(bottom + height, 120 - 8) << "the block's last line sits at the bottom";
}

TEST(GdiCanvas, SingleLineIsCentredVertically) {
    TextFormat top, centre;
    centre.layout = Layout::kCenter;
    const Rect a = InkOf("IIII", top, {0, 0, 100, 100});
    const Rect b = InkOf("IIII", centre, {0, 0, 100, 100});
    // The middle of the ink may differ a little from the middle of the area, because a line also
    // has room for accents and descenders that these letters do not use.
    EXPECT_NEAR(b.top + b.height / 2, 50, 4);
    EXPECT_GT(b.top, a.top + 30);
}

TEST(GdiCanvas, FontSizeIsInPointsAt96Dpi) {
    // 9 pt at 96 dpi is 12 pixels of character height.
    FontCache fonts;
    Bitmap bitmap(10, 10);
    Font font = BlackFont(9);
    SelectObject(bitmap.Dc(), fonts.Get(font));
    TEXTMETRICW metrics;
    ASSERT_TRUE(GetTextMetricsW(bitmap.Dc(), &metrics));
    // 9 points * 96 / 72 = 12 pixels, not counting the internal leading above the characters.
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 12);
    // Shows that the font realised really is a Japanese one and not a substitute with another
    // character set.
    EXPECT_EQ(metrics.tmCharSet, kShiftJisCharset);
}

TEST(GdiCanvas, ShiftJisFontHasJapaneseGlyphs) {
    FontCache fonts;
    Bitmap bitmap(10, 10);
    SelectObject(bitmap.Dc(), fonts.Get(BlackFont(9)));
    const std::wstring text = L"ジョイスティック接続";
    std::vector<WORD> glyphs(text.size());
    // The flag makes GDI mark each character that has no glyph with 0xFFFF; without it a missing
    // one would get the font's default glyph and go unnoticed.
    ASSERT_NE(GetGlyphIndicesW(bitmap.Dc(), text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS),
              GDI_ERROR);
    for (std::size_t i = 0; i < glyphs.size(); ++i) EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph at " << i;
    // The check can tell: a Thai letter has no glyph in a Japanese font.
    WORD thai = 0;
    GetGlyphIndicesW(bitmap.Dc(), L"\x0E01", 1, &thai, GGI_MARK_NONEXISTING_GLYPHS);
    EXPECT_EQ(thai, 0xFFFF);
}

// A GDI font handle carries no colour, which is set on the context when text is drawn, so fonts
// that differ in colour alone can share a handle. Weight and size are part of the handle and need
// one each.
TEST(FontCache, OneHandlePerFontValueColourAside) {
    FontCache fonts;
    Font a = BlackFont(9);
    Font sameButRed = a;
    sameButRed.color = 0x0000FF;
    Font bold = a;
    bold.bold = true;
    Font bigger = a;
    bigger.size = 12;
    HFONT handle = fonts.Get(a);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(fonts.Get(sameButRed), handle);
    EXPECT_NE(fonts.Get(bold), handle);
    EXPECT_NE(fonts.Get(bigger), handle);
    // Four fonts were asked for and the red one shared the first one's entry, which leaves three.
    EXPECT_EQ(fonts.Size(), 3u);
    LOGFONTW logFont;
    // GetObjectW returns the number of bytes it copied, so a full structure shows that the handle
    // is a valid font.
    ASSERT_EQ(GetObjectW(fonts.Get(bold), sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    // The bold font kept the 9 points of the font it was copied from, hence 12 pixels and not the
    // larger font's 16.
    EXPECT_EQ(logFont.lfHeight, -12);
    EXPECT_EQ(std::wstring(logFont.lfFaceName), L"ＭＳ Ｐゴシック");
}

}  // namespace
}  // namespace scankeys::ui::testing
